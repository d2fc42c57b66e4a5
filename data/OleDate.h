#pragma once

// Dates as the contacts store and the personal-information service keep them.
//
// FILETIME: 100-nanosecond ticks since 1 January 1601 00:00 (the store's date-time
// properties). OleDate: days since 30 December 1899 00:00 as a double, the time of
// day being the fraction (the appointment and task dates). For values before the
// epoch the whole part counts days back while the fraction still counts the time
// of day forward: -1.25 is 29 December 1899 06:00.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <optional>

// A calendar date and time of day, to the millisecond, with no time zone.
struct CalendarDateTime
{
    int year = 1601;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;

    bool operator==(const CalendarDateTime &) const = default;

    QDate date() const { return QDate(year, month, day); }
    QTime time() const { return QTime(hour, minute, second, msec); }
    QDateTime toQDateTime() const { return QDateTime(date(), time()); }
    static CalendarDateTime fromQDateTime(const QDateTime &value);
};

inline constexpr std::int64_t FileTimeTicksPerDay = 864000000000LL;

// Days from 1 January 1970 of a proleptic Gregorian calendar date.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

inline constexpr std::int64_t FileTimeEpochDays = daysFromCivil(1601, 1, 1);
inline constexpr std::int64_t OleEpochDays = daysFromCivil(1899, 12, 30);

// 1 January 4501 00:00: the date that stands for "no date".
inline constexpr std::int64_t NoDateFileTime = (daysFromCivil(4501, 1, 1) - FileTimeEpochDays) * FileTimeTicksPerDay;
inline constexpr double NoDateOle = static_cast<double>(daysFromCivil(4501, 1, 1) - OleEpochDays);
inline constexpr CalendarDateTime NoDateCalendar{4501, 1, 1, 0, 0, 0, 0};

// Exact conversions between FILETIME ticks and calendar values (sub-millisecond
// ticks are dropped towards the earlier millisecond).
CalendarDateTime fileTimeToCalendar(std::int64_t ticks);
std::int64_t calendarToFileTime(const CalendarDateTime &value);

// A date in the personal-information service's representation.
class OleDate
{
public:
    constexpr OleDate() = default;
    constexpr explicit OleDate(double days) : m_days(days) {}

    static OleDate noDate() { return OleDate(NoDateOle); }
    static OleDate fromCalendar(const CalendarDateTime &value);
    static OleDate fromFileTime(std::int64_t ticks) { return fromCalendar(fileTimeToCalendar(ticks)); }
    static OleDate fromQDateTime(const QDateTime &value) { return fromCalendar(CalendarDateTime::fromQDateTime(value)); }

    constexpr double days() const { return m_days; }
    // Rounds to the nearest millisecond. A value that is not finite or lies
    // outside the years 100..9999 converts to the no-date value.
    CalendarDateTime toCalendar() const;
    std::int64_t toFileTime() const { return calendarToFileTime(toCalendar()); }
    QDateTime toQDateTime() const { return toCalendar().toQDateTime(); }
    bool isNoDate() const { return toCalendar().year == NoDateCalendar.year; }

    bool operator==(const OleDate &) const = default;

private:
    double m_days = 0.0;
};

// A stored date-time property as the browser shows it: no value, or a year
// outside 1900..4499, reads as the no-date value.
CalendarDateTime storedDateOrNoDate(std::optional<std::int64_t> fileTime);
