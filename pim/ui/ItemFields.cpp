/*
 * Keeps a check box, a date picker and an item's date in step. show() stores the original value
 * and sets the controls, toggling the box runs setChecked, and value() reads the result back.
 * m_last carries the date across unchecking and rechecking, while m_original lets an unchanged
 * date return without conversion.
 */
#include "pim/ui/ItemFields.h"

#include "res/texts.h"

#include <QCheckBox>
#include <QDateTimeEdit>

namespace {

// The range the pickers can show; its first moment is also what a picker
// holds while it shows "None" (a special value text shows only at the
// minimum).
const QDateTime PickerMinimum(QDate(100, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime PickerMaximum(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);

bool showsAsDate(OleDate value)
{
    const CalendarDateTime calendar = value.toCalendar();
    return !value.isNoDate() && calendar.date().isValid() && calendar.time().isValid();
}

} // namespace

ItemDateField::ItemDateField(QCheckBox *set, QDateTimeEdit *picker, const QString &format,
                             std::function<CalendarDateTime()> fresh)
    : m_set(set), m_picker(picker), m_fresh(std::move(fresh))
{
    m_picker->setTimeSpec(Qt::UTC);
    m_picker->setDateTimeRange(PickerMinimum, PickerMaximum);
    m_picker->setDisplayFormat(format);
    // The lambda holds this, so the field must stay at one address for as long as the box can be
    // toggled; the deleted copy operations help to ensure that.
    QObject::connect(m_set, &QCheckBox::toggled, m_picker, [this](bool checked) { setChecked(checked); });
}

QDateTime ItemDateField::toPicker(const CalendarDateTime &value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

CalendarDateTime ItemDateField::fromPicker(const QDateTime &value)
{
    return CalendarDateTime::fromQDateTime(value);
}

void ItemDateField::show(OleDate value)
{
    m_original = value;
    m_hasLast = showsAsDate(value);
    if (m_hasLast)
        m_last = value.toCalendar();
    // toggled fires only when the state changes, so setChecked is called directly below. Muting
    // the box keeps it from running twice when the state does change.
    const QSignalBlocker quiet(m_set);
    m_set->setChecked(m_hasLast);
    setChecked(m_hasLast);
}

void ItemDateField::setChecked(bool checked)
{
    if (checked) {
        if (!m_hasLast) {
            m_last = m_fresh();
            m_hasLast = true;
        }
        // The special text must go first, or a real date equal to the picker's minimum would show
        // as "None".
        m_picker->setSpecialValueText(QString());
        m_picker->setDateTime(toPicker(m_last));
        m_picker->setEnabled(true);
    } else {
        // The date shown is kept for a later check of the box.
        if (m_picker->isEnabled() && m_hasLast)
            m_last = picked();
        // The date has to be read before this point, because the picker now moves to its minimum.
        // A disabled picker holds that placeholder, which must not overwrite m_last.
        m_picker->setEnabled(false);
        m_picker->setSpecialValueText(Texts::ItemNoDate);
        m_picker->setDateTime(PickerMinimum);
    }
}

bool ItemDateField::isSet() const { return m_set->isChecked(); }

CalendarDateTime ItemDateField::picked() const { return fromPicker(m_picker->dateTime()); }

OleDate ItemDateField::value() const
{
    if (!isSet())
        return m_original.isNoDate() ? m_original : OleDate::noDate();
    const CalendarDateTime now = picked();
    // Unchecking and rechecking the box restores the same calendar value, so this comparison still
    // finds it equal and returns the original.
    if (showsAsDate(m_original) && now == m_original.toCalendar())
        return m_original;
    return OleDate::fromCalendar(now);
}
