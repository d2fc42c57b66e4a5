// A file at the contacts database's path that is not one of our databases is
// reported in plain words and left exactly as it was, with nothing created
// beside it.

#include "data/ContactStore.h"
#include "device/Device.h"
#include "support/ContactBuilder.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <random>

namespace {

QByteArray seededGarbage(int size, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = static_cast<char>(engine());
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    return rc == SQLITE_OK ? readAll(path) : QByteArray();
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
    return readAll(root.root().databaseFile());
}

const QByteArray SqliteHeader("SQLite format 3\0", 16);

} // namespace

class ForeignFileTest : public QObject
{
    Q_OBJECT

private slots:
    void foreignFile_isReportedAndLeftAsItWas_data();
    void foreignFile_isReportedAndLeftAsItWas();
    void folderAtThePath_isReported();
    void emptyFile_becomesADatabase();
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
    QVERIFY2(status.code() == Status::Code::NotADatabase || status.code() == Status::Code::Corrupt,
             qPrintable(status.message()));
    // Plain words that name the file, and no engine jargon.
    QVERIFY(status.message().contains(path));
    QVERIFY2(!status.message().contains(QLatin1String("sqlite"), Qt::CaseInsensitive), qPrintable(status.message()));
    QVERIFY(!device.isOpen());
    // The store reports the same and holds nothing.
    ContactStore store;
    QCOMPARE(store.open(device).code(), status.code());
    QCOMPARE(store.recordCount(), 0);

    QCOMPARE(readAll(path), content);
    QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), before);
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QVERIFY2(!QFile::exists(path + QLatin1String(suffix)), suffix);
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
