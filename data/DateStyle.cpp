/*
 * Turns a date style into a Qt date pattern and writes dates with it; styles compare
 * case-sensitively.
 */
#include "data/DateStyle.h"

QString datePattern(const QString &dateStyle)
{
    return dateStyle == QLatin1String("USA") ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd.MM.yyyy");
}

QString dateText(const CalendarDateTime &date, const QString &dateStyle)
{
    return date.date().toString(datePattern(dateStyle));
}
