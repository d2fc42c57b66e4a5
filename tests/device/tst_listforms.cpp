// The contacts' list forms (contact_list): every write of the store keeps
// them in its own transaction; a start that reads them alone (ListFirst)
// lists what the file holds even after another program changed, added or
// deleted contacts behind their back, makes those rows again at its first
// write (only in memory on a read-only disk), and takes in the whole records
// later without moving a position or the revision.

#include "data/ContactRecord.h"
#include "data/ListForm.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "support/VCardSupport.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"
#include "support/Tmpfs.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

using vcardtest::readFile;

namespace {

// A contact with a name, a number, categories, a note and card extras.
QByteArray contact(const QString &last, const QString &first, const QString &city = QStringLiteral("Leeds"))
{
    // The list-form tests lean on two of these properties: HomeCity, which a list form must leave
    // out, and CardExtras, which recordAt gives back without.
    ContactRecord record;
    record.setText(PropId::LastName, last);
    record.setText(PropId::FirstName, first);
    // The number ends in the length of the last name: "Last3" has 5 characters and gives 555-015,
    // "Rewritten" has 9 and gives 555-019.
    record.setText(PropId::HomeTel, QStringLiteral("555-01") + QString::number(last.size()));
    record.setText(PropId::Categories, QStringLiteral("Work, Golf"));
    record.setText(PropId::HomeCity, city);
    // The explicit length of 15 is the 14 characters of the text and the zero byte after it;
    // without it the constructor would stop at that zero.
    record.setBlob(PropId::Note, QByteArray("Call after six\0", 15));
    record.setBlob(PropId::CardExtras, QByteArray(300, 'x'));
    return record.encoded();
}

std::vector<QByteArray> someContacts(int count)
{
    std::vector<QByteArray> records;
    // Last names repeat after seven contacts, while the first name stays unique. The tests
    // therefore tell contacts apart by first name: contact i is "First<i>" and, in a fresh store,
    // has oid i + 1.
    for (int i = 0; i < count; ++i)
        records.push_back(contact(QStringLiteral("Last%1").arg(i % 7), QStringLiteral("First%1").arg(i)));
    return records;
}

// The store opened as the program's window opens it.
Status openListFirst(const DataRoot &root, std::unique_ptr<device::ContactsDatabase> &out)
{
    return device::ContactsDatabase::open(root.databaseFile(), out, device::ContactsDatabase::IntegrityCheck::AfterOpen,
                                          device::ContactsDatabase::RecordLoad::ListFirst);
}

// A data root holding `count` contacts.
void seed(const TempDataRoot &root, int count)
{
    QVERIFY(QDir().mkpath(root.path()));
    std::unique_ptr<device::ContactsDatabase> db;
    // The store lives only as long as this function, so the caller finds the file closed and can
    // open it in the way its test needs.
    QVERIFY(device::ContactsDatabase::open(root.root().databaseFile(), db));
    QVERIFY(db->addMany(someContacts(count)));
}

} // namespace

// Most tests here seed a file, change it through a plain SQL connection that the store knows
// nothing of, then open or refresh the store and compare positions, counts and first names. A
// position follows oid order, so deleting a contact moves those behind it down by one, but only
// once the store has noticed.
class ListFormsTest : public QObject
{
    Q_OBJECT

public:
    explicit ListFormsTest(bool canMount) : m_canMount(canMount) {}

private slots:
    void listForm_readsAsTheRecord_data();
    void listForm_readsAsTheRecord();
    void everyWrite_keepsTheListForms();
    void foreignChanges_areListedAtTheStart_data();
    void foreignChanges_areListedAtTheStart();
    void readOnlyStore_listsForeignChangesLeavingTheFile();
    void wholeRecords_comeInWithoutMovingAnything();
    void changeBetweenTheReads_comesInWithTheNextRefresh();
    void unstampedContact_comesInWithTheNextRefresh();

private:
    // Set from main, because the mount namespace has to be entered before the test object exists.
    // Only the read-only test asks for it, and skips when it is false.
    bool m_canMount = false;
};

void ListFormsTest::listForm_readsAsTheRecord_data()
{
    QTest::addColumn<QByteArray>("stored");
    ContactRecord full(0, contact(QStringLiteral("Ünal"), QStringLiteral("Ана")));
    full.setText(PropId::ViewPreference, QString::fromUtf16(u"\x0002\x0001\x0001\x0001\x0001\x0001\x0002"));
    full.setText(PropId::Email3, QStringLiteral("a@example.org"));
    QTest::newRow("every kind of text") << full.encoded();
    // A second last name, and a blob under a listed ident: the first of
    // each ident counts.
    ContactRecord odd;
    odd.setBlob(PropId::Company, QByteArray("not a text"));
    ContactRecord extra;
    extra.setText(PropId::LastName, QStringLiteral("Second"));
    extra.setText(PropId::Company, QStringLiteral("Late Ltd"));
    // mid(1) drops the first byte of the second and third encodings, so the joined stream keeps a
    // single leading byte. The order matters: the Company blob comes before the Company text, and
    // "Ünal" before "Second".
    QTest::newRow("repeated and odd properties") << (odd.encoded() + full.encoded().mid(1) + extra.encoded().mid(1));
    // Damage after the first name: what follows is lost to every reader.
    QByteArray damaged = ContactRecord(0, contact(QStringLiteral("Cut"), QStringLiteral("Short"))).encoded();
    // Text is stored as UTF-16, low byte first, so "Short" takes 10 bytes; the cut falls right
    // behind its last character, and the bytes appended next are what a reader runs into there.
    damaged.truncate(damaged.indexOf(QByteArray("S\0h\0o\0r\0t\0", 10)) + 10);
    damaged.append("\x11\x3A\x01\xFF\xFF\x00\x00", 7);
    QTest::newRow("damaged") << damaged;
    QTest::newRow("empty") << QByteArray();
}

void ListFormsTest::listForm_readsAsTheRecord()
{
    QFETCH(QByteArray, stored);
    RecordView::Encoding encoding;
    // compactForm also fills in `encoding`, which the second view in the loop below needs to read
    // `compact`.
    const QByteArray compact = RecordView::compactForm(stored, encoding);
    for (const RecordView &record : {RecordView(stored), RecordView(compact, encoding)}) {
        const QByteArray form = listFormOf(record);
        // The same contact must give the same bytes whether its list form is made from the stored
        // or the compact encoding.
        QCOMPARE(form, listFormOf(RecordView(stored)));
        for (const std::uint16_t ident : listFormIdents()) {
            QCOMPARE(RecordView(form).text(ident), record.text(ident));
            // Presence is compared apart from the text, so an ident found on one side only fails
            // even where both texts compare equal.
            QCOMPARE(RecordView(form).find(ident).has_value(), record.find(ident).has_value());
        }
        QVERIFY(!RecordView(form).find(PropId::HomeCity));
    }
}

void ListFormsTest::everyWrite_keepsTheListForms()
{
    TempDataRoot root;
    seed(root, 3);
    std::unique_ptr<device::ContactsDatabase> db;
    QVERIFY(device::ContactsDatabase::open(root.root().databaseFile(), db));
    // A second connection sees only what the store has committed, so a list form still waiting in
    // an open transaction would count as missing.
    const sqltest::Connection plain(root.root().databaseFile());
    QCOMPARE(sqltest::listFormFaults(plain.get()), QStringList());
    ObjectId added = 0;
    QVERIFY(db->add(contact(QStringLiteral("Added"), QStringLiteral("One")), added));
    QVERIFY(db->rewrite(db->oidAt(0), contact(QStringLiteral("Rewritten"), QStringLiteral("Whole"))));
    QVERIFY(db->rewriteWith(db->oidAt(1), [](QByteArray &encoded) {
        ContactRecord record(0, encoded);
        record.setText(PropId::Company, QStringLiteral("Changed Ltd"));
        encoded = record.encoded();
        return Status::ok();
    }));
    QVERIFY(db->remove(db->oidAt(2)));
    QCOMPARE(sqltest::listFormFaults(plain.get()), QStringList());
    // Three seeded, one added, one removed: 3 + 1 - 1 = 3. The rewrites change rows without adding
    // any.
    QCOMPARE(plain.number("SELECT count(*) FROM contact_list"), 3LL);
    // A write that fails leaves the list forms as they were.
    const QStringList before = plain.rows("SELECT oid, hex(props) FROM contact_list");
    // The rewrite's own result is dropped on purpose: the error returned after it is what has to
    // make the transaction fail and take the rewrite back.
    QVERIFY(!db->transaction([&] {
        static_cast<void>(db->rewrite(added, contact(QStringLiteral("Undone"), QStringLiteral("Change"))));
        return Status::ioError(QStringLiteral("stop"));
    }));
    QCOMPARE(plain.rows("SELECT oid, hex(props) FROM contact_list"), before);
}

void ListFormsTest::foreignChanges_areListedAtTheStart_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::newRow("changed") << QByteArray("UPDATE contacts SET props = (SELECT props FROM contacts WHERE oid = 1)"
                                           " WHERE oid = 4");
    // No oid is given, so SQLite picks the next one and the new contact lists behind the seeded
    // ones.
    QTest::newRow("added") << QByteArray("INSERT INTO contacts(props) SELECT props FROM contacts WHERE oid = 2");
    QTest::newRow("deleted") << QByteArray("DELETE FROM contacts WHERE oid = 3");
    QTest::newRow("list form gone") << QByteArray("DELETE FROM contact_list WHERE oid = 5");
    // Without a WHERE clause every one of the 600 contacts is touched, where the other rows touch
    // a single one.
    QTest::newRow("all changed") << QByteArray("UPDATE contacts SET props = props || x''");
}

void ListFormsTest::foreignChanges_areListedAtTheStart()
{
    QFETCH(QByteArray, sql);
    TempDataRoot root;
    // More contacts than the few stale rows a start reads whole.
    seed(root, 600);
    {
        const sqltest::Connection plain(root.root().databaseFile());
        QCOMPARE(plain.exec(sql.constData()), QString());
    }
    QStringList whole;
    {
        // The changed file read whole is the yardstick for the ListFirst start, so no row of the
        // table needs an expected list of its own.
        std::unique_ptr<device::ContactsDatabase> db;
        QVERIFY(device::ContactsDatabase::open(root.root().databaseFile(), db));
        whole = sqltest::listOf(*db);
    }
    std::unique_ptr<device::ContactsDatabase> db;
    QVERIFY(openListFirst(root.root(), db));
    QCOMPARE(sqltest::listOf(*db), whole);
    // The first write makes the stale rows again, in its own transaction.
    ObjectId oid = 0;
    QVERIFY(db->add(contact(QStringLiteral("New"), QStringLiteral("Contact")), oid));
    const sqltest::Connection plain(root.root().databaseFile());
    QCOMPARE(sqltest::listFormFaults(plain.get()), QStringList());
}

void ListFormsTest::readOnlyStore_listsForeignChangesLeavingTheFile()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    Tmpfs mountPoint(4096);
    QVERIFY(mountPoint.isMounted());
    const QString path = mountPoint.root().databaseFile();
    {
        std::unique_ptr<device::ContactsDatabase> db;
        QVERIFY(device::ContactsDatabase::open(path, db));
        QVERIFY(db->addMany(someContacts(5)));
    }
    {
        const sqltest::Connection plain(path);
        // Leaving WAL mode puts everything into the one database file; a WAL database needs side
        // files that could not be made on a read-only disk. The change needs the file to itself,
        // hence the store closed above.
        QCOMPARE(plain.exec("UPDATE contacts SET props = (SELECT props FROM contacts WHERE oid = 1) WHERE oid = 2;"
                            "DELETE FROM contacts WHERE oid = 3; PRAGMA journal_mode=DELETE"),
                 QString());
    }
    // Linux refuses a read-only remount while a file there is open for writing, so both blocks
    // above end their connections first.
    QVERIFY(mountPoint.remountReadOnly());
    const QByteArray before = readFile(path);
    std::unique_ptr<device::ContactsDatabase> db;
    QVERIFY(openListFirst(mountPoint.root(), db));
    QVERIFY(db->isReadOnly());
    // Oids 1, 2, 4 and 5 are left. Position 1 is oid 2, now a copy of "First0", and position 2 is
    // oid 4, "First3".
    QCOMPARE(db->count(), 4);
    QCOMPARE(db->listRecordAt(1).text(PropId::FirstName), QStringLiteral("First0"));
    QCOMPARE(db->listRecordAt(2).text(PropId::FirstName), QStringLiteral("First3"));
    db->awaitWholeRecords();
    // HomeCity is not in a list form, so this value can only come from the whole record.
    QCOMPARE(db->recordAt(1).text(PropId::HomeCity), QStringLiteral("Leeds"));
    // Closed before the comparison, so that anything written on closing would show as well.
    db.reset();
    QCOMPARE(readFile(path), before);
}

void ListFormsTest::wholeRecords_comeInWithoutMovingAnything()
{
    TempDataRoot root;
    seed(root, 50);
    std::vector<QByteArray> stored;
    {
        std::unique_ptr<device::ContactsDatabase> db;
        QVERIFY(device::ContactsDatabase::open(root.root().databaseFile(), db));
        for (int i = 0; i < db->count(); ++i)
            stored.push_back(db->storedAt(i));
    }
    std::unique_ptr<device::ContactsDatabase> db;
    QVERIFY(openListFirst(root.root(), db));
    const std::uint64_t revision = db->revision();
    const QStringList list = sqltest::listOf(*db);
    // Nothing has asked for the whole records yet, so there are none to take.
    QVERIFY(!db->takeWholeRecords());
    // A whole record is at hand before the whole records are: from the file.
    QCOMPARE(db->storedAt(7), stored[7]);
    db->readWholeRecords();
    // The reading goes on in the background, so the call is repeated until it reports that the
    // records were taken in.
    QTRY_VERIFY(db->takeWholeRecords());
    QCOMPARE(db->revision(), revision);
    QCOMPARE(sqltest::listOf(*db), list);
    for (int i = 0; i < db->count(); ++i) {
        ContactRecord expected(0, stored[size_t(i)]);
        // recordAt leaves the card extras out, while storedAt still gives the full stored bytes,
        // extras included.
        expected.remove(PropId::CardExtras);
        QCOMPARE(db->recordAt(i).storedForm(), expected.encoded());
        QCOMPARE(db->storedAt(i), stored[size_t(i)]);
    }
}

void ListFormsTest::changeBetweenTheReads_comesInWithTheNextRefresh()
{
    TempDataRoot root;
    seed(root, 6);
    std::unique_ptr<device::ContactsDatabase> db;
    QVERIFY(openListFirst(root.root(), db));
    const std::uint64_t revision = db->revision();
    {
        const sqltest::Connection plain(root.root().databaseFile());
        QCOMPARE(plain.exec("UPDATE contacts SET props = (SELECT props FROM contacts WHERE oid = 1) WHERE oid = 2;"
                            "DELETE FROM contacts WHERE oid = 3"),
                 QString());
    }
    // recordAt waits for the whole records: the positions stay those listed.
    QCOMPARE(db->recordAt(5).text(PropId::FirstName), QStringLiteral("First5"));
    // Contact 3 is already gone from the file, yet it keeps its place until the refresh; otherwise
    // "First5" would have moved from position 5 to 4.
    QCOMPARE(db->count(), 6);
    QCOMPARE(db->revision(), revision);
    // The content, unlike the positions, is already the new one: oid 2 was overwritten with
    // contact 1 before its whole record was read.
    QCOMPARE(db->recordAt(1).text(PropId::FirstName), QStringLiteral("First0"));
    QVERIFY(db->refresh());
    QVERIFY(db->revision() > revision);
    QCOMPARE(db->count(), 5);
    QCOMPARE(db->listRecordAt(1).text(PropId::FirstName), QStringLiteral("First0"));
    // With oid 3 gone, oid 4 moves up from position 3 to 2.
    QCOMPARE(db->recordAt(2).text(PropId::FirstName), QStringLiteral("First3"));
}

void ListFormsTest::unstampedContact_comesInWithTheNextRefresh()
{
    TempDataRoot root;
    seed(root, 6);
    {
        // Added while the triggers were dropped: no stamp, no list form.
        const sqltest::Connection plain(root.root().databaseFile());
        QCOMPARE(plain.exec("DROP TRIGGER contacts_inserted;"
                            "INSERT INTO contacts(props) SELECT props FROM contacts WHERE oid = 2"),
                 QString());
    }
    std::unique_ptr<device::ContactsDatabase> db;
    QVERIFY(openListFirst(root.root(), db));
    // The file holds seven contacts, but the start lists only the six that have a stamp.
    QCOMPARE(db->count(), 6);
    db->awaitWholeRecords();
    QVERIFY(db->refresh());
    QCOMPARE(db->count(), 7);
    // The new contact is a copy of oid 2, hence "First1", and takes the last position.
    QCOMPARE(db->listRecordAt(6).text(PropId::FirstName), QStringLiteral("First1"));
}

int main(int argc, char **argv)
{
    // Comes before QCoreApplication: a mount namespace belongs to the thread that enters it, and
    // only threads started afterwards inherit it.
    const bool canMount = enterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    // The test takes a constructor argument, which Qt's ready-made main macros cannot pass, so
    // main is written out.
    ListFormsTest test(canMount);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listforms.moc"
