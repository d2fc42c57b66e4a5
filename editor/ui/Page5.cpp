#include "editor/ui/Page5.h"

#include "data/DateStyle.h"
#include "data/OleDate.h"
#include "editor/ContactEdit.h"
#include "editor/ui/Porp.h"
#include "filters/CategorySelection.h"
#include "filters/ui/CMultiCatDlg.h"
#include "notes/ui/CNotesDlg.h"
#include "res/ids.h"
#include "res/templates/Page5Template.h"
#include "widgets/Prompter.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

const QString NoneText = QStringLiteral("None");

// The range a picker can show. Its first moment also stands for "None": the
// picker is set to it while its "None" text is on (a special value text shows
// only when the picker holds its minimum).
const QDateTime PickerMinimum(QDate(100, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime PickerMaximum(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);

// The pickers work in UTC so that no calendar date or time of day moves with
// the local time zone: the picker shows exactly the calendar value given.
QDateTime toPicker(const CalendarDateTime &value) { return QDateTime(value.date(), value.time(), Qt::UTC); }

// A value the pickers show as "None": the year that stands for no date, a
// value that is no calendar date at all, or one outside the pickers' range.
bool showsAsNone(const CalendarDateTime &value)
{
    if (value.year == NoDateCalendar.year || !value.date().isValid() || !value.time().isValid())
        return true;
    const QDateTime shown = toPicker(value);
    return shown < PickerMinimum || shown > PickerMaximum;
}

CalendarDateTime now() { return CalendarDateTime::fromQDateTime(QDateTime::currentDateTime()); }

// Shows the picker's value in `format`. A format without a time clears the
// time a picker holds; the value is put back whole, so that the time of day
// given stays.
void setDateFormat(QDateTimeEdit *picker, const QString &format)
{
    const QDateTime held = picker->dateTime();
    picker->setDisplayFormat(format);
    picker->setDateTime(held);
}

} // namespace

Page5::Page5(Porp &sheet, QWidget *parent) : EditorPage(Templates::Page5, sheet.values, parent), m_sheet(sheet)
{
    m_categories = controls().get<QComboBox>(Ids::IDC_CATEGORIES_COMBO);
    // The text stays as typed: no completion from the list while typing.
    m_categories->setCompleter(nullptr);
    m_categoriesText = TextControl(m_categories);
    m_notesText = controls().get<QPlainTextEdit>(Ids::IDC_NOTES_TEXT);

    for (QDateTimeEdit *picker : {anniversaryPicker(), birthdayPicker()}) {
        picker->setTimeSpec(Qt::UTC);
        picker->setDateTimeRange(PickerMinimum, PickerMaximum);
        picker->installEventFilter(this);
    }
    // The calendar windows exist from here on, so their showing can be watched.
    m_anniversaryPopup = anniversaryPicker()->calendarWidget()->window();
    m_birthdayPopup = birthdayPicker()->calendarWidget()->window();
    m_anniversaryPopup->installEventFilter(this);
    m_birthdayPopup->installEventFilter(this);

    connect(controls().get<QPushButton>(Ids::IDC_ANNIVERSARY_NONE), &QPushButton::clicked, this,
            &Page5::OnAnniversaryNone);
    connect(controls().get<QPushButton>(Ids::IDC_BIRTHDAY_NONE), &QPushButton::clicked, this, &Page5::OnBirthdayNone);
    connect(controls().get<QPushButton>(Ids::IDC_MULTIPLE_CATEGORIES), &QPushButton::clicked, this,
            &Page5::OnMultipleCategories);
    connect(controls().get<QPushButton>(Ids::IDC_EDIT_NOTES), &QPushButton::clicked, this, &Page5::OnEditNotes);
}

QDateTimeEdit *Page5::anniversaryPicker() const { return controls().get<QDateTimeEdit>(Ids::IDC_ANNIVERSARY); }
QDateTimeEdit *Page5::birthdayPicker() const { return controls().get<QDateTimeEdit>(Ids::IDC_BIRTHDAY); }

Page5::DateSlot Page5::anniversarySlot()
{
    return {anniversaryPicker(), anniversaryNone, m_values.anniversary, m_anniversaryKeep};
}
Page5::DateSlot Page5::birthdaySlot() { return {birthdayPicker(), birthdayNone, m_values.birthday, m_birthdayKeep}; }

QString Page5::dateFormat() const { return datePattern(m_sheet.dateStyle); }

QStringList Page5::offeredNames() const
{
    QStringList names = m_sheet.categoryNames;
    names.removeAll(QString());
    return names;
}

void Page5::initialise()
{
    // Every offered name, sorted as the browser's category box sorts them.
    const QStringList names = offeredNames();
    m_categories->clear();
    m_categories->addItems(CategorySelection::listEntries(names, int(names.size())));
    m_categories->setCurrentIndex(-1);

    // A date that is absent shows "None" and holds the current date and time
    // until it is touched; the base writes the values in next.
    for (const DateSlot &slot : {anniversarySlot(), birthdaySlot()}) {
        setDateFormat(slot.picker, dateFormat());
        slot.keep.loaded = slot.value;
        slot.keep.noneIsLoaded = showsAsNone(slot.value);
        if (slot.keep.noneIsLoaded) {
            slot.value = now();
            slot.none = DateShown::None;
        } else {
            slot.none = DateShown::Date;
        }
    }
}

void Page5::writeValues()
{
    EditorPage::writeValues();
    m_categoriesText.show(m_values.categories);
    if (m_notesText->toPlainText() != m_values.notesText)
        m_notesText->setPlainText(m_values.notesText);
    showDate(anniversarySlot());
    showDate(birthdaySlot());
}

void Page5::readValues()
{
    EditorPage::readValues();
    m_values.categories = m_categoriesText.value();
    // A picker showing a date the user changed gives the date and time it
    // holds (the time of day of the value it was given: it shows none, and
    // only its date is edited); one still holding what the page put into it
    // leaves the value as it is. A picker showing "None" gives nothing: its
    // value stays the one held.
    for (const DateSlot &slot : {anniversarySlot(), birthdaySlot()}) {
        if (slot.none == DateShown::Date && slot.picker->dateTime() != slot.keep.held)
            slot.value = CalendarDateTime::fromQDateTime(slot.picker->dateTime());
    }
}

void Page5::showDate(const DateSlot &slot)
{
    if (slot.none == DateShown::None) {
        slot.picker->setSpecialValueText(NoneText);
        slot.picker->setDateTime(slot.picker->minimumDateTime());
    } else {
        slot.picker->setSpecialValueText(QString());
        slot.picker->setDateTime(toPicker(slot.value));
        if (QCalendarWidget *calendar = slot.picker->calendarWidget())
            calendar->setSelectedDate(slot.value.date());
    }
    slot.keep.held = slot.picker->dateTime();
}

void Page5::closing()
{
    for (const DateSlot &slot : {anniversarySlot(), birthdaySlot()}) {
        if (slot.none == DateShown::None)
            slot.value = slot.keep.noneIsLoaded ? slot.keep.loaded : NoDateCalendar;
    }
}

void Page5::enterNone(const DateSlot &slot)
{
    readValues();
    slot.keep.noneIsLoaded = false;
    slot.value = now();
    slot.none = DateShown::None;
    writeValues();
}

void Page5::pickerTouched(const DateSlot &slot)
{
    setDateFormat(slot.picker, dateFormat());
    readValues();
    slot.keep.noneIsLoaded = false;
    slot.none = DateShown::Date;
    // The date held (the current date, when "None" was shown) is now shown
    // and is the value.
    showDate(slot);
}

void Page5::OnAnniversaryNone() { enterNone(anniversarySlot()); }
void Page5::OnBirthdayNone() { enterNone(birthdaySlot()); }

bool Page5::eventFilter(QObject *watched, QEvent *event)
{
    const bool focused = event->type() == QEvent::FocusIn;
    const bool dropped = event->type() == QEvent::Show;
    if ((focused && watched == anniversaryPicker()) || (dropped && watched == m_anniversaryPopup))
        pickerTouched(anniversarySlot());
    else if ((focused && watched == birthdayPicker()) || (dropped && watched == m_birthdayPopup))
        pickerTouched(birthdaySlot());
    return EditorPage::eventFilter(watched, event);
}

void Page5::OnMultipleCategories()
{
    // The categories text as typed so far is the one the dialog starts from.
    readValues();
    const QStringList names = offeredNames();
    CMultiCatDlg dialog(this);
    dialog.categoryNames = names;
    dialog.categoryCount = int(names.size());
    if (m_values.categories.isEmpty()) {
        // Nothing to preselect.
        dialog.selectionText = QStringLiteral("~");
        dialog.selectedNames.clear();
        dialog.selectedCount = 0;
    } else {
        dialog.selectionText = m_values.categories;
    }
    if (m_sheet.prompter().exec(dialog) != QDialog::Accepted || dialog.selectedCount < 1)
        return;
    const int chosen = std::min(dialog.selectedCount, int(dialog.selectedNames.size()));
    m_values.categories = dialog.selectedNames.mid(0, chosen).join(QStringLiteral(", "));
    writeValues();
}

void Page5::OnEditNotes()
{
    CNotesDlg dialog(m_sheet.prompter(), m_sheet.documentsDir(), this);
    dialog.noteData = m_values.noteBlob;
    if (m_sheet.prompter().exec(dialog) == QDialog::Accepted)
        m_values.noteBlob = dialog.noteData;
}
