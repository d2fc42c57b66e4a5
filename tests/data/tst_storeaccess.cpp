// The store on files as users' machines hold them: object ids anywhere in the
// 64-bit range (hand edits, imports), a file, folder or disk that can only be
// read, and a full disk. Each is told in true words, and nothing is lost.
//
// The read-only and full-disk cases need small file systems of their own: the
// test runs in a mount namespace of its own (so nothing it mounts outlives it)
// and mounts tmpfs folders there; where the machine allows neither, those
// cases are skipped with a message.

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "support/ContactBuilder.h"
#include "support/TempDataRoot.h"
#include "support/Tmpfs.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <unistd.h>

#include <limits>

namespace {

void runSql(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// The last names of every contact, by object id, as a fresh program reads them.
QMap<ObjectId, QString> readBack(const DataRoot &root)
{
    QMap<ObjectId, QString> names;
    device::Device device(root);
    ContactStore store;
    if (!store.open(device))
        return names;
    for (int position = 0; store.seekToPosition(position) && store.readCurrent(); ++position)
        names.insert(store.currentRecord().oid(), store.currentRecord().text(PropId::LastName));
    return names;
}

// Adds contacts with these last names to the store under `root`.
void seed(const DataRoot &root, const QStringList &lastNames)
{
    device::Device device(root);
    ContactStore store;
    QVERIFY(store.open(device));
    for (const QString &name : lastNames)
        ContactBuilder().last(name).addTo(store);
}

// Props of one contact with only a last name, as hex for SQL.
QByteArray propsHex(const QString &lastName)
{
    ContactRecord record;
    record.setText(PropId::LastName, lastName);
    return "x'" + record.encoded().toHex() + "'";
}

} // namespace

class StoreAccessTest : public QObject
{
    Q_OBJECT

public:
    // `canMount`: whether tmpfs folders may be mounted in this process.
    explicit StoreAccessTest(bool canMount) : m_canMount(canMount) {}

private slots:
    void anyObjectId_landsOnTheRightContact_data();
    void anyObjectId_landsOnTheRightContact();
    void objectIdsRunningOut_refuseTheAdd();
    void readOnlyDisk_opensReadOnlyAndSaysWhy();
    void readOnlyDiskWithCrashedLog_showsEveryCommittedWrite();
    void fullDisk_isToldAndLosesNothing();
    void fullDiskAtStart_isToldAndTheFileKept();
    void unreadableFile_isToldSo();

private:
    bool m_canMount;
};

void StoreAccessTest::anyObjectId_landsOnTheRightContact_data()
{
    QTest::addColumn<QList<qint64>>("ids");

    QTest::newRow("beyond 32 bits") << QList<qint64>{5, (qint64(1) << 32) + 3};
    QTest::newRow("32-bit wrap neighbours") << QList<qint64>{(qint64(1) << 32) - 1, qint64(1) << 32};
    QTest::newRow("negative and zero") << QList<qint64>{-(qint64(1) << 40), -7, 0};
    QTest::newRow("negative only") << QList<qint64>{-9, -8};
}

// Contacts given these ids by hand (as the sqlite3 tool or an import would),
// then one added, one rewritten and one deleted by the store: a fresh program
// reads each on the right contact.
void StoreAccessTest::anyObjectId_landsOnTheRightContact()
{
    QFETCH(QList<qint64>, ids);
    TempDataRoot root;
    QMap<ObjectId, QString> expected;
    {
        device::Device device(root.root());
        QVERIFY(device.open());
    }
    QByteArray sql;
    for (const qint64 id : ids) {
        const QString name = QStringLiteral("Id %1").arg(id);
        sql += "INSERT INTO contacts(oid, props) VALUES (" + QByteArray::number(id) + ", " + propsHex(name) + ");";
        expected.insert(id, name);
    }
    runSql(root.root().databaseFile(), sql);

    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        QCOMPARE(store.recordCount(), ids.size());
        // Positions follow the ids, negative ones first.
        for (int position = 0; position < ids.size(); ++position) {
            QVERIFY(store.seekToPosition(position));
            QVERIFY(store.readCurrent());
            QCOMPARE(store.currentRecord().oid(), expected.keys().at(position));
            QCOMPARE(store.positionOf(expected.keys().at(position)), position);
        }
        const ObjectId added = ContactBuilder().last(QStringLiteral("Added")).addTo(store);
        QVERIFY(added > std::max<qint64>(0, ids.last()));
        expected.insert(added, QStringLiteral("Added"));

        ContactRecord rewritten(ids.first(), QByteArray());
        rewritten.setText(PropId::LastName, QStringLiteral("Rewritten"));
        QVERIFY(store.rewrite(rewritten));
        expected[ids.first()] = QStringLiteral("Rewritten");

        QVERIFY(store.remove(ids.last()));
        expected.remove(ids.last());
        QCOMPARE(store.positionOf(ids.last()), -1);
    }
    QCOMPARE(readBack(root.root()), expected);
}

void StoreAccessTest::objectIdsRunningOut_refuseTheAdd()
{
    TempDataRoot root;
    {
        device::Device device(root.root());
        QVERIFY(device.open());
    }
    const qint64 top = std::numeric_limits<qint64>::max();
    runSql(root.root().databaseFile(),
           "INSERT INTO contacts(oid, props) VALUES (" + QByteArray::number(top - 1) + ", " + propsHex("Near") + ");");
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    QCOMPARE(ContactBuilder().last(QStringLiteral("Last")).addTo(store), top);
    ContactRecord more;
    more.setText(PropId::LastName, QStringLiteral("One too many"));
    ObjectId oid = 0;
    const Status status = store.add(more, oid);
    QVERIFY(!status);
    QVERIFY2(status.message().contains(QLatin1String("object ids")), qPrintable(status.message()));
    QVERIFY(!status.message().contains(QLatin1String("disk"), Qt::CaseInsensitive));
    QCOMPARE(store.recordCount(), 2);
}

void StoreAccessTest::readOnlyDisk_opensReadOnlyAndSaysWhy()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    Tmpfs mountPoint(4096);
    QVERIFY(mountPoint.isMounted());
    const DataRoot root = mountPoint.root();
    seed(root, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    QVERIFY(mountPoint.remountReadOnly());

    device::Device device(root);
    ContactStore store;
    QVERIFY(store.open(device));
    QVERIFY(device.database()->isReadOnly());
    const QString notice = device.database()->readOnlyNotice();
    QVERIFY2(notice.contains(QLatin1String("read-only")) && notice.contains(root.databaseFile()), qPrintable(notice));
    QCOMPARE(store.recordCount(), 2);
    QVERIFY(store.seekToPosition(1));
    QVERIFY(store.readCurrent());
    QCOMPARE(store.currentRecord().text(PropId::LastName), QStringLiteral("Bob"));

    // Every write says why it cannot store.
    ContactRecord record = store.currentRecord();
    record.setText(PropId::FirstName, QStringLiteral("B."));
    ObjectId oid = 0;
    for (const Status &status : {store.rewrite(record), store.add(record, oid), store.remove(record.oid())}) {
        QCOMPARE(status.code(), Status::Code::ReadOnly);
        QVERIFY2(status.message().contains(QLatin1String("can only be read"))
                     && status.message().contains(QLatin1String("not saved")),
                 qPrintable(status.message()));
    }
    QCOMPARE(store.recordCount(), 2);
}

// The log of a run that did not end cannot be merged into a file on a
// read-only disk; the store reads the checked copy with the log applied.
void StoreAccessTest::readOnlyDiskWithCrashedLog_showsEveryCommittedWrite()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    TempDataRoot earlier;
    QByteArray file;
    QByteArray log;
    {
        device::Device device(earlier.root());
        ContactStore store;
        QVERIFY(store.open(device));
        for (int i = 0; i < 12; ++i)
            ContactBuilder().last(QStringLiteral("Person %1").arg(i)).addTo(store);
        QFile db(earlier.root().databaseFile());
        QFile wal(earlier.root().databaseFile() + QStringLiteral("-wal"));
        QVERIFY(db.open(QIODevice::ReadOnly) && wal.open(QIODevice::ReadOnly));
        file = db.readAll();
        log = wal.readAll();
    }
    QVERIFY(!log.isEmpty());

    Tmpfs mountPoint(4096);
    QVERIFY(mountPoint.isMounted());
    const DataRoot root = mountPoint.root();
    QVERIFY(QDir().mkpath(root.documentsDir()));
    for (const auto &[suffix, bytes] : {std::pair{QString(), file}, std::pair{QStringLiteral("-wal"), log}}) {
        QFile out(root.databaseFile() + suffix);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QVERIFY(mountPoint.remountReadOnly());

    {
        device::Device device(root);
        ContactStore store;
        QVERIFY(store.open(device));
        QVERIFY(device.database()->isReadOnly());
        QCOMPARE(store.recordCount(), 12);
    }
    QFile kept(root.databaseFile() + QStringLiteral("-wal"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), log);
    kept.close();
}

void StoreAccessTest::fullDisk_isToldAndLosesNothing()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    Tmpfs mountPoint(1024);
    QVERIFY(mountPoint.isMounted());
    const DataRoot root = mountPoint.root();
    {
        device::Device device(root);
        ContactStore store;
        QVERIFY(store.open(device));
        for (int i = 0; i < 5; ++i)
            ContactBuilder().last(QStringLiteral("Kept %1").arg(i)).addTo(store);
        mountPoint.fill();

        // Large records need new pages, which the disk has no room for.
        ContactRecord big;
        big.setText(PropId::LastName, QStringLiteral("Too big"));
        big.setText(PropId::Company, QString(200000, QChar(u'x')));
        ObjectId oid = 0;
        const Status status = store.add(big, oid);
        QCOMPARE(status.code(), Status::Code::DiskFull);
        QVERIFY2(status.message().startsWith(QLatin1String("The disk is full")), qPrintable(status.message()));
        QCOMPARE(store.recordCount(), 5);
    }
    QVERIFY(mountPoint.unfill());
    const QMap<ObjectId, QString> names = readBack(root);
    QCOMPARE(names.size(), 5);
    QCOMPARE(names.last(), QStringLiteral("Kept 4"));
}

// With no room for its shared index the file cannot be opened: the user is
// told the disk is full, not that the file is damaged, and the file is kept.
void StoreAccessTest::fullDiskAtStart_isToldAndTheFileKept()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    Tmpfs mountPoint(1024);
    QVERIFY(mountPoint.isMounted());
    const DataRoot root = mountPoint.root();
    seed(root, {QStringLiteral("Kept")});
    QFile db(root.databaseFile());
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray before = db.readAll();
    db.close();
    mountPoint.fill();

    {
        device::Device device(root);
        const Status status = device.open();
        QCOMPARE(status.code(), Status::Code::DiskFull);
        QVERIFY2(status.message().startsWith(QLatin1String("The disk is full"))
                     && status.message().contains(root.databaseFile()),
                 qPrintable(status.message()));
    }
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), before);
    db.close();
    QVERIFY(mountPoint.unfill());
    QCOMPARE(readBack(root).value(1), QStringLiteral("Kept"));
}

void StoreAccessTest::unreadableFile_isToldSo()
{
    if (::geteuid() == 0)
        QSKIP("Permissions do not stop the superuser from reading a file.");
    TempDataRoot root;
    {
        device::Device device(root.root());
        QVERIFY(device.open());
    }
    QVERIFY(QFile::setPermissions(root.root().databaseFile(), QFileDevice::WriteOwner));
    device::Device device(root.root());
    const Status status = device.open();
    QCOMPARE(status.code(), Status::Code::AccessDenied);
    QVERIFY2(status.message().startsWith(QLatin1String("Telvane may not read")), qPrintable(status.message()));
}

int main(int argc, char **argv)
{
    const bool canMount = enterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    StoreAccessTest test(canMount);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storeaccess.moc"
