#pragma once

// "Setup Defaults" (dialog template 141): every preference of the settings
// file on one page, on light blue. The opener fills `choices` (usually with
// setupChoicesFrom), runs the dialog through the prompter, and after OK
// (result() == QDialog::Accepted) reads `choices` back (usually into
// applySetupChoices). Any other ending (Escape, the window's close button)
// leaves `choices` exactly as it was filled, colours included.
//
// The controls are filled from `choices` each time the dialog is shown, so
// `choices` must be set before show()/exec(). A list whose value the list does
// not offer (a filter naming a category that is gone) shows that value as an
// extra entry marked as kept; left selected, it comes back unchanged on OK.
//
// The colour swatches open Select Color, and "Multi Cat" (or choosing "MULTI"
// in the filter list) opens Select Multi-Category, both through the prompter
// given to the constructor, which must outlive the dialog.

#include "settings/SetupChoices.h"

#include <QDialog>

class ColourSwatch;
class Prompter;
class QButtonGroup;
class QComboBox;

class CSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSetupDlg(Prompter &prompter, QWidget *parent = nullptr);

    // The dialog's background, and the background of its texts.
    static QColor backgroundColour() { return QColor(146, 214, 239); }

    // In: the choices shown. Out (after OK): the choices made; with a filter
    // other than "MULTI" the chosen count is 0.
    SetupChoices choices;

    // OK: reads the controls into `choices`, then closes with Accepted.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A list and the setting it shows.
    struct ListControl
    {
        SetupList list;
        QComboBox *box;
    };

    void initialise();
    // Reads every control into the working copy m_edited.
    void readControls();
    void filterChosen();
    void multiCat();
    void pickColour(ColourSwatch *swatch, ColorRef SetupChoices::*colour);
    // Selects the entry holding `value` in `box`, searching from entry `from`
    // and then from the start; with none, an extra entry marked as kept.
    static void showValue(QComboBox *box, const QString &value, int from = 0);
    static QString valueOf(const QComboBox *box);
    static void checkButton(QButtonGroup *group, int value);

    Prompter &m_prompter;
    // The choices as the user is making them; copied to `choices` on OK only,
    // so that any other ending leaves `choices` as it was.
    SetupChoices m_edited;

    // Owned by this dialog (Qt parent).
    QButtonGroup *m_sort = nullptr;
    QButtonGroup *m_nameOrder = nullptr;
    QButtonGroup *m_view = nullptr;
    QButtonGroup *m_font = nullptr;
    QButtonGroup *m_date = nullptr;
    QList<ListControl> m_lists;
    QComboBox *m_filter = nullptr;
    ColourSwatch *m_listBack = nullptr;
    ColourSwatch *m_viewBack = nullptr;
    ColourSwatch *m_listText = nullptr;
    ColourSwatch *m_viewText = nullptr;
};
