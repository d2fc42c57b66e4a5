#pragma once

// The editor's "Misc" page: categories (a drop-down of the offered names,
// sorted, whose text may be typed), anniversary and birthday (date pickers
// that show "None" for no date), spouse, children, "Multiple Categories", the
// note's typed text (shown only) and "Edit Notes".
//
// Per date the page is showing a date ('N') or "None" ('Y'). The first show of
// a run enters 'Y' for no date (the picker then holds the current date and
// time, never shown) and 'N' otherwise; "None" enters 'Y'; focusing the
// picker or opening its calendar enters 'N' (the date it holds becomes the
// value); when the sheet closes a date in 'Y' becomes no date.

#include "editor/ui/EditorPage.h"

class Porp;
class QDateTimeEdit;

class Page5 : public EditorPage
{
    Q_OBJECT

public:
    // `sheet` is the parent sheet, whose values, category names, date style,
    // prompter and documents folder the page uses.
    explicit Page5(Porp &sheet, QWidget *parent = nullptr);

    char anniversaryNone = 'N';
    char birthdayNone = 'N';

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
    Porp &m_sheet;
};
