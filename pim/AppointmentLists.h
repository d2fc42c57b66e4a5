#pragma once

// The appointments dialog's two lists, built from the calendar's items in one
// pass: the contact's appointments (subject forms, pim/SubjectForms.h) that
// started before now, and the others, each in folder order. Every member is
// listed; there is no limit on a list's length. The dialog passes the items
// the subject index found for the contact's forms (subjectPrefixes), which
// are exactly its members; any other items passed are left out.

#include "data/OleDate.h"
#include "data/PimAccess.h"
#include "pim/ItemRow.h"
#include "pim/SubjectForms.h"

#include <QList>
#include <QString>

#include <vector>

struct AppointmentLists
{
    QList<ItemRow> past;
    QList<ItemRow> coming;
};

// The row text of `item`: its start as "MM/DD/YYYY hh:mm " for the date style
// "USA" and "DD.MM.YYYY hh:mm " for any other style (24-hour clock), then the
// subject, then " (location) " when the location is not empty. The start is
// the wall-clock time stored, shown as it is: no time zone enters.
QString appointmentRowText(const AppointmentItem &item, const QString &dateStyle);

// Splits the members of `items` on `now` (the local wall-clock time): a start
// earlier than now is past, any other (now itself included) is coming.
AppointmentLists buildAppointmentLists(const std::vector<AppointmentItem> &items, const SubjectForms &forms,
                                       const QString &dateStyle, const CalendarDateTime &now);

// True when `a` is an earlier date and time than `b` (calendar order; OLE day
// numbers before 1900 do not sort as plain numbers).
bool isEarlier(const CalendarDateTime &a, const CalendarDateTime &b);
