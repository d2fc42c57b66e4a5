#pragma once

// The date fields of the item editors (their texts are widgets/TextControl).
// Each shows one value of the item in its controls and gives back the value
// shown; a value the user left as shown comes back as the item's own value,
// exactly.

#include "data/OleDate.h"

#include <QString>

#include <functional>

class QCheckBox;
class QDateTimeEdit;

// One date of an item editor: a check box that says whether the item has the
// date, and a picker for its value.
//
// Unchecked, the picker is disabled and shows "None": the item has no date
// (OleDate::noDate()). Checking the box enables the picker on the date it
// showed last, or on a fresh value when it never showed one; unchecking it
// goes back to no date.
//
// The picker holds the calendar value exactly as the item keeps it, in UTC
// with no time-zone conversion, so the local wall-clock time the user picked
// is what is stored, also at a time that a daylight-saving change skips.
//
// A date the user leaves as shown keeps the item's own value bit for bit.

class ItemDateField
{
public:
    // `set` and `picker` belong to the editor, which must outlive this field.
    // `format` is the picker's display format; `fresh` gives the value a
    // picker shows when the box is checked on an item without the date.
    ItemDateField(QCheckBox *set, QDateTimeEdit *picker, const QString &format,
                  std::function<CalendarDateTime()> fresh);
    ItemDateField(const ItemDateField &) = delete;
    ItemDateField &operator=(const ItemDateField &) = delete;

    // Shows `value`: checked with its date, or unchecked with "None" when it
    // is no date (or no date that the pickers can show).
    void show(OleDate value);
    // The value shown: the item's own value when left as shown, no date when
    // unchecked, else the picked calendar value.
    OleDate value() const;
    // The picked calendar value; meaningful only while checked.
    CalendarDateTime picked() const;
    bool isSet() const;

    // The picker's value for a calendar value, and back, without time zones.
    static QDateTime toPicker(const CalendarDateTime &value);
    static CalendarDateTime fromPicker(const QDateTime &value);

private:
    void setChecked(bool checked);

    QCheckBox *m_set;        // owned by the editor
    QDateTimeEdit *m_picker; // owned by the editor
    std::function<CalendarDateTime()> m_fresh;
    OleDate m_original = OleDate::noDate();
    bool m_hasLast = false;  // m_last holds a date shown before
    CalendarDateTime m_last;
};
