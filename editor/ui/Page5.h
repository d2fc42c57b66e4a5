#pragma once

// The editor's "Misc" page: categories (a drop-down of the offered names,
// sorted, whose text may be typed), anniversary and birthday (date pickers
// that show "None" for no date), spouse, children, "Multiple Categories", the
// note's typed text (shown only) and "Edit Notes".
//
// Per date the page is showing a date or "None" (DateShown). The first show of
// a run enters None for no date, and for a date the picker cannot show (the
// value then holds the current date and time, never shown), and Date
// otherwise; "None" enters None; focusing the picker or opening its calendar
// enters Date (the date it holds becomes the value); when the sheet closes a
// date in None becomes no date.
//
// A date the user leaves alone comes back exactly as loaded: a picker still
// holding what the page put into it gives back the value it was given, and a
// "None" shown since the first show (no "None" pressed, the picker never
// touched) gives back the loaded value, whatever it was, not 1 January 4501.

#include "data/OleDate.h"
#include "editor/ui/EditorPage.h"
#include "widgets/TextControl.h"

#include <QDateTime>
#include <QStringList>

class Porp;
class QComboBox;
class QDateTimeEdit;
class QPlainTextEdit;

// What a date picker of the page shows; the letter answers "is it None?".
enum class DateShown : char { Date = 'N', None = 'Y' };

class Page5 : public EditorPage
{
    Q_OBJECT

public:
    // `sheet` is the parent sheet, whose values, category names, date style,
    // prompter and documents folder the page uses.
    explicit Page5(Porp &sheet, QWidget *parent = nullptr);

    DateShown anniversaryNone = DateShown::Date;
    DateShown birthdayNone = DateShown::Date;

    void writeValues() override;
    void readValues() override;
    void closing() override;

    // The buttons.
    void OnAnniversaryNone();
    void OnBirthdayNone();
    void OnMultipleCategories();
    void OnEditNotes();

    QDateTimeEdit *anniversaryPicker() const;
    QDateTimeEdit *birthdayPicker() const;

protected:
    void initialise() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a date started from in this run, so that a date the user leaves
    // alone comes back as loaded.
    struct DateKeep
    {
        CalendarDateTime loaded;   // the value at the first show of the run
        bool noneIsLoaded = false; // "None" shows since then and stands for `loaded`
        QDateTime held;            // what the picker held when the page last set it
    };
    // One date of the page: its picker, its "None" flag, its value and what
    // it started from.
    struct DateSlot
    {
        QDateTimeEdit *picker;
        DateShown &none;
        CalendarDateTime &value;
        DateKeep &keep;
    };
    DateSlot anniversarySlot();
    DateSlot birthdaySlot();

    // The picker shows "None" or the value's date, as `slot.none` says.
    void showDate(const DateSlot &slot);
    // The "None" button: the value becomes the current date and time, shown
    // as "None".
    void enterNone(const DateSlot &slot);
    // The picker gained the focus or opened its calendar: it shows a date,
    // and the date it holds becomes the value.
    void pickerTouched(const DateSlot &slot);
    QString dateFormat() const;
    // The offered names that are not empty, in the sheet's order.
    QStringList offeredNames() const;

    Porp &m_sheet;
    QComboBox *m_categories = nullptr;      // child, owned by this page
    TextControl m_categoriesText;           // the categories text in m_categories
    QPlainTextEdit *m_notesText = nullptr;  // child, owned by this page
    QWidget *m_anniversaryPopup = nullptr;  // the picker's calendar window, owned by the picker
    QWidget *m_birthdayPopup = nullptr;     // the picker's calendar window, owned by the picker
    DateKeep m_anniversaryKeep;
    DateKeep m_birthdayKeep;
};
