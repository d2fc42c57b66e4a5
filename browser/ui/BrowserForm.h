#pragma once

// The form of template 101 that the contact browser shows: its controls, made
// on the browser's widget from the form's template table
// (res/templates/BrowserFormTemplate.h), and their colours and fonts. The upper half holds
// the letter tabs over the contact list; in the middle sit the "Find" label and
// box, the "Multi Cat" button and the category box; the lower half holds the
// six group buttons of the Select View, the "Notes" button, the detail box and
// the page tabs of the Page View (hidden until that view is chosen).
//
// The form only makes and colours the controls; the view wires and paints.

#include "browser/DetailDrawing.h"
#include "data/FieldCatalogue.h"
#include "settings/AppSettings.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

class CContactListBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QWidget;

// The browser's fixed colours and the colour conversion its settings need.
namespace BrowserLook {

// The form itself and its static texts.
inline const QColor DialogColour(255, 128, 128);
// Every push button of the form.
inline const QColor ButtonColour(146, 214, 239);

// A settings colour (red in the low byte, then green, then blue) as a QColor.
QColor fromColorRef(ColorRef colour);

// A group button's caption as the button shows it: the two-line address
// button breaks its caption at the space.
QString buttonText(FieldGroup group, const QString &caption);

} // namespace BrowserLook

struct BrowserForm
{
    // Height of one row of the contact list, in pixels.
    static constexpr int ListRowHeight = 13;
    // Size of one letter tab, in pixels.
    static constexpr int LetterTabWidth = 15;
    static constexpr int LetterTabHeight = 16;

    // Makes every control of the form as a child of `form`, which owns them,
    // placed, numbered and named, in tab order; the letter and page tabs
    // hold their tabs. `form` must not be null and must not have the controls
    // yet.
    static BrowserForm build(QWidget *form);

    // Gives the controls their colours and fonts from `settings`: the list and
    // letter tabs in the list colours, the detail box in the view colours, the
    // form's push buttons on the button colour, and the detail font in the
    // list boxes and the detail box. Returns that font. Call only on a built
    // form.
    QFont applyColours(const AppSettings &settings) const;

    // Shows what the detail area draws: in the Select View each group
    // button names the field its group shows (on the accessibility bus too);
    // in the Page View the "Notes" button shows where the drawing wants it.
    void showDrawing(const DetailDrawing &drawing, bool selectView) const;
    // Shows the detail box and the "Notes" button as the page tab wants them:
    // always in the Select View, on the "Misc" page only in the Page View.
    void followPageTab(bool selectView, int pageTab) const;
    // Puts the shown form of a note text (DetailBoxText) into the detail box,
    // unless the box already holds it.
    void showDetailText(const QString &note);

    // The controls; null until build, then owned by the form widget.
    QTabBar *letterTabs = nullptr;
    CContactListBox *contactList = nullptr;
    QLineEdit *findBox = nullptr;
    QPushButton *multiCatButton = nullptr;
    QComboBox *categoryBox = nullptr;
    std::array<QPushButton *, FieldGroupCount> groupButtons{}; // by FieldGroup
    QPushButton *notesButton = nullptr;
    QPlainTextEdit *detailBox = nullptr;
    QTabBar *pageTabs = nullptr;

    // What the detail box was last given, and whether that is only the start
    // of the note it stands for.
    QString detailShown;
    bool detailShortened = false;
};
