#pragma once

// "Search For Text" (dialog template 148): the text to search for and the
// field groups to search in, on light blue. Created with an empty text and all
// six groups included. Run it with exec() (or show() and wait for finished());
// after OK (result() == QDialog::Accepted) searchText and includeGroups hold
// what the user entered. Cancel leaves the members as they were.
//
// While it is shown it raises the on-screen input panel; it hides the panel
// again when it closes.

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QLineEdit;

class CSearchDlg : public QDialog
{
    Q_OBJECT

public:
    // Positions in includeGroups, in the order of the check boxes 1054..1059.
    enum IncludeGroup { CompanyName = 0, Telephone = 1, Mobile = 2, Address = 3, Web = 4, Misc = 5 };
    static constexpr int GroupCount = 6;

    explicit CSearchDlg(QWidget *parent = nullptr);

    // The background of the dialog and of its texts.
    static QColor backgroundColour() { return QColor(146, 214, 239); }

    // The text to search for (edit 1002); empty at creation.
    QString searchText;
    // 1 when the group is included, else 0, indexed by IncludeGroup:
    // [0] Company/Name (1054), [1] Telephone (1055), [2] Mobile (1056),
    // [3] Address (1057), [4] Web (1058), [5] Misc (1059). All 1 at creation.
    std::array<int, GroupCount> includeGroups{1, 1, 1, 1, 1, 1};

    // Moves the members into the controls (fromControls false) or the
    // controls into the members (true). A control that already shows its
    // member's value is left alone.
    void updateData(bool fromControls);

    // OK: takes the controls into the members, then closes with Accepted.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLineEdit *m_text = nullptr;                          // child, owned by this dialog
    std::array<QCheckBox *, GroupCount> m_groups{};       // children, owned by this dialog
};
