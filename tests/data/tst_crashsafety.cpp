// A program killed in the middle of writing loses nothing it had been told was
// saved, and leaves a file that passes SQLite's integrity check.
//
// The test starts its own executable as a writer (`--writer ROOT`), which adds
// and rewrites contacts in a loop and prints one line per completed write; the
// test kills it with SIGKILL mid-loop, then checks the file.

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/Device.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// The writer: opens the store under `rootPath` and, until killed, adds a
// contact, then rewrites the counter contact (the first one it finds or
// makes). Lines it prints, each only after the write has been committed:
//   add OID N        the contact with last name "Added N" was stored as OID
//   counter OID N    the counter contact now holds N as its first name
// Stops by itself after a while, so that a lost parent leaves nothing running.
int runWriter(const char *rootPath)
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
    const int start = store.recordCount();
    for (int n = start; n < start + 100000; ++n) {
        ContactRecord added;
        added.setText(PropId::LastName, QStringLiteral("Added %1").arg(n));
        added.setText(PropId::Company, QString(200, QChar(u'x'))); // spans more than one page now and then
        ObjectId oid = 0;
        if (!store.add(added, oid))
            return 1;
        std::printf("add %lld %d\n", static_cast<long long>(oid), n);
        std::fflush(stdout);

        ContactRecord counter(counterOid, QByteArray());
        counter.setText(PropId::LastName, QStringLiteral("Counter"));
        counter.setText(PropId::FirstName, QString::number(n));
        if (!store.rewrite(counter))
            return 1;
        std::printf("counter %lld %d\n", static_cast<long long>(counterOid), n);
        std::fflush(stdout);
    }
    return 0;
}

struct Acknowledged
{
    std::map<ObjectId, int> added; // object id -> N
    int counter = -1;
};

// Parses the complete lines of the writer's output.
Acknowledged parse(const QByteArray &output)
{
    Acknowledged result;
    const QList<QByteArray> lines = output.split('\n');
    // The last piece is a line the writer had not finished (or empty).
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        if (parts.size() != 3)
            continue;
        if (parts[0] == "add")
            result.added[parts[1].toLongLong()] = parts[2].toInt();
        else if (parts[0] == "counter")
            result.counter = parts[2].toInt();
    }
    return result;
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
    // Several rounds on the same file: each writer starts on what the killed
    // one left behind.
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), root.path()});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));

        QByteArray output;
        const int wanted = 20 + round * 7; // lines before the kill
        while (output.count('\n') < wanted) {
            if (!writer.waitForReadyRead(30000))
                QFAIL(qPrintable(QStringLiteral("The writer stopped: %1").arg(writer.errorString())));
            output += writer.readAllStandardOutput();
        }
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        output += writer.readAllStandardOutput();

        const Acknowledged acknowledged = parse(output);
        QVERIFY(!acknowledged.added.empty());
        all.added.insert(acknowledged.added.begin(), acknowledged.added.end());
        all.counter = std::max(all.counter, acknowledged.counter);

        QCOMPARE(quickCheck(root.root().databaseFile()), QStringLiteral("ok"));

        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        for (const auto &[oid, n] : all.added) {
            const int position = store.positionOf(oid);
            QVERIFY2(position >= 0, qPrintable(QStringLiteral("contact %1 was lost").arg(oid)));
            QVERIFY(store.seekToPosition(position));
            QVERIFY(store.readCurrent());
            QCOMPARE(store.currentRecord().text(PropId::LastName), QStringLiteral("Added %1").arg(n));
            QCOMPARE(store.currentRecord().text(PropId::Company).size(), 200);
        }
        QVERIFY(store.seekToPosition(0));
        QVERIFY(store.readCurrent());
        // A rewrite that was under way may have gone through, one acknowledged cannot be missing.
        QVERIFY(store.currentRecord().text(PropId::FirstName).toInt() >= all.counter);
        // Every record in the file is whole: nothing half-written.
        for (int position = 1; store.seekToPosition(position); ++position) {
            QVERIFY(store.readCurrent());
            QCOMPARE(store.currentRecord().propertyCount(), 2);
        }
    }
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(argv[2]);
    QCoreApplication app(argc, argv);
    CrashSafetyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
