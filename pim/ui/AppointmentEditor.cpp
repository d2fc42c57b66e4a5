/*
 * Shows an appointment in a form and gives back an edited copy. The constructor builds the
 * controls, wraps them in field objects and then shows the item's values; values() collects them
 * again. The end field draws on the start field for its fresh value, so the two are linked while
 * the form is open.
 */
#include "pim/ui/AppointmentEditor.h"

#include "data/DateStyle.h"
#include "res/ids.h"
#include "res/templates/AppointmentEditorTemplate.h"
#include "widgets/DetailFont.h"
#include "widgets/DialogTemplate.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The local wall-clock time now, cut to the hour.
CalendarDateTime currentHour()
{
    // The clock is read once, so date and hour belong to the same moment: 14:37 becomes 14:00.
    const QDateTime now = QDateTime::currentDateTime();
    return CalendarDateTime::fromQDateTime(QDateTime(now.date(), QTime(now.time().hour(), 0)));
}

} // namespace

QString AppointmentEditor::dateTimeFormat(const QString &dateStyle)
{
    return datePattern(dateStyle) + QStringLiteral(" hh:mm");
}

AppointmentEditor::AppointmentEditor(const AppointmentItem &item, const QString &dateStyle, QWidget *parent)
    : QDialog(parent), m_item(item)
{
    setDialogBackground(this, QColor(146, 214, 239));
    // The form's narrow font, so that every label fits its column.
    setFont(detailFont(QFont::Normal));
    // The controls exist only after this call, so the lookups below must follow it.
    const DialogControls controls = buildDialog(this, Templates::AppointmentEditor);

    m_subject = TextControl(controls.get<QLineEdit>(Ids::IDC_ITEM_SUBJECT));
    m_location = TextControl(controls.get<QLineEdit>(Ids::IDC_ITEM_LOCATION));
    // The hour is handed over as a function, not as a value fixed when the editor opens.
    m_start = std::make_unique<ItemDateField>(controls.get<QCheckBox>(Ids::IDC_ITEM_START_SET),
                                              controls.get<QDateTimeEdit>(Ids::IDC_ITEM_START), dateTimeFormat(dateStyle),
                                              currentHour);
    // The callback reads m_start, which is therefore created first.
    m_end = std::make_unique<ItemDateField>(controls.get<QCheckBox>(Ids::IDC_ITEM_END_SET),
                                            controls.get<QDateTimeEdit>(Ids::IDC_ITEM_END), dateTimeFormat(dateStyle),
                                            [this] { return freshEnd(); });
    m_body = TextControl(controls.get<QPlainTextEdit>(Ids::IDC_ITEM_BODY));

    m_subject.show(item.subject);
    m_location.show(item.location);
    m_start->show(item.start);
    m_end->show(item.end);
    m_body.show(item.body);
}

// Works from the start picker's present content, not the item's stored start. A start of 23:30 on
// 31 December gives 00:30 on 1 January.
CalendarDateTime AppointmentEditor::freshEnd() const
{
    if (!m_start->isSet())
        return currentHour();
    // Calendar arithmetic in UTC: an hour later on the wall clock, whatever
    // the local time zone does in between.
    return ItemDateField::fromPicker(ItemDateField::toPicker(m_start->picked()).addSecs(3600));
}

AppointmentItem AppointmentEditor::values() const
{
    // Starting from the stored item carries over its id and whatever else has no control here.
    AppointmentItem edited = m_item;
    edited.subject = m_subject.value();
    edited.location = m_location.value();
    edited.start = m_start->value();
    edited.end = m_end->value();
    edited.body = m_body.value();
    return edited;
}
