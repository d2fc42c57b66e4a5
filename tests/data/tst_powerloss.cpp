// A power cut at any moment loses nothing the store reported saved, and never
// leaves a change half made.
//
// Each trial is a seeded session on a fresh data root: the store is created
// with a few contacts and closed, then reopened for a mix of adds, rewrites,
// removes and many-contact adds, and closed again. In the trials that start
// from a contacts file of the version before the sync state, the first open
// upgrades it, and the cut may come in the middle of the upgrade. The trial runs once to count
// its write and sync events, then again with the power cut at a seeded one of
// them (or just after the last). PowerLossVfs keeps what the disk had made
// durable; after the cut the files are put back to that, and a fresh program
// opens them. It must find the file sound, every acknowledged change exactly as
// made (the store gives each contact a UID, so a change is compared as the
// store held it), the change under way either wholly there or wholly absent,
// and nothing else.
//
// The control runs the same trials with the store's syncing turned off; there
// the checker must find losses, which shows that the trials can fail.
//
// TELVANE_POWERLOSS_TRIALS sets the number of trials per row (default 200),
// TELVANE_POWERLOSS_SEED the first trial's seed (to rerun one reported trial:
// TELVANE_POWERLOSS_SEED=<seed> TELVANE_POWERLOSS_TRIALS=1), and
// TELVANE_POWERLOSS_KEEP a folder that receives the files of failed trials as
// the cut left them.

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "data/vcard/VCardCodec.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "support/PowerLossVfs.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr int DefaultTrials = 200;
constexpr std::uint32_t DefaultFirstSeed = 0x51ab0000;

int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The change a trial had under way when its power went (or none).
struct InFlight
{
    enum class Kind { None, Upgrade, Add, AddMany, Rewrite, Remove } kind = Kind::None;
    std::vector<QByteArray> added; // Add, AddMany: the records, in order
    ObjectId oid = 0;              // Rewrite, Remove
    QByteArray rewritten;          // Rewrite
};

// What one trial's program was told: the contacts as acknowledged (their bytes
// as the store held them), and the change under way.
struct Session
{
    std::map<ObjectId, QByteArray> acknowledged;
    InFlight inFlight;
    int acknowledgedWrites = 0; // one per contact added, rewritten or removed
    std::uint64_t events = 0;
    QString unexpected; // a failure while the power was on
};

// The figures of a batch of trials.
struct Tally
{
    int trials = 0;
    int withLeftoverLog = 0; // reopened with a log beside the file
    int cutInUpgrade = 0;    // the power went while the first open upgraded the file
    int acknowledgedWrites = 0;
    int lost = 0; // acknowledged contacts missing, changed or back after their removal
    int halfWritten = 0;
    int otherChanges = 0;
    int damagedFiles = 0;
    int refusedReopens = 0;
    int unexpectedFailures = 0; // changes that failed with the power on
    int failedTrials = 0;
    QStringList findings; // the first few, with their seeds
};

// A contact whose bytes are unique to (seed, serial). Now and then it is large
// enough to take several pages.
QByteArray makeContact(std::mt19937 &random, std::uint32_t seed, int &serial)
{
    ContactRecord record;
    record.setText(PropId::LastName, QStringLiteral("Trial %1 #%2").arg(seed).arg(serial++));
    record.setText(PropId::FirstName, QStringLiteral("Given"));
    const int size = std::uniform_int_distribution<int>(0, 9)(random) < 2
                         ? std::uniform_int_distribution<int>(2000, 12000)(random)
                         : std::uniform_int_distribution<int>(0, 300)(random);
    record.setText(PropId::Company, QString(size, QChar(u'a' + serial % 26)));
    return record.encoded();
}

// A record's bytes without its UID, which the store gives.
QByteArray withoutUid(const QByteArray &bytes)
{
    ContactRecord record(0, bytes);
    record.remove(PropId::Uid);
    return record.encoded();
}

QByteArray storedOf(const device::Device &device, ObjectId oid)
{
    const device::ContactsDatabase *db = device.database();
    const int position = db->positionOf(oid);
    return position < 0 ? QByteArray() : db->storedAt(position);
}

QString versionOneFixture() { return QFINDTESTDATA("device/store/version-1.db"); }

// The contacts of the version-1 fixture as the upgrade leaves them, without
// the UIDs it gives anew; by object id.
std::map<ObjectId, QByteArray> upgradedFixture()
{
    std::map<ObjectId, QByteArray> contacts;
    const sqltest::Connection fixture(versionOneFixture());
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(fixture.get(), "SELECT oid, props FROM contacts", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ContactRecord record(0, QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 1)),
                                               sqlite3_column_bytes(stmt, 1)));
            vcard::adoptKeptUid(record);
            contacts[sqlite3_column_int64(stmt, 0)] = record.encoded();
        }
    }
    sqlite3_finalize(stmt);
    return contacts;
}

ObjectId pickOid(std::mt19937 &random, const std::map<ObjectId, QByteArray> &contacts)
{
    auto it = contacts.begin();
    std::advance(it, std::uniform_int_distribution<size_t>(0, contacts.size() - 1)(random));
    return it->first;
}

// Runs trial `seed` under `vfs`: a first session adds a few contacts, a second
// one changes them. Stops at the first failed change, which is then the change
// under way. With `fromVersionOne` the data root starts with the version-1
// fixture, which the first open upgrades. The store objects are gone when
// this returns.
Session runSession(std::uint32_t seed, PowerLossVfs &vfs, const DataRoot &root, bool syncOff, bool fromVersionOne)
{
    Session session;
    std::mt19937 random(seed);
    int serial = 0;
    auto failed = [&](const Status &status) {
        if (!vfs.powerLost())
            session.unexpected = status.message();
    };

    for (int round = 0; round < 2; ++round) {
        device::Device device(root);
        ContactStore store;
        if (Status status = store.open(device); !status) {
            failed(status);
            if (round == 0 && fromVersionOne)
                session.inFlight.kind = InFlight::Kind::Upgrade;
            break;
        }
        if (round == 0 && fromVersionOne) {
            const device::ContactsDatabase *db = device.database();
            for (int position = 0; position < db->count(); ++position)
                session.acknowledged[db->oidAt(position)] = db->storedAt(position);
        }
        if (syncOff && !device::execSql(device.database()->handle(), "PRAGMA synchronous=OFF")) {
            session.unexpected = QStringLiteral("synchronous=OFF could not be set");
            break;
        }
        const int changes = round == 0 ? std::uniform_int_distribution<int>(1, 3)(random)
                                       : std::uniform_int_distribution<int>(4, 12)(random);
        bool stopped = false;
        for (int i = 0; i < changes && !stopped; ++i) {
            int kind = std::uniform_int_distribution<int>(0, 9)(random);
            if (round == 0 || session.acknowledged.empty())
                kind = kind < 7 ? 0 : 9;
            InFlight change;
            Status status;
            if (kind < 3) {
                change.kind = InFlight::Kind::Add;
                change.added.push_back(makeContact(random, seed, serial));
                ObjectId oid = 0;
                status = store.add(ContactRecord(0, change.added.front()), oid);
                if (status)
                    session.acknowledged[oid] = storedOf(device, oid);
            } else if (kind < 6) {
                change.kind = InFlight::Kind::Rewrite;
                change.oid = pickOid(random, session.acknowledged);
                change.rewritten = makeContact(random, seed, serial);
                status = store.rewrite(ContactRecord(change.oid, change.rewritten));
                if (status)
                    session.acknowledged[change.oid] = storedOf(device, change.oid);
            } else if (kind < 8) {
                change.kind = InFlight::Kind::Remove;
                change.oid = pickOid(random, session.acknowledged);
                status = store.remove(change.oid);
                if (status)
                    session.acknowledged.erase(change.oid);
            } else {
                change.kind = InFlight::Kind::AddMany;
                const int count = std::uniform_int_distribution<int>(2, 25)(random);
                for (int n = 0; n < count; ++n)
                    change.added.push_back(makeContact(random, seed, serial));
                device::ContactsDatabase *db = device.database();
                status = db->addMany(change.added);
                if (status) {
                    for (int n = 0; n < count; ++n)
                        session.acknowledged[db->oidAt(db->count() - count + n)] = db->storedAt(db->count() - count + n);
                }
            }
            if (status) {
                session.acknowledgedWrites += std::max<int>(1, static_cast<int>(change.added.size()));
            } else {
                failed(status);
                session.inFlight = std::move(change);
                stopped = true;
            }
        }
        if (stopped || !session.unexpected.isEmpty())
            break;
    } // closing the store checkpoints: its events count as well
    session.events = vfs.events();
    return session;
}

QStringList integrityCheck(sqlite3 *db)
{
    QStringList rows;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(db))};
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return rows;
}

// Opens the restored data root as a fresh program would and compares what it
// holds with what the session was told. Adds the outcome to `tally`.
void checkAfterCut(const DataRoot &root, const Session &session, const QString &trial, Tally &tally)
{
    const int findingsBefore = tally.lost + tally.halfWritten + tally.otherChanges + tally.damagedFiles +
                               tally.refusedReopens;
    QStringList notes;
    device::Device device(root);
    ContactStore store;
    if (Status status = store.open(device); !status) {
        ++tally.refusedReopens;
        notes << QStringLiteral("reopen refused: ") + status.message();
    } else {
        if (const QStringList rows = integrityCheck(device.database()->handle()); rows != QStringList{QStringLiteral("ok")}) {
            ++tally.damagedFiles;
            notes << QStringLiteral("integrity_check: ") + rows.join(QLatin1String("; "));
        }
        std::map<ObjectId, QByteArray> found;
        for (int position = 0; store.seekToPosition(position); ++position) {
            if (!store.readCurrent())
                break;
            found[store.currentRecord().oid()] = store.currentRecord().encoded();
        }

        // Every contact has a UID, and the file is of the current version,
        // every contact stamped.
        for (const auto &[oid, bytes] : found) {
            if (ContactRecord(oid, bytes).text(PropId::Uid).isEmpty()) {
                ++tally.otherChanges;
                notes << QStringLiteral("contact %1 has no UID").arg(oid);
            }
        }
        sqlite3 *db = device.database()->handle();
        if (sqltest::number(db, "PRAGMA user_version") != 3
            || sqltest::number(db, "SELECT count(*) FROM contacts WHERE oid NOT IN (SELECT oid FROM contact_changes)")
                   != 0
            || sqltest::number(db, "SELECT count(*) FROM contacts WHERE oid NOT IN (SELECT oid FROM contact_list)")
                   != 0) {
            ++tally.damagedFiles;
            notes << QStringLiteral("the file is not of version 3 with every contact stamped and listed");
        }

        std::map<ObjectId, QByteArray> expected = session.acknowledged;
        const InFlight &change = session.inFlight;
        switch (change.kind) {
        case InFlight::Kind::None: break;
        case InFlight::Kind::Upgrade:
            // Done or not when the power went, the reopen upgraded: the
            // fixture's contacts are there with UIDs, and nothing else.
            for (const auto &[oid, bytes] : upgradedFixture()) {
                const auto it = found.find(oid);
                if (it == found.end() || withoutUid(it->second) != withoutUid(bytes)) {
                    ++tally.lost;
                    notes << QStringLiteral("contact %1 of the upgrade is %2").arg(oid).arg(
                        it == found.end() ? "missing" : "changed");
                } else {
                    expected[oid] = it->second;
                }
            }
            if (sqltest::number(db, "SELECT (SELECT count(*) FROM appointments) + (SELECT count(*) FROM tasks)") != 2) {
                ++tally.lost;
                notes << QStringLiteral("the appointment or the task of the upgrade is missing");
            }
            break;
        case InFlight::Kind::Rewrite: {
            const auto it = found.find(change.oid);
            const QString uid = ContactRecord(0, expected[change.oid]).text(PropId::Uid);
            if (it != found.end() && withoutUid(it->second) == change.rewritten
                && ContactRecord(0, it->second).text(PropId::Uid) == uid)
                expected[change.oid] = it->second;
            else if (it != found.end() && it->second != expected[change.oid]) {
                ++tally.halfWritten;
                notes << QStringLiteral("contact %1 holds neither its old nor its new content").arg(change.oid);
                expected[change.oid] = it->second; // counted once
            }
            break;
        }
        case InFlight::Kind::Remove:
            if (!found.count(change.oid))
                expected.erase(change.oid);
            break;
        case InFlight::Kind::Add:
        case InFlight::Kind::AddMany: {
            // The new contacts come after every acknowledged one, in order.
            std::vector<QByteArray> extra;
            std::vector<ObjectId> extraOids;
            const ObjectId last = expected.empty() ? std::numeric_limits<ObjectId>::min() : expected.rbegin()->first;
            for (auto it = found.upper_bound(last); it != found.end(); ++it) {
                extra.push_back(it->second);
                extraOids.push_back(it->first);
            }
            std::vector<QByteArray> given; // as the change gave them, without the UIDs the store added
            for (const QByteArray &bytes : extra)
                given.push_back(withoutUid(bytes));
            if (given == change.added) {
                for (size_t i = 0; i < extra.size(); ++i)
                    expected[extraOids[i]] = extra[i];
            } else if (!extra.empty()) {
                const size_t common = std::min(given.size(), change.added.size());
                if (std::equal(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(common), change.added.begin())) {
                    ++tally.halfWritten;
                    notes << QStringLiteral("%1 of %2 contacts of the add under way are there")
                                 .arg(extra.size()).arg(change.added.size());
                    for (size_t i = 0; i < extra.size(); ++i)
                        expected[extraOids[i]] = extra[i];
                }
            }
            break;
        }
        }

        for (const auto &[oid, bytes] : expected) {
            const auto it = found.find(oid);
            if (it == found.end() || it->second != bytes) {
                ++tally.lost;
                notes << QStringLiteral("contact %1 %2").arg(oid).arg(it == found.end() ? "missing" : "changed");
            }
        }
        for (const auto &[oid, bytes] : found) {
            if (!expected.count(oid)) {
                ++(session.acknowledged.count(oid) ? tally.lost : tally.otherChanges);
                notes << QStringLiteral("contact %1 should not be there").arg(oid);
            }
        }
    }
    if (tally.lost + tally.halfWritten + tally.otherChanges + tally.damagedFiles + tally.refusedReopens >
        findingsBefore) {
        ++tally.failedTrials;
        if (tally.findings.size() < 10)
            tally.findings << trial + QStringLiteral(": ") + notes.mid(0, 4).join(QLatin1String("; "));
    }
}

// With TELVANE_POWERLOSS_KEEP set, copies the files a trial left after its
// cut into a folder below it, before they are reopened; gives that folder, or
// an empty string.
QString keepFiles(const QString &from, std::uint32_t seed, PowerLossVfs::Loss loss, bool syncOff)
{
    const QString base = qEnvironmentVariable("TELVANE_POWERLOSS_KEEP");
    if (base.isEmpty())
        return QString();
    const QString folder = QStringLiteral("%1/seed-%2-%3").arg(base).arg(seed).arg(
        syncOff ? QStringLiteral("nosync") : loss == PowerLossVfs::Loss::Torn ? QStringLiteral("torn")
                                                                               : QStringLiteral("dropped"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(from + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
    return folder;
}

// Runs `trials` trials from `firstSeed` and gives their figures.
Tally runTrials(int trials, std::uint32_t firstSeed, PowerLossVfs::Loss loss, bool syncOff, bool fromVersionOne)
{
    Tally tally;
    for (int i = 0; i < trials; ++i) {
        const std::uint32_t seed = firstSeed + static_cast<std::uint32_t>(i);
        std::uint64_t events = 0;
        {
            TempDataRoot root;
            PowerLossVfs vfs(root.path());
            vfs.setForwardSyncs(false);
            if (!root.isValid() || !vfs.isValid()
                || (fromVersionOne && !QFile::copy(versionOneFixture(), root.root().databaseFile()))) {
                tally.findings << QStringLiteral("seed %1: no data root or VFS").arg(seed);
                ++tally.failedTrials;
                continue;
            }
            const Session full = runSession(seed, vfs, root.root(), syncOff, fromVersionOne);
            if (!full.unexpected.isEmpty()) {
                tally.findings << QStringLiteral("seed %1: a change failed with the power on: %2").arg(seed).arg(full.unexpected);
                ++tally.unexpectedFailures;
                ++tally.failedTrials;
                continue;
            }
            events = full.events;
        }

        // The cut: at one of the run's events, or just after the last.
        std::mt19937 random(seed ^ 0x9e3779b9u);
        const std::uint64_t cutAt = std::uniform_int_distribution<std::uint64_t>(1, events + 1)(random);
        const QString trial = QStringLiteral("seed %1, cut at event %2 of %3").arg(seed).arg(cutAt).arg(events);
        TempDataRoot root;
        if (fromVersionOne && !QFile::copy(versionOneFixture(), root.root().databaseFile())) {
            tally.findings << trial + QStringLiteral(": the version-1 fixture could not be copied");
            ++tally.failedTrials;
            continue;
        }
        PowerLossVfs vfs(root.path());
        vfs.setForwardSyncs(false);
        vfs.cutPowerAt(cutAt);
        const Session session = runSession(seed, vfs, root.root(), syncOff, fromVersionOne);
        ++tally.trials;
        tally.acknowledgedWrites += session.acknowledgedWrites;
        if (session.inFlight.kind == InFlight::Kind::Upgrade)
            ++tally.cutInUpgrade;
        if (!session.unexpected.isEmpty()) {
            tally.findings << trial + QStringLiteral(": a change failed with the power on: ") + session.unexpected;
            ++tally.unexpectedFailures;
            ++tally.failedTrials;
            continue;
        }
        if (!vfs.restoreDurableImages(loss, seed)) {
            tally.findings << trial + QStringLiteral(": the durable images could not be written back");
            ++tally.failedTrials;
            continue;
        }
        // The power is back and the VFS only passes calls through (its syncs
        // skipped, which changes nothing the check can see).
        const QString kept = keepFiles(root.path(), seed, loss, syncOff);
        if (QFileInfo(root.root().databaseFile() + QStringLiteral("-wal")).size() > 0)
            ++tally.withLeftoverLog;
        const int failedBefore = tally.failedTrials;
        checkAfterCut(root.root(), session, trial, tally);
        if (!kept.isEmpty() && tally.failedTrials == failedBefore)
            QDir(kept).removeRecursively();
    }
    return tally;
}

QString describe(const char *what, const Tally &tally)
{
    return QStringLiteral("%1: %2 trials (%3 reopened beside a leftover log, %4 cut while upgrading), %5 acknowledged "
                          "contact writes checked, %6 lost, %7 half-written, %8 other changes, %9 damaged files, %10 "
                          "refused reopens; %11 trials failed")
        .arg(QLatin1String(what))
        .arg(tally.trials)
        .arg(tally.withLeftoverLog)
        .arg(tally.cutInUpgrade)
        .arg(tally.acknowledgedWrites)
        .arg(tally.lost)
        .arg(tally.halfWritten)
        .arg(tally.otherChanges)
        .arg(tally.damagedFiles)
        .arg(tally.refusedReopens)
        .arg(tally.failedTrials);
}

} // namespace

Q_DECLARE_METATYPE(PowerLossVfs::Loss)

class PowerLossTest : public QObject
{
    Q_OBJECT

private slots:
    void powerCut_losesNoAcknowledgedWrite_data();
    void powerCut_losesNoAcknowledgedWrite();
    void withoutSync_theSameTrialsLoseWrites();
};

void PowerLossTest::powerCut_losesNoAcknowledgedWrite_data()
{
    QTest::addColumn<PowerLossVfs::Loss>("loss");
    QTest::addColumn<bool>("fromVersionOne");
    QTest::newRow("unsynced changes dropped") << PowerLossVfs::Loss::Dropped << false;
    QTest::newRow("unsynced changes torn") << PowerLossVfs::Loss::Torn << false;
    QTest::newRow("upgrading a version-1 file, unsynced changes dropped") << PowerLossVfs::Loss::Dropped << true;
    QTest::newRow("upgrading a version-1 file, unsynced changes torn") << PowerLossVfs::Loss::Torn << true;
}

void PowerLossTest::powerCut_losesNoAcknowledgedWrite()
{
    QFETCH(PowerLossVfs::Loss, loss);
    QFETCH(bool, fromVersionOne);
    const int trials = envNumber("TELVANE_POWERLOSS_TRIALS", DefaultTrials);
    const auto firstSeed = static_cast<std::uint32_t>(envNumber("TELVANE_POWERLOSS_SEED", DefaultFirstSeed));
    const Tally tally = runTrials(trials, firstSeed, loss, false, fromVersionOne);
    qInfo().noquote() << describe(QTest::currentDataTag(), tally);
    QVERIFY2(tally.findings.isEmpty(), qPrintable(tally.findings.join(QLatin1Char('\n'))));
    QCOMPARE(tally.trials, trials);
}

void PowerLossTest::withoutSync_theSameTrialsLoseWrites()
{
    const int trials = envNumber("TELVANE_POWERLOSS_TRIALS", DefaultTrials);
    const auto firstSeed = static_cast<std::uint32_t>(envNumber("TELVANE_POWERLOSS_SEED", DefaultFirstSeed));
    const Tally tally = runTrials(trials, firstSeed, PowerLossVfs::Loss::Dropped, true, false);
    qInfo().noquote() << describe("synchronous=OFF (control)", tally);
    QCOMPARE(tally.unexpectedFailures, 0);
    QVERIFY2(tally.lost > 0, "With syncing off, a power cut must cost acknowledged writes in some trial");
}

QTEST_GUILESS_MAIN(PowerLossTest)

#include "tst_powerloss.moc"
