/*
 * Converts FILETIME ticks and OLE day numbers to and from calendar values. Reading splits a stored
 * value into a day count from 1 January 1970 and a millisecond of the day, which fromDayAndMs
 * turns into a date; writing goes back through daysFromCivil and msOfDay. The functions share no
 * state, and values with no usable date come out as NoDateCalendar.
 */
#include "data/OleDate.h"

#include <cmath>

namespace {

constexpr std::int64_t MsPerDay = 86400000;
constexpr std::int64_t TicksPerMs = 10000;
// The day numbers of 1 January 100 and 1 January 10000: the range of OLE dates.
constexpr std::int64_t MinOleDays = daysFromCivil(100, 1, 1) - OleEpochDays;
constexpr std::int64_t EndOleDays = daysFromCivil(10000, 1, 1) - OleEpochDays;

// Calendar date of a day count from 1 January 1970.
void civilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its counted year.
    // Day 0 (1 January 1970) becomes 719468: era 4, year of era 369, day of year 306, mp 10, hence
    // month 1, day 1, and the year 1969 goes up by one because January belongs to the next year.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

CalendarDateTime fromDayAndMs(std::int64_t unixDays, std::int64_t msOfDay)
{
    CalendarDateTime value;
    civilFromDays(unixDays, value.year, value.month, value.day);
    value.hour = static_cast<int>(msOfDay / 3600000);
    value.minute = static_cast<int>(msOfDay / 60000 % 60);
    value.second = static_cast<int>(msOfDay / 1000 % 60);
    value.msec = static_cast<int>(msOfDay % 1000);
    return value;
}

std::int64_t msOfDay(const CalendarDateTime &value)
{
    return ((value.hour * 60LL + value.minute) * 60 + value.second) * 1000 + value.msec;
}

// Division rounding down, where C++ rounds towards zero: tick -1 must fall in day -1, not day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

CalendarDateTime CalendarDateTime::fromQDateTime(const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

CalendarDateTime fileTimeToCalendar(std::int64_t ticks)
{
    // The remainder is taken directly: days * ticks-per-day would overflow for
    // the most negative tick values.
    const std::int64_t days = floorDiv(ticks, FileTimeTicksPerDay);
    std::int64_t rest = ticks % FileTimeTicksPerDay;
    // Tick -1 leaves -1 here and becomes 863999999999, the last millisecond of 31 December 1600.
    if (rest < 0)
        rest += FileTimeTicksPerDay;
    return fromDayAndMs(days + FileTimeEpochDays, rest / TicksPerMs);
}

std::int64_t calendarToFileTime(const CalendarDateTime &value)
{
    const std::int64_t days = daysFromCivil(value.year, static_cast<unsigned>(value.month),
                                            static_cast<unsigned>(value.day)) - FileTimeEpochDays;
    return days * FileTimeTicksPerDay + msOfDay(value) * TicksPerMs;
}

OleDate OleDate::fromCalendar(const CalendarDateTime &value)
{
    const std::int64_t days = daysFromCivil(value.year, static_cast<unsigned>(value.month),
                                            static_cast<unsigned>(value.day)) - OleEpochDays;
    const double fraction = static_cast<double>(msOfDay(value)) / static_cast<double>(MsPerDay);
    // Before the epoch the fraction is subtracted to keep the time of day counting forward: 28
    // December 1899 18:00 is day -2 with 0.75, stored as -2.75.
    return OleDate(days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction);
}

CalendarDateTime OleDate::toCalendar() const
{
    // Outside years 100..9999, or not a number at all, the value names no day
    // that can be converted without overflow.
    if (!std::isfinite(m_days) || m_days <= static_cast<double>(MinOleDays - 1)
        || m_days >= static_cast<double>(EndOleDays))
        return NoDateCalendar;
    double whole = std::trunc(m_days);
    // The sign belongs to the day alone, so -0.25 and 0.25 are both 06:00 on 30 December 1899.
    std::int64_t ms = std::llround(std::fabs(m_days - whole) * static_cast<double>(MsPerDay));
    auto day = static_cast<std::int64_t>(whole);
    // Rounding can reach a full day, as for 1.9999999999; the time then becomes 00:00 of the
    // following day, which is one up for negative days too.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        ++day;
    }
    return fromDayAndMs(day + OleEpochDays, ms);
}

CalendarDateTime storedDateOrNoDate(std::optional<std::int64_t> fileTime)
{
    if (!fileTime)
        return NoDateCalendar;
    const CalendarDateTime value = fileTimeToCalendar(*fileTime);
    if (value.year < 1900 || value.year > 4499)
        return NoDateCalendar;
    return value;
}
