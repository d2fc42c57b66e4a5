// The window's rules around a sync, without a window: which accounts are due
// for a sync of their own, the words of the progress dialog and of the
// message at the end, and storing an account's schedule beside what a sync
// stores at the same time.

#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "support/TempDataRoot.h"
#include "sync/SyncReport.h"
#include "sync/SyncSchedule.h"

#include <QTest>

// No case here waits for real time: each SyncSchedule is built with an opening time of 0 and is
// handed the present time as an argument. A table-driven slot takes its rows from the slot of the
// same name ending in _data, and QFETCH finds the values by column name, so a column and its fetch
// have to be renamed together. The last test works on a real database in a temporary data root.
// Each test builds its own objects and leaves nothing for the next. Step is declared to the
// meta-type system because it serves as a column type.
Q_DECLARE_METATYPE(carddav::SyncProgress::Step)

namespace {

// Milliseconds, and qint64 because a value streamed into a row must have exactly the type of its
// column: 100 * Minute takes its type from here.
constexpr qint64 Minute = 60 * 1000;

device::SyncAccount account(std::int64_t id, int minutes, bool atStart)
{
    device::SyncAccount made;
    made.id = id;
    made.intervalMinutes = minutes;
    made.syncAtStart = atStart;
    return made;
}

} // namespace

class SyncScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void dueAccounts_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<qint64>("lastSync"); // -1: none in this run
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("due");
        // The window opened at 0.
        QTest::newRow("off") << 0 << false << qint64(-1) << 100 * Minute << false;
        // With 0 minutes the interval is off, so the start flag alone makes the account due.
        QTest::newRow("at start, first look") << 0 << true << qint64(-1) << qint64(1000) << true;
        QTest::newRow("at start, once only") << 0 << true << qint64(1000) << 100 * Minute << false;
        QTest::newRow("interval from the opening") << 10 << false << qint64(-1) << 10 * Minute << true;
        // The bound is inclusive: 10 minutes are 600000 ms, which is due in the row above, while
        // 599999 is not.
        QTest::newRow("interval not yet") << 10 << false << qint64(-1) << 10 * Minute - 1 << false;
        // A sync moves the base of the interval: 5 + 10 minutes makes 900000 ms the next turn, so
        // 899999 is still too early.
        QTest::newRow("interval from the last sync") << 10 << false << 5 * Minute << 15 * Minute - 1 << false;
        QTest::newRow("interval passed again") << 10 << false << 5 * Minute << 15 * Minute << true;
        QTest::newRow("both, start done, interval due") << 10 << true << 5 * Minute << 15 * Minute << true;
        // Written by hand outside what the dialog offers.
        QTest::newRow("below the bounds counts as 5") << 1 << false << qint64(-1) << 2 * Minute << false;
        QTest::newRow("below the bounds, 5 passed") << 1 << false << qint64(-1) << 5 * Minute << true;
        // A negative interval is not raised to 5 as 1 is; it counts like 0.
        QTest::newRow("negative is off") << -30 << false << qint64(-1) << 1000 * Minute << false;
        // 100000 minutes are cut to 1440, so the account is due after 86400000 ms.
        QTest::newRow("above the bounds counts as a day") << 100000 << false << qint64(-1) << 1440 * Minute << true;
    }
    void dueAccounts()
    {
        QFETCH(int, minutes);
        QFETCH(bool, atStart);
        QFETCH(qint64, lastSync);
        QFETCH(qint64, now);
        QFETCH(bool, due);
        carddav::SyncSchedule schedule(0);
        // With -1 the schedule hears of no sync, and the interval counts from the opening.
        if (lastSync >= 0)
            schedule.synced(7, lastSync);
        const std::vector<std::int64_t> found = schedule.due({account(7, minutes, atStart)}, now);
        QCOMPARE(found, due ? std::vector<std::int64_t>{7} : std::vector<std::int64_t>{});
    }

    // Three accounts share one schedule: 1 runs every 5 minutes, 2 at the start only, 3 every 30
    // minutes. A sync reported for one must not move the turn of another.
    void eachAccountKeepsItsOwnTurn()
    {
        carddav::SyncSchedule schedule(0);
        const std::vector<device::SyncAccount> accounts{account(1, 5, false), account(2, 0, true), account(3, 30, false)};
        QCOMPARE(schedule.due(accounts, 1000), (std::vector<std::int64_t>{2}));
        schedule.synced(2, 2000);
        QCOMPARE(schedule.due(accounts, 5 * Minute), (std::vector<std::int64_t>{1}));
        schedule.synced(1, 5 * Minute);
        // Account 1 was synced at 5 minutes, so its next turn is at 10; account 2 has had its
        // start and account 3 waits for 30.
        QCOMPARE(schedule.due(accounts, 9 * Minute), (std::vector<std::int64_t>{}));
        // 25 minutes have passed since the sync of account 1, and 30 since the opening for account
        // 3, which has not synced yet. The expected order is that of the list passed in.
        QCOMPARE(schedule.due(accounts, 30 * Minute), (std::vector<std::int64_t>{1, 3}));
    }

    void progressWords_data()
    {
        QTest::addColumn<carddav::SyncProgress::Step>("step");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("words");
        using Step = carddav::SyncProgress::Step;
        QTest::newRow("looking") << Step::Looking << 0 << 0 << "Looking for changes...";
        QTest::newRow("receiving, counted") << Step::Receiving << 120 << 500 << "Receiving 120 of 500 contacts...";
        // The noun follows the total: 1 takes the singular.
        QTest::newRow("receiving one") << Step::Receiving << 1 << 1 << "Receiving 1 of 1 contact...";
        // A total of 0 means that it is not known, and the text then leaves out both numbers.
        QTest::newRow("receiving, total unknown") << Step::Receiving << 0 << 0 << "Receiving contacts...";
        QTest::newRow("sending") << Step::Sending << 3 << 10 << "Sending 3 of 10 contacts...";
    }
    void progressWords()
    {
        QFETCH(carddav::SyncProgress::Step, step);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, words);
        QCOMPARE(carddav::progressText(carddav::SyncProgress{step, done, total}), words);
    }

    void outcomeMessage_data()
    {
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << 12 << 0 << QStringList() << QStringList() << false
                               << "Sync: 12 contacts down, 3 up, 1 deleted, 0 conflicts.";
        QTest::newRow("conflicts say where the copies are")
            << 1 << 2 << QStringList() << QStringList() << false
            << "Sync: 1 contact down, 3 up, 1 deleted, 2 conflicts. The versions of this device are filed under "
               "the category \"Conflict\".";
        // Problems come before failures, each on a line of its own below the counts.
        QTest::newRow("problems and failures below")
            << 0 << 0 << QStringList{"A card was refused."} << QStringList{"The sync of B failed: gone."} << false
            << "Sync: 0 contacts down, 3 up, 1 deleted, 0 conflicts.\nA card was refused.\nThe sync of B failed: gone.";
        QTest::newRow("stopped") << 4 << 0 << QStringList() << QStringList() << true
                                 << "The sync was stopped; what it had stored is kept, and the next sync goes on "
                                    "from there.\nSync: 4 contacts down, 3 up, 1 deleted, 0 conflicts.";
    }
    void outcomeMessage()
    {
        QFETCH(int, down);
        QFETCH(int, conflicts);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, failures);
        QFETCH(bool, cancelled);
        QFETCH(QString, message);
        carddav::SyncOutcome outcome;
        outcome.summary.down = down;
        // Fixed values, which is why each expected message reads "3 up, 1 deleted".
        outcome.summary.up = 3;
        outcome.summary.deleted = 1;
        outcome.summary.conflicts = conflicts;
        outcome.summary.problems = problems;
        outcome.failures = failures;
        outcome.cancelled = cancelled;
        QCOMPARE(carddav::outcomeMessage(outcome), message);
    }

    // The dialog stores a schedule while a sync may be storing its token:
    // each keeps what the other wrote.
    void scheduleStoredBesideTheSyncsOwnColumns()
    {
        TempDataRoot root;
        device::Device device(root.root());
        QVERIFY(device.open());
        device::ContactsDatabase &database = *device.database();
        device::SyncLedger ledger(database);
        device::SyncAccount added;
        added.baseUrl = QStringLiteral("https://dav.example.org/");
        added.userName = QStringLiteral("anna");
        added.addressBookUrl = QStringLiteral("https://dav.example.org/anna/book/");
        added.displayName = QStringLiteral("Book");
        QVERIFY(ledger.addAccount(added));
        // What the dialog holds was read before the sync stored its token.
        const device::SyncAccount shown = added;
        // Token and local mark go in as one transaction; the first failing Status is returned at
        // once, so the second write is not tried after a failed first.
        QVERIFY(database.transaction([&] {
            if (Status status = ledger.setSyncToken(added.id, QStringLiteral("token-2")); !status)
                return status;
            return ledger.setLocalSeen(added.id, 42);
        }));

        // Only the id and the two schedule values are passed, not the record. `shown` still has
        // the token from before the sync, and writing it back whole would undo "token-2".
        QVERIFY(carddav::storeSchedule(database, shown.id, 45, true));

        std::vector<device::SyncAccount> accounts;
        QVERIFY(ledger.accounts(accounts));
        QCOMPARE(accounts.size(), std::size_t(1));
        QCOMPARE(accounts[0].intervalMinutes, 45);
        QVERIFY(accounts[0].syncAtStart);
        QCOMPARE(accounts[0].syncToken, QStringLiteral("token-2"));
        QCOMPARE(accounts[0].localSeen, std::int64_t(42));

        QVERIFY(ledger.removeAccount(shown.id));
        // The account may be gone by the time its schedule is stored. That has to come back as
        // NotFound with a text, not as a success that changed no row.
        const Status gone = carddav::storeSchedule(database, shown.id, 10, false);
        QCOMPARE(gone.code(), Status::Code::NotFound);
        QVERIFY(!gone.message().isEmpty());
    }
};

QTEST_GUILESS_MAIN(SyncScheduleTest)
#include "tst_syncschedule.moc"
