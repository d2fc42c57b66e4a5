// A file at the contacts database's path that may not be opened (not one of
// our databases, damaged, newer, or beside a log that is not its own) is
// reported in its own words and left exactly as it was, with its log and
// shared index, and nothing created beside it. A file with the log of its own
// crashed run opens with every committed write.

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/Device.h"
#include "device/StoreFile.h"
#include "support/ContactBuilder.h"
#include "support/FileSupport.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <random>

using filetest::contentOf;

namespace {

QByteArray seededGarbage(int size, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = static_cast<char>(engine());
    return bytes;
}

// The bytes of a database made by running `sql` on a new file.
QByteArray databaseBytes(const char *sql)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.db"));
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? contentOf(path) : QByteArray();
}

// The bytes of one of our own databases holding `count` contacts.
QByteArray telvaneDatabaseBytes(int count)
{
    TempDataRoot root;
    {
        device::Device device(root.root());
        ContactStore store;
        if (!store.open(device))
            return {};
        for (int i = 0; i < count; ++i)
            ContactBuilder().last(QStringLiteral("Person %1").arg(i)).company(QString(300, QChar(u'c'))).addTo(store);
    }
    return contentOf(root.root().databaseFile());
}

const QByteArray SqliteHeader("SQLite format 3\0", 16);

// A contacts file and its companions, by suffix ("" for the file itself).
using FileSet = QMap<QString, QByteArray>;

// The shared index is left out with `withIndex` false: reading it while a
// connection of this process holds the file would drop that connection's
// locks (closing any descriptor of a file drops all of a process's locks on it).
FileSet readSet(const QString &path, bool withIndex = true)
{
    FileSet files;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!withIndex && suffix == QLatin1String("-shm"))
            continue;
        if (QFile::exists(path + suffix))
            files.insert(suffix, contentOf(path + suffix));
    }
    return files;
}

// The store under `root` as a crashed run would leave it: the file and its log
// taken while the store is open, after `count` contacts were added.
FileSet crashedRun(const TempDataRoot &root, int count, const QString &name)
{
    device::Device device(root.root());
    ContactStore store;
    if (!store.open(device))
        return {};
    for (int i = 0; i < count; ++i)
        ContactBuilder().last(QStringLiteral("%1 %2").arg(name).arg(i)).addTo(store);
    FileSet files = readSet(root.root().databaseFile());
    files.remove(QStringLiteral("-shm"));
    return files;
}

void addContacts(const TempDataRoot &root, int count)
{
    device::Device device(root.root());
    ContactStore store;
    if (store.open(device)) {
        for (int i = 0; i < count; ++i)
            ContactBuilder().last(QStringLiteral("Later %1").arg(i)).company(QString(300, QChar(u'c'))).addTo(store);
    }
}

} // namespace

Q_DECLARE_METATYPE(FileSet)

class ForeignFileTest : public QObject
{
    Q_OBJECT

private slots:
    void foreignFile_isReportedAndLeftAsItWas_data();
    void foreignFile_isReportedAndLeftAsItWas();
    void refusedFileSet_isReportedAndLeftAsItWas_data();
    void refusedFileSet_isReportedAndLeftAsItWas();
    void ownCrashedLog_opensWithEveryCommittedWrite();
    void foreignFileInUse_isLeftAsItWas();
    void folderAtThePath_isReported();
    void emptyFile_becomesADatabase();
    void checkAfterOpen_holdsWritesUntilItPasses_data();
    void checkAfterOpen_holdsWritesUntilItPasses();
};

void ForeignFileTest::foreignFile_isReportedAndLeftAsItWas_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("text") << QByteArray("Name,Telephone\nAnn Smith,555-0101\nBob Jones,555-0102\n");
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("binary garbage") << seededGarbage(8192, 1);
    QTest::newRow("database header, then garbage") << (SqliteHeader + seededGarbage(8192 - 16, 2));
    // Bytes 18 and 19 say "write-ahead log": opening such a file carelessly
    // makes -wal and -shm files beside it.
    QByteArray walHeader = SqliteHeader + seededGarbage(4096 - 16, 3);
    walHeader[16] = 0x10; // page size 4096
    walHeader[17] = 0x00;
    walHeader[18] = 2;
    walHeader[19] = 2;
    QTest::newRow("database header claiming a log, then garbage") << walHeader;
    QTest::newRow("someone else's database")
        << databaseBytes("CREATE TABLE songs(title TEXT, artist TEXT);"
                         "INSERT INTO songs VALUES ('Blue', 'Ann'), ('Green', 'Bob');");
    QTest::newRow("someone else's database with our version number")
        << databaseBytes("PRAGMA user_version=1; CREATE TABLE contacts(name TEXT);"
                         "INSERT INTO contacts VALUES ('Ann');");
    QTest::newRow("someone else's newer version")
        << databaseBytes("PRAGMA user_version=7; CREATE TABLE contacts(oid INTEGER PRIMARY KEY, props BLOB);");

    // One of our own files with its second half cut off: a damaged database.
    QByteArray ours = telvaneDatabaseBytes(200);
    QTest::newRow("our database, truncated") << ours.left(ours.size() / 2);
    // ... and with a page in the middle overwritten.
    QByteArray overwritten = ours;
    overwritten.replace(4096 * 3, 4096, QByteArray(4096, '\xa5'));
    QTest::newRow("our database, a page overwritten") << overwritten;
}

void ForeignFileTest::foreignFile_isReportedAndLeftAsItWas()
{
    QFETCH(QByteArray, content);
    QVERIFY(!content.isEmpty());

    TempDataRoot root;
    const QString path = root.root().databaseFile();
    root.writeFile(QStringLiteral("Telvane.db"), content);
    const QStringList before = QDir(root.path()).entryList(QDir::Files | QDir::Hidden);

    device::Device device(root.root());
    const Status status = device.open();
    QVERIFY(!status);
    QVERIFY2(status.code() == Status::Code::NotADatabase || status.code() == Status::Code::Corrupt
                 || status.code() == Status::Code::NewerVersion,
             qPrintable(status.message()));
    // Plain words that name the file, and no engine jargon.
    QVERIFY(status.message().contains(path));
    QVERIFY2(!status.message().contains(QLatin1String("sqlite"), Qt::CaseInsensitive), qPrintable(status.message()));
    QVERIFY(!device.isOpen());
    // The store reports the same and holds nothing.
    ContactStore store;
    QCOMPARE(store.open(device).code(), status.code());
    QCOMPARE(store.recordCount(), 0);

    QCOMPARE(contentOf(path), content);
    QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), before);
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QVERIFY2(!QFile::exists(path + QLatin1String(suffix)), suffix);
}

void ForeignFileTest::refusedFileSet_isReportedAndLeftAsItWas_data()
{
    QTest::addColumn<FileSet>("files");
    QTest::addColumn<Status::Code>("code");
    QTest::addColumn<QString>("words");

    const auto alone = [](const QByteArray &bytes) { return FileSet{{QString(), bytes}}; };
    const QString notOurs = QStringLiteral("is not a Telvane contacts database");
    const QString damaged = QStringLiteral("is damaged");
    const QString foreignLog = QStringLiteral("does not belong to it");

    QTest::newRow("our version and table names, other columns")
        << alone(databaseBytes("PRAGMA user_version=1; CREATE TABLE contacts(oid INTEGER PRIMARY KEY, props BLOB);"
                               "CREATE TABLE appointments(id INTEGER PRIMARY KEY, what TEXT);"
                               "CREATE TABLE tasks(id INTEGER PRIMARY KEY, what TEXT);"
                               "PRAGMA journal_mode=DELETE;"))
        << Status::Code::NotADatabase << notOurs;
    QTest::newRow("negative version")
        << alone(databaseBytes("PRAGMA user_version=-3; CREATE TABLE notes(body TEXT);"))
        << Status::Code::NotADatabase << notOurs;
    QTest::newRow("negative version, no tables")
        << alone(databaseBytes("PRAGMA user_version=-1;")) << Status::Code::NotADatabase << notOurs;
    QTest::newRow("our contacts table, a future version")
        << alone(databaseBytes("PRAGMA user_version=4; CREATE TABLE contacts(oid INTEGER PRIMARY KEY, props BLOB);"))
        << Status::Code::NewerVersion << QStringLiteral("newer version of Telvane");
    QTest::newRow("version 2 without the sync state")
        << alone(databaseBytes("PRAGMA user_version=2; CREATE TABLE contacts(oid INTEGER PRIMARY KEY, props BLOB);"
                               "CREATE TABLE appointments(id INTEGER PRIMARY KEY, subject, location, start, finish, body);"
                               "CREATE TABLE tasks(id INTEGER PRIMARY KEY, subject, start_date, due_date, complete,"
                               " date_completed, importance, body);"
                               "PRAGMA journal_mode=DELETE;"))
        << Status::Code::NotADatabase << notOurs;

    // Someone else's write-ahead-log database with the log of its last run.
    {
        TempDataRoot other;
        const QString path = other.root().databaseFile();
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES ('a');",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO songs VALUES ('b');", nullptr, nullptr,
                     nullptr);
        FileSet files = readSet(path);
        files.remove(QStringLiteral("-shm"));
        sqlite3_close(db);
        QTest::newRow("someone else's database with a leftover log")
            << files << Status::Code::NotADatabase << notOurs;
    }

    TempDataRoot ours;
    const FileSet crashed = crashedRun(ours, 40, QStringLiteral("Ann"));
    QVERIFY(crashed.contains(QStringLiteral("-wal")));
    const FileSet closed = readSet(ours.root().databaseFile());
    QVERIFY(!closed.contains(QStringLiteral("-wal")));

    // A damaged file with a log of its own: an early page, which the log's
    // appended contacts do not rewrite, is overwritten.
    TempDataRoot big;
    addContacts(big, 100);
    FileSet damagedWithLog = readSet(big.root().databaseFile());
    damagedWithLog[QString()].replace(4096 * 8, 4096, QByteArray(4096, '\x5a'));
    damagedWithLog[QStringLiteral("-wal")] = crashedRun(big, 3, QStringLiteral("Bob")).value(QStringLiteral("-wal"));
    QTest::newRow("damaged file with a leftover log") << damagedWithLog << Status::Code::Corrupt << damaged;

    FileSet emptyWithLog{{QString(), QByteArray()}, {QStringLiteral("-wal"), crashed.value(QStringLiteral("-wal"))}};
    QTest::newRow("an empty file beside a log") << emptyWithLog << Status::Code::ForeignLog << foreignLog;

    // A good file beside the log of another store.
    TempDataRoot another;
    FileSet otherLog = closed;
    otherLog[QStringLiteral("-wal")] = crashedRun(another, 5, QStringLiteral("Cy")).value(QStringLiteral("-wal"));
    QTest::newRow("the log of another store") << otherLog << Status::Code::ForeignLog << foreignLog;

    // A backup of the file restored beside the log of a later run that did
    // not end: the log continues a newer state of the same store.
    TempDataRoot history;
    addContacts(history, 30);
    const QByteArray backup = contentOf(history.root().databaseFile());
    addContacts(history, 10);
    FileSet restored{{QString(), backup}};
    restored[QStringLiteral("-wal")] = crashedRun(history, 5, QStringLiteral("Dee")).value(QStringLiteral("-wal"));
    QTest::newRow("a restored backup beside a later run's log")
        << restored << Status::Code::ForeignLog << foreignLog;
}

void ForeignFileTest::refusedFileSet_isReportedAndLeftAsItWas()
{
    QFETCH(FileSet, files);
    QFETCH(Status::Code, code);
    QFETCH(QString, words);
    QVERIFY(files.contains(QString()));

    TempDataRoot root;
    const QString path = root.root().databaseFile();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        root.writeFile(QStringLiteral("Telvane.db") + it.key(), it.value());
    const QStringList before = QDir(root.path()).entryList(QDir::Files | QDir::Hidden);

    device::Device device(root.root());
    const Status status = device.open();
    QCOMPARE(status.code(), code);
    QVERIFY2(status.message().contains(words), qPrintable(status.message()));
    QVERIFY(status.message().contains(path));
    QVERIFY(!device.isOpen());

    QCOMPARE(readSet(path), files);
    QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void ForeignFileTest::ownCrashedLog_opensWithEveryCommittedWrite()
{
    TempDataRoot earlier;
    addContacts(earlier, 20);
    const FileSet crashed = crashedRun(earlier, 25, QStringLiteral("Eve"));
    QVERIFY(crashed.value(QStringLiteral("-wal")).size() > 0);

    TempDataRoot root;
    for (auto it = crashed.cbegin(); it != crashed.cend(); ++it)
        root.writeFile(QStringLiteral("Telvane.db") + it.key(), it.value());
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        QCOMPARE(store.recordCount(), 45);
        QVERIFY(store.seekToPosition(44));
        QVERIFY(store.readCurrent());
        QCOMPARE(store.currentRecord().text(PropId::LastName), QStringLiteral("Eve 24"));
        // Its writes go on where the crashed run stopped.
        QVERIFY(ContactBuilder().last(QStringLiteral("After")).addTo(store) != 0);
    }
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    QCOMPARE(store.recordCount(), 46);
}

// Someone else's database that its own program holds open, with a live log:
// checked through a connection of ours, refused, and neither the file nor the
// live log is touched (no checkpoint when our refused connection closes).
void ForeignFileTest::foreignFileInUse_isLeftAsItWas()
{
    TempDataRoot root;
    const QString path = root.root().databaseFile();
    sqlite3 *owner = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &owner), SQLITE_OK);
    sqlite3_db_config(owner, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    QCOMPARE(sqlite3_exec(owner,
                          "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                          "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES ('a'), ('b');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    const FileSet before = readSet(path, false);
    QVERIFY(before.value(QStringLiteral("-wal")).size() > 0);
    device::FileFacts facts;
    QVERIFY(device::examineFile(path, facts));
    QVERIFY(facts.logInUse);

    {
        device::Device device(root.root());
        QCOMPARE(device.open().code(), Status::Code::NotADatabase);
    }
    const FileSet after = readSet(path, false);
    sqlite3_close(owner);
    QCOMPARE(after, before);
}

void ForeignFileTest::folderAtThePath_isReported()
{
    TempDataRoot root;
    QVERIFY(QDir().mkpath(root.root().databaseFile()));
    device::Device device(root.root());
    const Status status = device.open();
    QCOMPARE(status.code(), Status::Code::NotADatabase);
    QVERIFY(QFileInfo(root.root().databaseFile()).isDir());
}

// An empty file holds nothing to lose: it becomes a new, empty store.
void ForeignFileTest::checkAfterOpen_holdsWritesUntilItPasses_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("sound file: writes go through once it passes") << false;
    QTest::newRow("damaged file: no write ever reaches it") << true;
}

// A store opened before its every page is checked shows its contacts at
// once; a write waits for the check, and a file that fails it is never
// written, not even at close.
void ForeignFileTest::checkAfterOpen_holdsWritesUntilItPasses()
{
    QFETCH(bool, damaged);
    TempDataRoot root;
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        ContactBuilder().last(QStringLiteral("Abel")).addTo(store);
        ContactBuilder().last(QStringLiteral("Baker")).addTo(store);
    }
    if (damaged)
        QVERIFY(root.damageBeyondTheContacts());
    const QString path = root.root().databaseFile();
    const QByteArray before = contentOf(path);
    {
        device::Device device(root.root());
        device.checkIntegrityAfterOpen(true);
        ContactStore store;
        QVERIFY(store.open(device));
        QCOMPARE(store.recordCount(), 2);
        ObjectId oid = 0;
        const Status added = store.add(ContactBuilder().last(QStringLiteral("Cole")).record(), oid);
        QTRY_VERIFY(store.integrity().has_value());
        if (damaged) {
            QCOMPARE(added.code(), Status::Code::Corrupt);
            QCOMPARE(store.integrity()->code(), Status::Code::Corrupt);
            QVERIFY2(store.integrity()->message().contains(path), qPrintable(store.integrity()->message()));
            QCOMPARE(store.recordCount(), 2);
        } else {
            QVERIFY2(added, qPrintable(added.message()));
            QVERIFY(*store.integrity());
            QCOMPARE(store.recordCount(), 3);
        }
    }
    if (damaged)
        QCOMPARE(contentOf(path), before);
}

void ForeignFileTest::emptyFile_becomesADatabase()
{
    TempDataRoot root;
    root.writeFile(QStringLiteral("Telvane.db"), QByteArray());
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    QCOMPARE(store.recordCount(), 0);
    QVERIFY(ContactBuilder().last(QStringLiteral("Ann")).addTo(store) != 0);
}

QTEST_GUILESS_MAIN(ForeignFileTest)
#include "tst_foreignfile.moc"
