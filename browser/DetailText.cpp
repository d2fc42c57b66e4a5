/*
 * Joins contact properties into display lines and works out ages and day distances for dates. The
 * name code glues parts with blanks and trims after each step, so a missing part leaves no gap
 * before the next one. The date code turns calendar dates into day numbers on the OLE scale, so
 * that intervals become plain subtraction. formatDateLine rejects the years that stand for no date
 * before it computes anything, then takes the day distance from daysUntilNext.
 */
#include "browser/DetailText.h"

#include "browser/Selection.h"
#include "data/FieldCatalogue.h"

#include <cmath>

namespace {

QString trimStart(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        ++start;
    return text.mid(start);
}

// The whole day number of a date value: its day count with the time of day cut off.
std::int64_t wholeDay(double days) { return static_cast<std::int64_t>(std::floor(days)); }

// The month and day of `date` in `year`; a 29 February in a common year is 1 March.
std::int64_t sameDayIn(int year, const CalendarDateTime &date)
{
    // The leap test is on the target year, not the date's own, so one date can fall on 1 March
    // this year and 29 February the next.
    if (date.month == 2 && date.day == 29 && !QDate::isLeapYear(year))
        return daysFromCivil(year, 3, 1) - OleEpochDays;
    return daysFromCivil(year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) - OleEpochDays;
}

} // namespace

QString trimTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

QString formatPlaceLine(const CurrentContact &contact, std::uint16_t city, std::uint16_t state,
                        std::uint16_t postalCode, std::uint16_t country)
{
    // The four-argument arg() fills the places in one pass, so a "%1" inside a contact's own text
    // stays as it is; chained calls would replace it.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(contact.text(city), contact.text(state), contact.text(postalCode), contact.text(country));
}

QString formatNameLine(const CurrentContact &contact, int nameOrder)
{
    const QString title = contact.text(PropId::Title);
    const QString first = contact.text(PropId::FirstName);
    const QString middle = contact.text(PropId::MiddleName);
    const QString last = contact.text(PropId::LastName);
    const QString suffix = contact.text(PropId::Suffix);

    QString line;
    if (nameOrder == 1) {
        QString lead = trimTrailingBlanks(last + u' ' + suffix);
        // Only blanks are trimmed, so without a title the comma stays: "Smith," and then "Smith,
        // Ann".
        lead = trimTrailingBlanks(lead + QStringLiteral(", ") + title);
        line = lead + u' ' + first + u' ' + middle;
    } else {
        QString lead = trimTrailingBlanks(title + u' ' + first);
        lead = trimTrailingBlanks(lead + u' ' + middle);
        line = trimStart(u' ' + lead + u' ' + last + u' ' + suffix);
    }
    // With neither last name nor suffix the lead is "," or ", Dr"; dropping two characters turns
    // ", Dr Ann" into "Dr Ann".
    if (line.startsWith(u','))
        line.remove(0, 2);
    return trimTrailingBlanks(line);
}

int daysUntilNext(const CalendarDateTime &date, OleDate today)
{
    const std::int64_t todayDay = wholeDay(today.days());
    const int year = today.toCalendar().year;
    std::int64_t next = sameDayIn(year, date);
    // Strictly less, so a date that falls today gives 0. On 20 December a 5 January has passed, so
    // next year's is taken: 16 days.
    if (next < todayDay)
        next = sameDayIn(year + 1, date);
    return static_cast<int>(next - todayDay);
}

QString formatDateLine(const CalendarDateTime &date, DateKind kind, const QString &dateStyle, OleDate today)
{
    if (date.year == NoDateCalendar.year || date.year == 1899)
        return QString();
    const double dateDays = OleDate::fromCalendar(date).days();
    // Whole days first, then the 365.25-day years, each cut toward zero.
    const auto elapsedDays = static_cast<std::int64_t>(today.days() - dateDays);
    // For 15.03.1970 seen on 10.03.2025, 20084 days give 54.99, cut to 54, with 5 days to go.
    const auto years = static_cast<int>(static_cast<double>(elapsedDays) * 0.0027378507871321013);
    const int days = daysUntilNext(date, today);

    const bool usa = dateStyle == QLatin1String("USA");
    const bool birthday = kind == DateKind::Birthday;
    const int first = usa ? date.month : date.day;
    const int second = usa ? date.day : date.month;
    // Each of the four formats takes the same five ints in the same order, which the single
    // asprintf call relies on.
    const char *format = usa ? (birthday ? "%02d/%02d/%4d %d yo-%d days away" : "%02d/%02d/%4d %d yr-%d days away")
                             : (birthday ? "%02d.%02d.%4d %d yo-%d Days away" : "%02d.%02d.%4d %d yr-%d days away");
    return QString::asprintf(format, first, second, date.year, years, days);
}
