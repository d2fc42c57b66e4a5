// A contacts file of the version before the sync state (schema version 1,
// the fixture store/version-1.db, made by that version from
// store/version-1-cards.vcf) is upgraded at its first writable open: every
// contact, appointment and task stays as it was, each contact gets its UID
// (its card's own where the import kept one), a stamp and its list form, and
// the file is of version 3 from then on. A file of the version before the
// list forms (schema version 2, store/version-2.db, made by that version) is
// upgraded keeping every byte of its contacts, stamps and sync state, and
// its list then shows the same from the list forms as from the whole
// records. Opened read-only, either is read as it is; damaged, it is
// refused before anything is written. Any file without the indexes on the
// appointments' and tasks' subjects gets them at its first writable open.

#include "data/ContactStore.h"
#include "data/vcard/VCardCodec.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "data/ListForm.h"
#include "device/SyncLedger.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"
#include "support/Tmpfs.h"
#include "support/VCardSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QUuid>

using namespace vcardtest;

namespace {

QString fixture(const char *name) { return QFINDTESTDATA(QStringLiteral("device/store/") + QLatin1String(name)); }

// Copies a fixture (the version-1 one unless named) to `path`, writable.
bool copyFixture(const QString &path, const char *name = "version-1.db")
{
    return QFile::copy(fixture(name), path)
           && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// What the file holds beside the contacts, as the sqlite3 tool shows it.
QStringList itemsAndIdentity(sqlite3 *db)
{
    return sqltest::rows(db, "SELECT * FROM appointments") + sqltest::rows(db, "SELECT * FROM tasks")
           + sqltest::rows(db, "SELECT store_id FROM telvane_store");
}

QList<ContactRecord> contactsOf(device::ContactsDatabase &db)
{
    QList<ContactRecord> records;
    for (int i = 0; i < db.count(); ++i)
        records.append(ContactRecord(db.oidAt(i), db.storedAt(i)));
    return records;
}

} // namespace

class StoreUpgradeTest : public QObject
{
    Q_OBJECT

public:
    explicit StoreUpgradeTest(bool canMount) : m_canMount(canMount) {}

private slots:
    void versionOne_isUpgradedKeepingEverything();
    void versionOne_readOnly_isReadAsItIs();
    void versionTwo_isUpgradedKeepingEverything();
    void versionTwo_readOnly_isReadAsItIs();
    void damagedVersionOne_isRefusedBeforeTheUpgrade();
    void subjectIndexes_madeByTheFirstWritableOpen_data();
    void subjectIndexes_madeByTheFirstWritableOpen();

private:
    bool m_canMount = false;
};

void StoreUpgradeTest::versionOne_isUpgradedKeepingEverything()
{
    TempDataRoot root;
    const QString path = root.root().databaseFile();
    QVERIFY(copyFixture(path));
    QStringList before;
    {
        const sqltest::Connection plain(path);
        QCOMPARE(plain.number("PRAGMA user_version"), 1LL);
        before = itemsAndIdentity(plain.get());
        QCOMPARE(before.size(), 3);
    }
    // The contacts as reading their cards gives them now; a card without a
    // UID gives none (the store gives it one).
    const vcard::ReadContacts cards = vcard::readContacts(readFile(fixture("version-1-cards.vcf")));
    QCOMPARE(cards.contacts.size(), size_t(6));

    QStringList uids;
    {
        device::Device device(root.root());
        QVERIFY(device.open());
        device::ContactsDatabase &db = *device.database();
        QCOMPARE(db.schemaVersion(), 3);
        const QList<ContactRecord> upgraded = contactsOf(db);
        QCOMPARE(upgraded.size(), 6);
        for (qsizetype i = 0; i < upgraded.size(); ++i) {
            ContactRecord record = upgraded.at(i);
            const ContactRecord &card = cards.contacts[size_t(i)];
            uids.append(record.text(PropId::Uid));
            if (card.text(PropId::Uid).isEmpty()) {
                QCOMPARE(QUuid::fromString(uids.last()).version(), QUuid::Random);
                record.remove(PropId::Uid);
            }
            QCOMPARE(describe(record), describe(card));
        }
        // The cards' own UIDs, in each of their forms; new ones where they had none.
        QCOMPARE(uids.at(0), QStringLiteral("urn:uuid:6f1c4a52-3b0e-4d7a-9c2e-1a2b3c4d5e6f"));
        QCOMPARE(uids.at(1), QStringLiteral("urn:uuid:0c9a7e64-55d1-4b8e-8a3f-9e8d7c6b5a40"));
        QCOMPARE(uids.at(2), QStringLiteral("grouped, with a comma"));
        QCOMPARE(uids.at(4), QStringLiteral("first-of-two"));
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), 6);
        // A UID in another form goes out as it came.
        const QByteArray bo = vcard::writeContacts(std::span(&upgraded.at(1), 1));
        QVERIFY2(bo.contains("\r\nUID;VALUE=uri:urn:uuid:0c9a7e64-55d1-4b8e-8a3f-9e8d7c6b5a40\r\n")
                     && !bo.contains("\r\nUID:"),
                 bo.constData());

        // Every contact stamped in the order of its id, the clock at their count.
        std::int64_t clock = 0;
        device::SyncLedger ledger(db);
        QVERIFY(ledger.clock(clock));
        QCOMPARE(clock, std::int64_t(6));
        for (int i = 0; i < db.count(); ++i) {
            std::int64_t stamp = 0;
            QVERIFY(ledger.stampOf(db.oidAt(i), stamp));
            QCOMPARE(stamp, std::int64_t(i + 1));
        }
    }
    {
        const sqltest::Connection plain(path);
        QCOMPARE(plain.number("PRAGMA user_version"), 3LL);
        QCOMPARE(itemsAndIdentity(plain.get()), before);
        QCOMPARE(sqltest::listFormFaults(plain.get()), QStringList());
    }
    // Upgraded once: the next open finds the same UIDs and stamps.
    device::Device device(root.root());
    device.checkIntegrityAfterOpen(true);
    QVERIFY(device.open());
    QStringList again;
    for (const ContactRecord &record : contactsOf(*device.database()))
        again.append(record.text(PropId::Uid));
    QCOMPARE(again, uids);
    std::int64_t clock = 0;
    QVERIFY(device::SyncLedger(*device.database()).clock(clock));
    QCOMPARE(clock, std::int64_t(6));
}

void StoreUpgradeTest::versionOne_readOnly_isReadAsItIs()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    Tmpfs mountPoint(1024);
    QVERIFY(mountPoint.isMounted());
    const QString path = mountPoint.root().databaseFile();
    QVERIFY(copyFixture(path));
    QVERIFY(QDir().mkpath(mountPoint.root().documentsDir()));
    QVERIFY(mountPoint.remountReadOnly());

    device::Device device(mountPoint.root());
    ContactStore store;
    const Status opened = store.open(device);
    QVERIFY2(opened, qPrintable(opened.message()));
    device::ContactsDatabase &db = *device.database();
    QVERIFY(db.isReadOnly());
    QCOMPARE(db.schemaVersion(), 1);
    QCOMPARE(store.recordCount(), 6);
    for (int i = 0; i < store.recordCount(); ++i) {
        QVERIFY(store.seekToPosition(i));
        QVERIFY(store.readCurrent());
        QVERIFY(!store.currentRecord().has(PropId::Uid));
    }
    // It has no sync state: no accounts, and a read of the rest says why.
    device::SyncLedger ledger(db);
    std::vector<device::SyncAccount> accounts;
    QVERIFY(ledger.accounts(accounts));
    QVERIFY(accounts.empty());
    std::int64_t clock = 0;
    const Status status = ledger.clock(clock);
    QVERIFY2(!status && status.message().contains(QLatin1String("older version")), qPrintable(status.message()));
    QCOMPARE(readFile(path), readFile(fixture("version-1.db")));
}

namespace {

// Everything a version-2 file holds, as the sqlite3 tool shows it.
QStringList versionTwoContent(sqlite3 *db)
{
    return itemsAndIdentity(db) + sqltest::rows(db, "SELECT oid, hex(props) FROM contacts")
           + sqltest::rows(db, "SELECT * FROM contact_changes") + sqltest::rows(db, "SELECT * FROM sync_clock")
           + sqltest::rows(db, "SELECT * FROM sync_accounts")
           + sqltest::rows(db, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
}

} // namespace

void StoreUpgradeTest::versionTwo_isUpgradedKeepingEverything()
{
    TempDataRoot root;
    const QString path = root.root().databaseFile();
    QVERIFY(copyFixture(path, "version-2.db"));
    QStringList before;
    {
        const sqltest::Connection plain(path);
        QCOMPARE(plain.number("PRAGMA user_version"), 2LL);
        before = versionTwoContent(plain.get());
        QCOMPARE(plain.number("SELECT count(*) FROM contacts"), 5LL);
    }
    QStringList whole;
    {
        device::Device device(root.root());
        QVERIFY(device.open());
        QCOMPARE(device.database()->schemaVersion(), 3);
        whole = sqltest::listOf(*device.database());
    }
    {
        const sqltest::Connection plain(path);
        QCOMPARE(plain.number("PRAGMA user_version"), 3LL);
        QCOMPARE(versionTwoContent(plain.get()), before);
        QCOMPARE(sqltest::listFormFaults(plain.get()), QStringList());
    }
    // The program's start reads the list forms alone and shows the same.
    device::Device device(root.root());
    device.checkIntegrityAfterOpen(true);
    device.readListFormsFirst(true);
    QVERIFY(device.open());
    QCOMPARE(sqltest::listOf(*device.database()), whole);
    QVERIFY(!device.database()->takeWholeRecords());
}

void StoreUpgradeTest::versionTwo_readOnly_isReadAsItIs()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    Tmpfs mountPoint(1024);
    QVERIFY(mountPoint.isMounted());
    const QString path = mountPoint.root().databaseFile();
    QVERIFY(copyFixture(path, "version-2.db"));
    QVERIFY(QDir().mkpath(mountPoint.root().documentsDir()));
    QVERIFY(mountPoint.remountReadOnly());

    // Asked for the list forms first, it has none: it is read whole.
    device::Device device(mountPoint.root());
    device.readListFormsFirst(true);
    QVERIFY(device.open());
    device::ContactsDatabase &db = *device.database();
    QVERIFY(db.isReadOnly());
    QCOMPARE(db.schemaVersion(), 2);
    QVERIFY(db.takeWholeRecords());
    QCOMPARE(db.count(), 5);
    QCOMPARE(readFile(path), readFile(fixture("version-2.db")));
}

// A version-1 file is checked whole before the upgrade writes to it, even
// when the open would leave the check for later: a damaged one is refused
// and left as it was.
void StoreUpgradeTest::damagedVersionOne_isRefusedBeforeTheUpgrade()
{
    TempDataRoot root;
    const QString path = root.root().databaseFile();
    QVERIFY(copyFixture(path));
    QVERIFY(root.damageBeyondTheContacts());
    const QByteArray damaged = readFile(path);

    device::Device device(root.root());
    device.checkIntegrityAfterOpen(true);
    const Status status = device.open();
    QCOMPARE(status.code(), Status::Code::Corrupt);
    QVERIFY(!device.isOpen());
    QCOMPARE(readFile(path), damaged);
    const sqltest::Connection plain(path);
    QCOMPARE(plain.number("PRAGMA user_version"), 1LL);
}

void StoreUpgradeTest::subjectIndexes_madeByTheFirstWritableOpen_data()
{
    QTest::addColumn<QString>("fixtureName"); // empty: a file of this version, its indexes dropped

    QTest::newRow("version 1") << QStringLiteral("version-1.db");
    QTest::newRow("version 2") << QStringLiteral("version-2.db");
    QTest::newRow("version 3 without them") << QString();
}

void StoreUpgradeTest::subjectIndexes_madeByTheFirstWritableOpen()
{
    QFETCH(QString, fixtureName);

    TempDataRoot root;
    const QString path = root.root().databaseFile();
    if (fixtureName.isEmpty()) {
        {
            device::Device device(root.root());
            QVERIFY(device.open());
        }
        const sqltest::Connection plain(path);
        QCOMPARE(plain.exec("DROP INDEX appointments_subject; DROP INDEX tasks_subject"), QString());
    } else {
        QVERIFY(copyFixture(path, qPrintable(fixtureName)));
    }
    const char *const indexes = "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'"
                                " AND name LIKE '%subject' ORDER BY name";
    QStringList before;
    {
        const sqltest::Connection plain(path);
        QCOMPARE(plain.rows(indexes), QStringList());
        before = itemsAndIdentity(plain.get());
    }
    {
        device::Device device(root.root());
        QVERIFY(device.open());
    }
    const sqltest::Connection plain(path);
    QCOMPARE(plain.rows(indexes), (QStringList{"appointments_subject|appointments", "tasks_subject|tasks"}));
    QCOMPARE(plain.number("PRAGMA user_version"), 3LL);
    QCOMPARE(itemsAndIdentity(plain.get()), before);
}

int main(int argc, char **argv)
{
    const bool canMount = enterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    StoreUpgradeTest test(canMount);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storeupgrade.moc"
