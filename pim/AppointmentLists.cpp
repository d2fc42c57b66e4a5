/*
 * Turns calendar items into display rows for one contact and splits them by time. An item must
 * first match the contact by its subject; its start is then converted once, and the same calendar
 * fields serve both the comparison with now and the row text.
 */
#include "pim/AppointmentLists.h"

#include "data/DateStyle.h"

#include <tuple>

namespace {

QString startText(const CalendarDateTime &start, const QString &dateStyle)
{
    // Hour and minute are padded to two digits, so five past nine shows as " 09:05 ".
    return dateText(start, dateStyle) + QString::asprintf(" %02d:%02d ", start.hour, start.minute);
}

QString rowText(const AppointmentItem &item, const CalendarDateTime &start, const QString &dateStyle)
{
    QString text = startText(start, dateStyle) + item.subject;
    if (!item.location.isEmpty())
        text += QStringLiteral(" (") + item.location + QStringLiteral(") ");
    return text;
}

} // namespace

bool isEarlier(const CalendarDateTime &a, const CalendarDateTime &b)
{
    // A later field counts only when all earlier ones are equal: 31 January precedes 1 February of
    // the same year. Equal times give false.
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second, a.msec)
           < std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second, b.msec);
}

QString appointmentRowText(const AppointmentItem &item, const QString &dateStyle)
{
    return rowText(item, item.start.toCalendar(), dateStyle);
}

AppointmentLists buildAppointmentLists(const std::vector<AppointmentItem> &items, const SubjectForms &forms,
                                       const QString &dateStyle, const CalendarDateTime &now)
{
    AppointmentLists lists;
    for (const AppointmentItem &item : items) {
        if (!belongsToContact(forms, item.subject))
            continue;
        const CalendarDateTime start = item.start.toCalendar();
        QList<ItemRow> &list = isEarlier(start, now) ? lists.past : lists.coming;
        list.append(ItemRow{rowText(item, start, dateStyle), item.id});
    }
    return lists;
}
