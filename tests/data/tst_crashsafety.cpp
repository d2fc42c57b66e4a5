// A program killed in the middle of writing loses nothing it had been told was
// saved, never leaves a change half made, and leaves a file that passes
// SQLite's integrity check.
//
// The test starts its own executable as a writer (`--writer ROOT ROUND SEED`),
// which runs a seeded mix of changes in a loop (single adds, many-contact adds
// and large rewrites, whose transactions span time, and removes) and prints one
// line per committed change. The test kills it with SIGKILL at a seeded random
// moment, not tied to any printed line, so that the kill mostly lands inside a
// transaction; then it checks the file. Several rounds run on the same file.
//
// A kill keeps what the operating system had been given; a power cut, which
// loses what was not synced, is tested in tst_powerloss.

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int Rounds = 6;
constexpr std::uint32_t FirstSeed = 0xc4a5e000;

// The counter contact's company text for value N: large, so that a rewrite
// spans many pages, and different for every N, so that a half-made rewrite
// shows.
QString counterText(int n) { return QString(20000 + n % 4000, QChar(u'a' + n % 26)); }

ContactRecord plainContact(const QString &lastName)
{
    ContactRecord record;
    record.setText(PropId::LastName, lastName);
    record.setText(PropId::Company, QString(200, QChar(u'x'))); // spans more than one page now and then
    return record;
}

void print(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The writer: opens the store under `rootPath` and, until killed, changes it
// in a seeded mix. Lines it prints, each only after the change was committed:
//   add OID R.N        the contact "Added R.N" was stored as OID
//   batch R.B COUNT    COUNT contacts "Batch R.B #i/COUNT" were stored in one transaction
//   counter OID N      the counter contact now holds N as its first name
//   removing OID       printed before the remove of OID begins: a kill before
//                      "remove OID" may leave the contact there or gone
//   remove OID         the contact OID (one of its own adds) was removed
// Stops by itself after a while, so that a lost parent leaves nothing running.
int runWriter(const char *rootPath, int round, std::uint32_t seed)
{
    device::Device device{DataRoot(QString::fromLocal8Bit(rootPath))};
    ContactStore store;
    if (Status status = store.open(device); !status) {
        std::fprintf(stderr, "writer: %s\n", qPrintable(status.message()));
        return 1;
    }
    ObjectId counterOid = 0;
    if (store.seekToPosition(0) && store.readCurrent() &&
        store.currentRecord().text(PropId::LastName) == QLatin1String("Counter")) {
        counterOid = store.currentRecord().oid();
    } else {
        std::fprintf(stderr, "writer: the store must start with the counter contact\n");
        return 1;
    }
    std::mt19937 random(seed);
    std::vector<ObjectId> ownAdds;
    int counter = store.currentRecord().text(PropId::FirstName).toInt();
    for (int n = 0; n < 20000; ++n) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        if (kind < 3) {
            ObjectId oid = 0;
            if (!store.add(plainContact(QStringLiteral("Added %1.%2").arg(round).arg(n)), oid))
                return 1;
            ownAdds.push_back(oid);
            print(QStringLiteral("add %1 %2.%3").arg(oid).arg(round).arg(n).toUtf8());
        } else if (kind < 6) {
            const int count = std::uniform_int_distribution<int>(100, 400)(random);
            std::vector<QByteArray> batch;
            for (int i = 0; i < count; ++i)
                batch.push_back(plainContact(QStringLiteral("Batch %1.%2 #%3/%4").arg(round).arg(n).arg(i).arg(count)).encoded());
            if (!device.database()->addMany(batch))
                return 1;
            print(QStringLiteral("batch %1.%2 %3").arg(round).arg(n).arg(count).toUtf8());
        } else if (kind < 9 || ownAdds.empty()) {
            ++counter;
            ContactRecord record(counterOid, QByteArray());
            record.setText(PropId::LastName, QStringLiteral("Counter"));
            record.setText(PropId::FirstName, QString::number(counter));
            record.setText(PropId::Company, counterText(counter));
            if (!store.rewrite(record))
                return 1;
            print(QStringLiteral("counter %1 %2").arg(counterOid).arg(counter).toUtf8());
        } else {
            const size_t which = std::uniform_int_distribution<size_t>(0, ownAdds.size() - 1)(random);
            const ObjectId oid = ownAdds[which];
            ownAdds.erase(ownAdds.begin() + static_cast<std::ptrdiff_t>(which));
            print(QStringLiteral("removing %1").arg(oid).toUtf8());
            if (!store.remove(oid))
                return 1;
            print(QStringLiteral("remove %1").arg(oid).toUtf8());
        }
    }
    return 0;
}

// What the writers were told was saved, over every round so far.
struct Acknowledged
{
    std::map<ObjectId, QString> added; // object id -> "R.N"
    std::set<ObjectId> removed;
    std::set<ObjectId> removing;       // removes begun and not acknowledged
    std::map<QString, int> batches;    // "R.B" -> count
    int counter = -1;
    int changes = 0;
};

// Adds the complete lines of a writer's output, in order.
void parse(const QByteArray &output, Acknowledged &result)
{
    const QList<QByteArray> lines = output.split('\n');
    // The last piece is a line the writer had not finished (or empty).
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        ++result.changes;
        if (parts.size() == 3 && parts[0] == "add") {
            result.added[parts[1].toLongLong()] = QString::fromUtf8(parts[2]);
        } else if (parts.size() == 3 && parts[0] == "batch") {
            result.batches[QString::fromUtf8(parts[1])] = parts[2].toInt();
        } else if (parts.size() == 3 && parts[0] == "counter") {
            result.counter = std::max(result.counter, parts[2].toInt());
        } else if (parts.size() == 2 && parts[0] == "remove") {
            result.added.erase(parts[1].toLongLong());
            result.removing.erase(parts[1].toLongLong());
            result.removed.insert(parts[1].toLongLong());
        } else if (parts.size() == 2 && parts[0] == "removing") {
            result.removing.insert(parts[1].toLongLong());
            --result.changes;
        } else {
            --result.changes;
        }
    }
}

QString quickCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result = QStringLiteral("could not open");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

} // namespace

class CrashSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWriter_losesNoAcknowledgedWrite();
};

void CrashSafetyTest::killedWriter_losesNoAcknowledgedWrite()
{
    TempDataRoot root;
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        ContactRecord counter;
        counter.setText(PropId::LastName, QStringLiteral("Counter"));
        ObjectId oid = 0;
        QVERIFY(store.add(counter, oid));
    }

    Acknowledged all;
    std::mt19937 random(FirstSeed);
    const QRegularExpression batchName(QStringLiteral("^Batch (\\d+\\.\\d+) #(\\d+)/(\\d+)$"));
    // Several rounds on the same file: each writer starts on what the killed
    // one left behind.
    for (int round = 0; round < Rounds; ++round) {
        const std::uint32_t seed = FirstSeed + static_cast<std::uint32_t>(round);
        const int delayMs = std::uniform_int_distribution<int>(0, 150)(random);
        const QString context = QStringLiteral("round %1, writer seed %2, killed %3 ms after its first change")
                                    .arg(round).arg(seed).arg(delayMs);
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), root.path(), QString::number(round), QString::number(seed)});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));

        // Once the writer is under way, the kill comes at a moment of the
        // test's choosing, wherever the writer is then.
        QByteArray output;
        while (!output.contains('\n')) {
            if (!writer.waitForReadyRead(30000))
                QFAIL(qPrintable(QStringLiteral("The writer stopped: %1").arg(writer.errorString())));
            output += writer.readAllStandardOutput();
        }
        QThread::msleep(static_cast<unsigned long>(delayMs));
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        output += writer.readAllStandardOutput();

        const int changesBefore = all.changes;
        parse(output, all);
        QVERIFY2(all.changes > changesBefore, qPrintable(context));

        QCOMPARE(quickCheck(root.root().databaseFile()), QStringLiteral("ok"));

        device::Device device(root.root());
        ContactStore store;
        const Status opened = store.open(device);
        QVERIFY2(opened, qPrintable(context + QStringLiteral(": ") + opened.message()));
        // A remove the kill cut short has either happened or not; from here
        // on it counts as what the file shows.
        for (const ObjectId oid : all.removing) {
            if (store.positionOf(oid) < 0) {
                all.added.erase(oid);
                all.removed.insert(oid);
            }
        }
        all.removing.clear();
        for (const auto &[oid, name] : all.added) {
            const int position = store.positionOf(oid);
            QVERIFY2(position >= 0, qPrintable(QStringLiteral("%1: contact %2 was lost").arg(context).arg(oid)));
            QVERIFY(store.seekToPosition(position));
            QVERIFY(store.readCurrent());
            QCOMPARE(store.currentRecord().text(PropId::LastName), QStringLiteral("Added %1").arg(name));
            QCOMPARE(store.currentRecord().text(PropId::Company).size(), 200);
        }
        for (const ObjectId oid : all.removed)
            QVERIFY2(store.positionOf(oid) < 0, qPrintable(QStringLiteral("%1: removed contact %2 is back").arg(context).arg(oid)));
        // The stamps were committed with their changes: every contact has
        // one, no removed contact keeps one, and the clock is past them all.
        QCOMPARE(sqltest::number(device.database()->handle(),
                              "SELECT (SELECT count(*) FROM contacts) - (SELECT count(*) FROM contact_changes"
                              " WHERE oid IN (SELECT oid FROM contacts))"
                              " + (SELECT count(*) FROM contact_changes WHERE oid NOT IN (SELECT oid FROM contacts))"
                              " + ((SELECT max(stamp) FROM contact_changes) > (SELECT value FROM sync_clock))"),
                 0LL);

        QVERIFY(store.seekToPosition(0));
        QVERIFY(store.readCurrent());
        // A rewrite that was under way may have gone through, one acknowledged
        // cannot be missing, and none is half made.
        const int counter = store.currentRecord().text(PropId::FirstName).toInt();
        QVERIFY2(counter >= all.counter, qPrintable(context));
        if (counter > 0)
            QCOMPARE(store.currentRecord().text(PropId::Company), counterText(counter));

        // Every other record is whole, and every many-contact add is all there
        // or not at all, in its order: acknowledged ones all there.
        std::map<QString, std::vector<int>> batchesFound; // "R.B" -> the indices found, in order
        std::map<QString, int> batchSizes;
        for (int position = 1; store.seekToPosition(position); ++position) {
            QVERIFY(store.readCurrent());
            const ContactRecord &record = store.currentRecord();
            QCOMPARE(record.propertyCount(), 3);
            QVERIFY(!record.text(PropId::Uid).isEmpty());
            QCOMPARE(record.text(PropId::Company), QString(200, QChar(u'x')));
            const QRegularExpressionMatch match = batchName.match(record.text(PropId::LastName));
            if (match.hasMatch()) {
                batchesFound[match.captured(1)].push_back(match.captured(2).toInt());
                batchSizes[match.captured(1)] = match.captured(3).toInt();
            }
        }
        for (const auto &[batch, indices] : batchesFound) {
            std::vector<int> whole(static_cast<size_t>(batchSizes[batch]));
            for (size_t i = 0; i < whole.size(); ++i)
                whole[i] = static_cast<int>(i);
            QVERIFY2(indices == whole, qPrintable(QStringLiteral("%1: batch %2 is there with %3 of %4 contacts")
                                                      .arg(context, batch).arg(indices.size()).arg(whole.size())));
        }
        for (const auto &[batch, count] : all.batches)
            QVERIFY2(batchesFound.count(batch), qPrintable(QStringLiteral("%1: batch %2 of %3 contacts was lost")
                                                               .arg(context, batch).arg(count)));
    }
    qInfo("%d acknowledged changes checked over %d rounds", all.changes, Rounds);
}

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(argv[2], std::atoi(argv[3]), static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    QCoreApplication app(argc, argv);
    CrashSafetyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
