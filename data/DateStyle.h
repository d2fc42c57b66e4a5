#pragma once

// How dates are written in the settings' date style (AppSettings::dateStyle):
// "USA" writes month/day/year, any other style (the settings allow only
// "EURO") day.month.year; day and month take two digits, the year four. The
// pattern is the one home of that choice: the appointment and task lists
// write their dates with it, and the date pickers of the contact editor and
// the item editors show it.

#include "data/OleDate.h"

#include <QString>

// The date pattern in Qt's date-format letters: "MM/dd/yyyy" or "dd.MM.yyyy".
QString datePattern(const QString &dateStyle);

// `date` written in the date style, for example "03/05/2004" or "05.03.2004".
// Only the calendar date is written; no time zone enters.
QString dateText(const CalendarDateTime &date, const QString &dateStyle);
