#pragma once

// "Select Multi-Category" (dialog template 133): a sorted list of category
// names in which the user taps several, with "Reverse Selection" and "Reset
// Selection", on light yellow. The caller fills the public members, runs the
// dialog (exec(), or show() and wait for finished()), and after OK
// (result() == QDialog::Accepted) reads selectedCount and selectedNames.
// Cancel leaves every member as it was.
//
// The list is filled from the members each time the dialog is shown, so the
// members must be set before show()/exec().

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;

class CMultiCatDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CMultiCatDlg(QWidget *parent = nullptr);

    // The background of the dialog and of its texts.
    static QColor backgroundColour() { return QColor(255, 255, 150); }

    // In: the names to list; empty names are skipped.
    QStringList categoryNames;
    // In: how many entries of categoryNames to consider (clamped to its size).
    int categoryCount = 0;
    // In: the names to preselect as one comma-separated text, or "~" to
    // preselect the first selectedCount of selectedNames.
    QString selectionText;
    // In (with "~"): the names to preselect. Out (after OK): exactly the
    // names selected, in list order.
    QStringList selectedNames;
    // In (with "~"): how many of selectedNames to preselect. Out (after OK):
    // the number of names selected.
    int selectedCount = 0;

    // OK: takes the selection into selectedCount and selectedNames, then closes
    // with Accepted.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initialise();
    void reverseSelection();
    void resetSelection();
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &rows);

    QListWidget *m_list = nullptr; // child, owned by this dialog
};
