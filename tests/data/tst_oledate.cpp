// Dates: FILETIME ticks, OLE day numbers and calendar values, and the rule that
// turns a stored contact date into "no date".

#include "data/OleDate.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The braces fill the fields by position, so the argument order here has to follow the field order
// of CalendarDateTime. QDate and QTime only carry numbers into the tests; no date arithmetic is
// done with them, so the expected values stay independent of Qt's calendar code.
CalendarDateTime calendar(const QDate &date, const QTime &time)
{
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

// The widths are minimums, not limits: the year 30828 prints all five digits and -27627 keeps its
// sign, so two different values can't shorten to the same text.
QString show(const CalendarDateTime &v)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", v.year, v.month, v.day, v.hour, v.minute,
                             v.second, v.msec);
}

constexpr double MsPerDay = 86400000.0;

} // namespace

// A macro and not a function, because QCOMPARE returns from the function it stands in and reports
// that line. Comparing the texts puts both complete dates into the failure message.
#define COMPARE_CALENDAR(actual, expected) QCOMPARE(show(actual), show(expected))

// Qt Test runs each private slot as a test and takes the rows from the slot of the same name with
// _data added, so the two names must change together. The tests go from ticks to calendar values,
// then to OLE day numbers, then round trips through both, and end with the range rule for stored
// dates.
class TestOleDate : public QObject
{
    Q_OBJECT

private slots:
    void fileTimeCalendar_data();
    void fileTimeCalendar();
    void fileTimeDropsSubMillisecondTicks_data();
    void fileTimeDropsSubMillisecondTicks();
    void fileTimeExtremesDoNotOverflow_data();
    void fileTimeExtremesDoNotOverflow();
    void oleToCalendar_data();
    void oleToCalendar();
    void calendarToOle_data();
    void calendarToOle();
    void oleUnreadableValuesReadAsNoDate_data();
    void oleUnreadableValuesReadAsNoDate();
    void oleFileTimeRoundTrip_data();
    void oleFileTimeRoundTrip();
    void noDate();
    void storedDateOrNoDate_data();
    void storedDateOrNoDate();
};

void TestOleDate::fileTimeCalendar_data()
{
    // Each cell must have exactly the type its column declares, which is why the rows below wrap
    // their numbers in qint64().
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    QTest::newRow("epoch 1601-01-01") << qint64(0) << QDate(1601, 1, 1) << QTime(0, 0);
    // Day 0 of the OLE count: 94353120000000000 / 864000000000 ticks a day = 109205 days after
    // 1601-01-01.
    QTest::newRow("1899-12-30") << qint64(94353120000000000) << QDate(1899, 12, 30) << QTime(0, 0);
    QTest::newRow("1899-12-31 last ms") << qint64(94354847999990000) << QDate(1899, 12, 31) << QTime(23, 59, 59, 999);
    QTest::newRow("1900-01-01") << qint64(94354848000000000) << QDate(1900, 1, 1) << QTime(0, 0);
    QTest::newRow("1900-02-28, no leap day follows") << qint64(94404960000000000) << QDate(1900, 2, 28) << QTime(0, 0);
    // Exactly one day, 864000000000 ticks, after the row above: 1900 divides by 100 but not by
    // 400, so it has no February 29.
    QTest::newRow("1900-03-01") << qint64(94405824000000000) << QDate(1900, 3, 1) << QTime(0, 0);
    QTest::newRow("1970-01-01") << qint64(116444736000000000) << QDate(1970, 1, 1) << QTime(0, 0);
    QTest::newRow("2000-02-29") << qint64(125962560000000000) << QDate(2000, 2, 29) << QTime(0, 0);
    QTest::newRow("2024-02-29 13:45:30.123") << qint64(133536879301230000) << QDate(2024, 2, 29)
                                             << QTime(13, 45, 30, 123);
    QTest::newRow("4499-12-31 23:59:59.999") << qint64(914836031999990000) << QDate(4499, 12, 31)
                                             << QTime(23, 59, 59, 999);
    QTest::newRow("4500-01-01") << qint64(914836032000000000) << QDate(4500, 1, 1) << QTime(0, 0);
    QTest::newRow("no date 4501-01-01") << qint64(915151392000000000) << QDate(4501, 1, 1) << QTime(0, 0);
    // Ticks before 1601 must divide towards the earlier day: -10000 ticks is -1 ms, which is day
    // -1 with 86399999 ms on its clock. Division that truncates towards zero would give day 0 and
    // a negative time.
    QTest::newRow("one ms before the epoch") << qint64(-10000) << QDate(1600, 12, 31) << QTime(23, 59, 59, 999);
    QTest::newRow("one day before the epoch") << qint64(-864000000000) << QDate(1600, 12, 31) << QTime(0, 0);
}

// Both ways, exactly.
void TestOleDate::fileTimeCalendar()
{
    QFETCH(qint64, ticks);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    COMPARE_CALENDAR(fileTimeToCalendar(ticks), calendar(date, time));
    // The way back can be exact because the ticks in these rows are whole milliseconds, multiples
    // of 10000.
    QCOMPARE(calendarToFileTime(calendar(date, time)), ticks);
}

void TestOleDate::fileTimeDropsSubMillisecondTicks_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    QTest::newRow("1 tick") << qint64(1) << QDate(1601, 1, 1) << QTime(0, 0);
    QTest::newRow("9999 ticks") << qint64(9999) << QDate(1601, 1, 1) << QTime(0, 0);
    QTest::newRow("10000 ticks") << qint64(10000) << QDate(1601, 1, 1) << QTime(0, 0, 0, 1);
    QTest::newRow("last tick of a day") << qint64(864000000000 - 1) << QDate(1601, 1, 1) << QTime(23, 59, 59, 999);
    // -1 / 10000 truncates to 0 in C++, which would show the epoch itself; rounding down gives -1
    // ms and so the last millisecond of 1600.
    QTest::newRow("-1 tick, towards the earlier ms") << qint64(-1) << QDate(1600, 12, 31) << QTime(23, 59, 59, 999);
}

void TestOleDate::fileTimeDropsSubMillisecondTicks()
{
    QFETCH(qint64, ticks);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    COMPARE_CALENDAR(fileTimeToCalendar(ticks), calendar(date, time));
}

void TestOleDate::fileTimeExtremesDoNotOverflow_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QDate(30828, 9, 14) << QTime(2, 48, 5, 477);
    // The smallest value ends in ...477.5808 ms below the epoch, and rounding down makes that
    // ...478, hence .522 and not .523. The year -27627 counts a year 0, which QDate's own
    // numbering lacks; that does no harm, since calendar() only reads the three fields back.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << QDate(-27627, 4, 19) << QTime(21, 11, 54, 522);
}

// A damaged store may hold any 64-bit value; converting it must stay defined.
void TestOleDate::fileTimeExtremesDoNotOverflow()
{
    QFETCH(qint64, ticks);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    COMPARE_CALENDAR(fileTimeToCalendar(ticks), calendar(date, time));
}

void TestOleDate::oleToCalendar_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    QTest::newRow("0.0") << 0.0 << QDate(1899, 12, 30) << QTime(0, 0);
    QTest::newRow("2.25") << 2.25 << QDate(1900, 1, 1) << QTime(6, 0);
    // Below zero the whole part counts days backwards but the fraction still counts forwards from
    // midnight: -1.25 is day -1, 1899-12-29, plus 0.25 day, 06:00. Taking the number as a plain
    // sum would give 18:00 on 1899-12-28.
    QTest::newRow("-1.25") << -1.25 << QDate(1899, 12, 29) << QTime(6, 0);
    QTest::newRow("-1.0") << -1.0 << QDate(1899, 12, 29) << QTime(0, 0);
    QTest::newRow("-2.75") << -2.75 << QDate(1899, 12, 28) << QTime(18, 0);
    QTest::newRow("-0.5 is the same as 0.5") << -0.5 << QDate(1899, 12, 30) << QTime(12, 0);
    QTest::newRow("36526.5") << 36526.5 << QDate(2000, 1, 1) << QTime(12, 0);
    QTest::newRow("rounds down below half a ms") << 1.0 + 1234.4 / MsPerDay << QDate(1899, 12, 31)
                                                 << QTime(0, 0, 1, 234);
    QTest::newRow("rounds up above half a ms") << 1.0 + 1234.6 / MsPerDay << QDate(1899, 12, 31) << QTime(0, 0, 1, 235);
    // The clock part is 86399999.6 ms and rounds to 86400000, a full day, so the result must be
    // midnight of the next day and not 24:00 or 23:59:59.999.
    QTest::newRow("carry to the next day") << 2.0 - 0.4 / MsPerDay << QDate(1900, 1, 1) << QTime(0, 0);
    QTest::newRow("carry at a year end") << 36526.0 - 0.3 / MsPerDay << QDate(2000, 1, 1) << QTime(0, 0);
    // The number lies just above -2.0, yet it means day -1 at 86399999.7 ms. Rounding the time
    // carries forward to 1899-12-30; rounding the number itself would land on -2.0, which is
    // 1899-12-28.
    QTest::newRow("carry before the epoch") << -1.0 - (MsPerDay - 0.3) / MsPerDay << QDate(1899, 12, 30)
                                            << QTime(0, 0);
    QTest::newRow("no carry at the last ms") << 2.0 - 1.0 / MsPerDay << QDate(1899, 12, 31) << QTime(23, 59, 59, 999);
    QTest::newRow("no date") << NoDateOle << QDate(4501, 1, 1) << QTime(0, 0);
}

void TestOleDate::oleToCalendar()
{
    QFETCH(double, days);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    COMPARE_CALENDAR(OleDate(days).toCalendar(), calendar(date, time));
    // Date and time are compared apart, so the row's clock reading is what counts, not an instant
    // in some time zone.
    QCOMPARE(OleDate(days).toQDateTime().date(), date);
    QCOMPARE(OleDate(days).toQDateTime().time(), time);
}

void TestOleDate::calendarToOle_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("days");

    QTest::newRow("1899-12-30") << QDate(1899, 12, 30) << QTime(0, 0) << 0.0;
    QTest::newRow("1899-12-30 06:00") << QDate(1899, 12, 30) << QTime(6, 0) << 0.25;
    QTest::newRow("1900-01-01 06:00") << QDate(1900, 1, 1) << QTime(6, 0) << 2.25;
    QTest::newRow("1899-12-29 06:00") << QDate(1899, 12, 29) << QTime(6, 0) << -1.25;
    QTest::newRow("1899-12-28 18:00") << QDate(1899, 12, 28) << QTime(18, 0) << -2.75;
    QTest::newRow("2000-01-01 12:00") << QDate(2000, 1, 1) << QTime(12, 0) << 36526.5;
    // 4501-01-01 lies 1059203 days after 1601-01-01; less the 109205 days up to the OLE epoch that
    // makes 949998.
    QTest::newRow("4501-01-01") << QDate(4501, 1, 1) << QTime(0, 0) << NoDateOle;
    QTest::newRow("1601-01-01") << QDate(1601, 1, 1) << QTime(0, 0) << -109205.0;
}

// Exact where the fraction is exact; every other value comes back to the same
// millisecond.
void TestOleDate::calendarToOle()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(double, days);

    const OleDate ole = OleDate::fromCalendar(calendar(date, time));
    // QCOMPARE allows doubles a relative difference of about 1e-12, roughly 3 ms at 36526.5, so
    // the calendar comparison after it is what pins the millisecond. Against 0.0 only zero itself
    // passes.
    QCOMPARE(ole.days(), days);
    COMPARE_CALENDAR(ole.toCalendar(), calendar(date, time));
    QCOMPARE(OleDate::fromQDateTime(QDateTime(date, time)).days(), days);
}

void TestOleDate::oleUnreadableValuesReadAsNoDate_data()
{
    QTest::addColumn<double>("days");

    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("+infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("-1e300") << -1e300;
    // 1e18 would still fit a 64-bit integer as a day count, but times 86400000 ms it would not, so
    // a check on the day number's own type is not enough.
    QTest::newRow("1e18") << 1e18;
}

// A day number that names no calendar day cannot be converted: it reads as
// the no-date value instead of an undefined conversion.
void TestOleDate::oleUnreadableValuesReadAsNoDate()
{
    QFETCH(double, days);

    COMPARE_CALENDAR(OleDate(days).toCalendar(), NoDateCalendar);
    // isNoDate() has to agree with toCalendar() even though the number passed in is not NoDateOle.
    QVERIFY(OleDate(days).isNoDate());
}

void TestOleDate::oleFileTimeRoundTrip_data()
{
    QTest::addColumn<qint64>("ticks");

    QTest::newRow("1601-01-01") << qint64(0);
    // One day back and six hours on, 216000000000 ticks, which is -1.25 as a day number: the
    // negative case in the round trip.
    QTest::newRow("1899-12-29 06:00") << qint64(94353120000000000 - 864000000000 + 216000000000);
    QTest::newRow("1899-12-30") << qint64(94353120000000000);
    QTest::newRow("1970-01-01") << qint64(116444736000000000);
    QTest::newRow("2024-02-29 13:45:30.123") << qint64(133536879301230000);
    QTest::newRow("4499-12-31 23:59:59.999") << qint64(914836031999990000);
    QTest::newRow("no date") << qint64(NoDateFileTime);
}

// FILETIME -> OleDate -> FILETIME keeps every millisecond.
void TestOleDate::oleFileTimeRoundTrip()
{
    QFETCH(qint64, ticks);

    const OleDate ole = OleDate::fromFileTime(ticks);
    // A double near 949998 has steps of about 0.01 ms, fine enough to tell milliseconds apart up
    // to the no-date value, provided the way back rounds instead of truncating.
    QCOMPARE(ole.toFileTime(), ticks);
    COMPARE_CALENDAR(ole.toCalendar(), fileTimeToCalendar(ticks));
    QCOMPARE(OleDate::fromFileTime(ole.toFileTime()), ole);
}

void TestOleDate::noDate()
{
    QCOMPARE(NoDateFileTime, qint64(915151392000000000));
    COMPARE_CALENDAR(fileTimeToCalendar(NoDateFileTime), NoDateCalendar);
    QCOMPARE(OleDate::noDate().toFileTime(), NoDateFileTime);
    QVERIFY(OleDate::noDate().isNoDate());
    QVERIFY(!OleDate::fromCalendar({4499, 12, 31, 23, 59, 59, 999}).isNoDate());
    // Zero is a real day here, 1899-12-30, and not an empty value; only the rule for stored dates
    // below turns it into "no date".
    QVERIFY(!OleDate(0.0).isNoDate());
}

void TestOleDate::storedDateOrNoDate_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    const QDate none(4501, 1, 1);
    // The ticks in this row are never used, since stored is false.
    QTest::newRow("no value") << false << qint64(0) << none << QTime(0, 0);
    QTest::newRow("1601-01-01") << true << qint64(0) << none << QTime(0, 0);
    QTest::newRow("1899-12-30") << true << qint64(94353120000000000) << none << QTime(0, 0);
    QTest::newRow("1899-12-31 last ms") << true << qint64(94354847999990000) << none << QTime(0, 0);
    // The kept range includes its start and excludes its end: from 1900-01-01 00:00 up to, but not
    // including, 4500-01-01 00:00. The rows one millisecond before each limit show on which side
    // it falls.
    QTest::newRow("1900-01-01 kept") << true << qint64(94354848000000000) << QDate(1900, 1, 1) << QTime(0, 0);
    QTest::newRow("2000-02-29 kept") << true << qint64(125962560000000000) << QDate(2000, 2, 29) << QTime(0, 0);
    QTest::newRow("4499-12-31 last ms kept") << true << qint64(914836031999990000) << QDate(4499, 12, 31)
                                             << QTime(23, 59, 59, 999);
    QTest::newRow("4500-01-01") << true << qint64(914836032000000000) << none << QTime(0, 0);
    QTest::newRow("no date itself") << true << qint64(NoDateFileTime) << none << QTime(0, 0);
    QTest::newRow("negative") << true << qint64(-1) << none << QTime(0, 0);
    QTest::newRow("largest") << true << std::numeric_limits<qint64>::max() << none << QTime(0, 0);
    QTest::newRow("smallest") << true << std::numeric_limits<qint64>::min() << none << QTime(0, 0);
}

void TestOleDate::storedDateOrNoDate()
{
    QFETCH(bool, stored);
    QFETCH(qint64, ticks);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    // qint64 and std::int64_t can be different types of the same width, so the optional is spelled
    // out instead of being deduced from ticks.
    const std::optional<std::int64_t> value = stored ? std::optional<std::int64_t>(ticks) : std::nullopt;
    // The leading :: is needed because this slot has the same name as the function under test and
    // would hide it.
    COMPARE_CALENDAR(::storedDateOrNoDate(value), calendar(date, time));
}

QTEST_APPLESS_MAIN(TestOleDate)
#include "tst_oledate.moc"
