// The personal-information access: logon, default folders, contact items in
// store order with their categories and note text, appointments and tasks
// (those whose subjects begin with given texts among them).

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "data/PimAccess.h"
#include "device/Device.h"
#include "device/InfraredFolder.h"
#include "support/ContactBuilder.h"
#include "support/FileSupport.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// A logged-on service over a fresh data root, with the store beside it.
struct Fixture
{
    // The members are built in this order and destroyed in reverse: the device takes its folder
    // from the root, so the root must come first, and the store and the service are gone before
    // the device and its folder are.
    TempDataRoot root;
    device::Device device{root.root()};
    ContactStore store;
    PimAccess pim;

    // The store and the service share one device, so what a test does through one can be checked
    // through the other. A store that fails to open skips the logon; tests check the result before
    // they use either.
    bool start() { return store.open(device) && pim.logon(device); }
};

// Leaves the last two calendar fields at zero, so that a date read back can be compared exactly.
OleDate at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return OleDate::fromCalendar({year, month, day, hour, minute, 0, 0});
}

// The count a counting call gives, or -1 when the call fails.
int counted(Status (PimAccess::*count)(int &), PimAccess &pim)
{
    // The member pointer lets one helper serve both appointments and tasks. Since no count is
    // negative, a failed call can't pass for an empty table in a comparison with 0.
    int n = -1;
    return (pim.*count)(n) ? n : -1;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot it is named after. Each test builds its own data root, so none depends on what
// another left behind.
class PimAccessTest : public QObject
{
    Q_OBJECT

private slots:
    void logon_failsExactlyWhenTheStoreCannotOpen_data();
    void logon_failsExactlyWhenTheStoreCannotOpen();
    void defaultFolder_data();
    void defaultFolder();
    void contactItems_followStoreOrder();
    void itemFromOid_and_saveContact_changeCategories();
    void appointments_roundTripEveryField();
    void tasks_roundTripEveryField();
    void beginningWith_takesEachItemAPrefixBeginsOnce_data();
    void beginningWith_takesEachItemAPrefixBeginsOnce();
    void addContacts_storesEveryRecordAfterTheStoredOnes();
    void infrared_sendsTheQueueAndReceivesTheInbox();
};

void PimAccessTest::logon_failsExactlyWhenTheStoreCannotOpen_data()
{
    QTest::addColumn<QByteArray>("fileContent"); // null: no file at all
    QTest::addColumn<bool>("loggedOn");

    QTest::newRow("no file yet") << QByteArray() << true;
    // QByteArray("") is empty but not null, so a file of zero bytes is really written. SQLite
    // takes such a file as a new database, hence the logon succeeds.
    QTest::newRow("empty file") << QByteArray("") << true;
    QTest::newRow("text file") << QByteArray("not a database\n") << false;
    // The length 16 is given because the header ends in a zero byte, which a plain C string would
    // drop: 15 characters and the zero. With the 2048 bytes after it the file passes for a
    // database by its first bytes only.
    QTest::newRow("database header, then garbage") << (QByteArray("SQLite format 3\0", 16) + QByteArray(2048, '\x5a'))
                                                   << false;
}

void PimAccessTest::logon_failsExactlyWhenTheStoreCannotOpen()
{
    QFETCH(QByteArray, fileContent);
    QFETCH(bool, loggedOn);

    TempDataRoot root;
    // The test is for null, not for empty; with isEmpty() the "empty file" row would write nothing
    // and merely repeat "no file yet".
    if (!fileContent.isNull())
        root.writeFile(QStringLiteral("Telvane.db"), fileContent);
    device::Device device(root.root());
    PimAccess pim;
    const Status status = pim.logon(device);
    QCOMPARE(status.isOk(), loggedOn);
    QCOMPARE(pim.isLoggedOn(), loggedOn);
    if (!loggedOn) {
        QVERIFY(!status.message().isEmpty());
        // Nothing behind a failed logon is usable, and saying so is not a crash.
        QVERIFY(!pim.getDefaultFolder(10));
        // The contact count is a plain number without a status, so a service that is not logged on
        // reports 0 here, where the other calls report a failure.
        QCOMPARE(pim.contactCount(), 0);
        ContactItem item;
        QVERIFY(!pim.contactItem(1, item));
        AppointmentItem appointment;
        QVERIFY(!pim.saveAppointment(appointment));
    }
}

void PimAccessTest::defaultFolder_data()
{
    QTest::addColumn<int>("folder");
    QTest::addColumn<bool>("found");

    QTest::newRow("calendar") << 9 << true;
    QTest::newRow("contacts") << 10 << true;
    QTest::newRow("tasks") << 13 << true;
    QTest::newRow("infrared") << 102 << true;
    // These are the neighbours of the accepted numbers, zero and a negative, and 65546, whose low
    // 16 bits are 10: a folder number cut down to 16 bits would wrongly be taken for the contacts.
    for (const int other : {0, -1, 8, 11, 12, 14, 101, 103, 65536 + 10})
        QTest::addRow("%d", other) << other << false;
}

void PimAccessTest::defaultFolder()
{
    QFETCH(int, folder);
    QFETCH(bool, found);

    // Without a logon even the four valid folder numbers are refused, so this check holds for
    // every row.
    PimAccess notLoggedOn;
    QVERIFY(!notLoggedOn.getDefaultFolder(folder));

    Fixture f;
    QVERIFY(f.start());
    const Status status = f.pim.getDefaultFolder(folder);
    QCOMPARE(status.isOk(), found);
    if (!found)
        QVERIFY(!status.message().isEmpty());
}

void PimAccessTest::contactItems_followStoreOrder()
{
    Fixture f;
    QVERIFY(f.start());
    // The names are added out of alphabetical order (Zed, Ørsted, Adams), so a service that sorted
    // by name would fail the comparisons below.
    ContactBuilder().last(QStringLiteral("Zed")).categories(QStringLiteral("Golf, Family")).addTo(f.store);
    const ObjectId middle = ContactBuilder().last(QStringLiteral("Middle")).addTo(f.store);
    // The length keeps what follows the zero byte in the note: 17 ASCII bytes, 3 for the smiley,
    // the zero, 3 control bytes and "ink" make 27. Only the 20 bytes before the zero are expected
    // as the body. The trailing comma in the categories must come back as it was stored.
    ContactBuilder()
        .last(QStringLiteral("Ørsted"))
        .categories(QStringLiteral("Business,"))
        .note(QByteArray("Ring before noon ☺\0\x01\x02\x03ink", 27))
        .addTo(f.store);
    // Removing a contact between two others leaves a gap in the object ids but none in the
    // positions: Ørsted moves up from position 2 to 1, and Adams then takes 2.
    QVERIFY(f.store.remove(middle));
    // A note without a zero byte is body text to its end.
    ContactBuilder().last(QStringLiteral("Adams")).note(QByteArray("no drawing part")).addTo(f.store);

    QCOMPARE(f.pim.contactCount(), f.store.recordCount());
    QCOMPARE(f.pim.contactCount(), 3);
    const QStringList categories{QStringLiteral("Golf, Family"), QStringLiteral("Business,"), QString()};
    const QStringList bodies{QString(), QStringLiteral("Ring before noon ☺"), QStringLiteral("no drawing part")};
    // The service counts items from 1 and the store counts positions from 0, so item 3 is the
    // record at position 2. Comparing the object ids shows that both walk the contacts in the same
    // order.
    for (int index = 1; index <= 3; ++index) {
        ContactItem item;
        QVERIFY(f.pim.contactItem(index, item));
        // Seeking only selects the position; the record is then read before currentRecord() is
        // used.
        QVERIFY(f.store.seekToPosition(index - 1));
        QVERIFY(f.store.readCurrent());
        QCOMPARE(item.oid, f.store.currentRecord().oid());
        QCOMPARE(item.categories, categories[index - 1]);
        QCOMPARE(item.body, bodies[index - 1]);
    }
    ContactItem item;
    // With three contacts, 0 and 4 are the nearest numbers outside the range, and both are
    // reported as not found rather than clamped to an existing item.
    QCOMPARE(f.pim.contactItem(0, item).code(), Status::Code::NotFound);
    QCOMPARE(f.pim.contactItem(4, item).code(), Status::Code::NotFound);
}

void PimAccessTest::itemFromOid_and_saveContact_changeCategories()
{
    Fixture f;
    QVERIFY(f.start());
    // This contact goes in first so that Smith is not at the start: Smith is item 2 for the
    // service and position 1 for the store, which would expose a mix-up of the two ways of
    // counting.
    ContactBuilder().last(QStringLiteral("First")).addTo(f.store);
    const ObjectId oid = ContactBuilder()
                             .last(QStringLiteral("Smith"))
                             .first(QStringLiteral("Ann"))
                             .categories(QStringLiteral("Personal"))
                             .addTo(f.store);

    ContactItem item;
    QVERIFY(f.pim.getItemFromOid(oid, item));
    QCOMPARE(item.oid, oid);
    QCOMPARE(item.categories, QStringLiteral("Personal"));

    item.categories = QStringLiteral("Business, Holiday Cards");
    QVERIFY(f.pim.saveContact(item));
    // The saved contact is read into a separate item, by index instead of by id, so the new
    // categories must have come from the store and not from the item that was edited.
    ContactItem again;
    QVERIFY(f.pim.contactItem(2, again));
    QCOMPARE(again.categories, QStringLiteral("Business, Holiday Cards"));
    // The contact's own values are untouched, and it keeps its place.
    QCOMPARE(f.store.positionOf(oid), 1);
    QVERIFY(f.store.seekToPosition(1));
    QVERIFY(f.store.readCurrent());
    QCOMPARE(f.store.currentRecord().text(PropId::LastName), QStringLiteral("Smith"));
    QCOMPARE(f.store.currentRecord().text(PropId::FirstName), QStringLiteral("Ann"));
    QCOMPARE(f.store.currentRecord().text(device::CategoriesPropertyIdent), QStringLiteral("Business, Holiday Cards"));

    // Emptying the categories stores the empty text.
    item.categories.clear();
    QVERIFY(f.pim.saveContact(item));
    QVERIFY(f.pim.getItemFromOid(oid, again));
    // QString compares null and empty as equal, so this asks only that no category text is left.
    QCOMPARE(again.categories, QString());

    QVERIFY(f.store.remove(oid));
    // The item still carries the id of the removed contact. Saving it must fail and not bring the
    // contact back.
    QCOMPARE(f.pim.getItemFromOid(oid, again).code(), Status::Code::NotFound);
    QCOMPARE(f.pim.saveContact(item).code(), Status::Code::NotFound);
}

void PimAccessTest::appointments_roundTripEveryField()
{
    Fixture f;
    QVERIFY(f.start());
    QCOMPARE(counted(&PimAccess::appointmentCount, f.pim), 0);

    QList<AppointmentItem> saved;
    for (int i = 0; i < 3; ++i) {
        // A new item has id 0 until it is saved; saveAppointment() then writes the id it was given
        // into the caller's item. That id is what makes a later save of the same item a change and
        // not another appointment.
        AppointmentItem item = f.pim.addAppointment();
        QCOMPARE(item.id, std::int64_t(0));
        item.subject = QStringLiteral("Smith, Ann: lunch %1 ☺").arg(i);
        item.location = QStringLiteral("Café Müller, table %1").arg(i);
        // The starts run 12:30, 13:30, 14:30 and the ends 13:45, 14:45, 15:45, all on a leap day,
        // so swapped items, swapped fields or a lost day would show.
        item.start = at(2024, 2, 29, 12 + i, 30);
        item.end = at(2024, 2, 29, 13 + i, 45);
        item.body = QStringLiteral("Line one\nLine two %1").arg(i);
        QVERIFY(f.pim.saveAppointment(item));
        QVERIFY(item.id != 0);
        saved << item;
    }
    QCOMPARE(counted(&PimAccess::appointmentCount, f.pim), 3);

    // A QVERIFY or QCOMPARE that fails in here returns from the lambda only. Qt Test has recorded
    // the failure by then, but the calling test goes on to its next line.
    auto check = [&](int index, const AppointmentItem &expected) {
        AppointmentItem got;
        QVERIFY(f.pim.appointment(index, got));
        QCOMPARE(got.id, expected.id);
        QCOMPARE(got.subject, expected.subject);
        QCOMPARE(got.location, expected.location);
        QCOMPARE(got.start, expected.start);
        QCOMPARE(got.end, expected.end);
        QCOMPARE(got.body, expected.body);
    };
    for (int i = 0; i < 3; ++i)
        check(i + 1, saved[i]);

    // Modify the second (Item, Display, Save): it keeps its place.
    AppointmentItem second;
    QVERIFY(f.pim.appointment(2, second));
    second.subject = QStringLiteral("Moved");
    second.start = OleDate::noDate();
    // OLE dates count days from 30 December 1899, and before that day the time still counts as a
    // positive fraction: this moment is -1.25, not -0.75. Plain arithmetic on the number would
    // give 18:00 instead of 6:00.
    second.end = at(1899, 12, 29, 6, 0); // before the epoch
    second.body.clear();
    QVERIFY(f.pim.saveAppointment(second));
    // The item came with its id, so the save replaced the stored appointment and the count stays
    // at 3.
    QCOMPARE(counted(&PimAccess::appointmentCount, f.pim), 3);
    check(2, second);

    // Removal goes by index, and the later items move up: the changed second appointment becomes
    // item 1 and the third becomes item 2.
    QVERIFY(f.pim.removeAppointment(1));
    QCOMPARE(counted(&PimAccess::appointmentCount, f.pim), 2);
    check(1, second);
    check(2, saved[2]);

    AppointmentItem none;
    QCOMPARE(f.pim.appointment(0, none).code(), Status::Code::NotFound);
    QCOMPARE(f.pim.appointment(3, none).code(), Status::Code::NotFound);
    QCOMPARE(f.pim.removeAppointment(3).code(), Status::Code::NotFound);
    // The refused removal of item 3 must not have taken the last appointment instead.
    QCOMPARE(counted(&PimAccess::appointmentCount, f.pim), 2);
}

void PimAccessTest::tasks_roundTripEveryField()
{
    Fixture f;
    QVERIFY(f.start());
    QCOMPARE(counted(&PimAccess::taskCount, f.pim), 0);

    QList<TaskItem> saved;
    for (int i = 0; i < 3; ++i) {
        TaskItem item = f.pim.addTask();
        item.subject = QStringLiteral("Smith, Ann: call back %1").arg(i);
        // The start dates run backwards, 31, 30 and 29 December, while the tasks are expected in
        // the order they were saved; sorting by date would fail the checks below.
        item.startDate = at(2023, 12, 31 - i);
        // The third task has no due date and only the second is complete, so both a missing and a
        // real value pass through each of the two optional dates.
        item.dueDate = i == 2 ? OleDate::noDate() : at(2024, 1, 15 + i);
        item.complete = i == 1;
        item.dateCompleted = i == 1 ? at(2024, 1, 10, 9, 15) : OleDate::noDate();
        item.importance = i; // low, normal, high
        item.body = QStringLiteral("Notes für Aufgabe %1").arg(i);
        QVERIFY(f.pim.saveTask(item));
        QVERIFY(item.id != 0);
        saved << item;
    }
    QCOMPARE(counted(&PimAccess::taskCount, f.pim), 3);

    auto check = [&](int index, const TaskItem &expected) {
        TaskItem got;
        QVERIFY(f.pim.task(index, got));
        QCOMPARE(got.id, expected.id);
        QCOMPARE(got.subject, expected.subject);
        QCOMPARE(got.startDate, expected.startDate);
        QCOMPARE(got.dueDate, expected.dueDate);
        QCOMPARE(got.complete, expected.complete);
        QCOMPARE(got.dateCompleted, expected.dateCompleted);
        QCOMPARE(got.importance, expected.importance);
        QCOMPARE(got.body, expected.body);
    };
    for (int i = 0; i < 3; ++i)
        check(i + 1, saved[i]);

    TaskItem third;
    QVERIFY(f.pim.task(3, third));
    third.complete = true;
    third.dateCompleted = at(2024, 3, 1, 17, 0);
    third.importance = 0;
    QVERIFY(f.pim.saveTask(third));
    check(3, third);

    // Taking out the middle task leaves the first at 1 and moves the third, with its changes, from
    // 3 to 2.
    QVERIFY(f.pim.removeTask(2));
    QCOMPARE(counted(&PimAccess::taskCount, f.pim), 2);
    check(1, saved[0]);
    check(2, third);
    QCOMPARE(f.pim.removeTask(0).code(), Status::Code::NotFound);
    QCOMPARE(counted(&PimAccess::taskCount, f.pim), 2);
}

void PimAccessTest::beginningWith_takesEachItemAPrefixBeginsOnce_data()
{
    QTest::addColumn<QStringList>("prefixes");
    QTest::addColumn<QStringList>("subjects");
    QTest::addColumn<QStringList>("blobs"); // subjects another program stores as blobs, after those
    QTest::addColumn<bool>("utf16");        // a file SQLite keeps in UTF-16
    QTest::addColumn<QStringList>("found");

    // No prefixes means no items, not even the one whose subject is empty. The next row differs:
    // an empty prefix begins every subject.
    QTest::newRow("none") << QStringList{} << QStringList{"Smith", ""} << QStringList{"Smith"} << false
                          << QStringList{};
    QTest::newRow("the empty prefix: every item") << QStringList{""} << QStringList{"a", "", "Smith"}
                                                  << QStringList{"Smith", ""} << false
                                                  << QStringList{"a", "", "Smith", "Smith", ""};
    // "Smith, John" begins with all three prefixes and still comes once per stored item: once as
    // text and once as a blob. "Smit" is shorter than any prefix, and "smith" differs in case.
    QTest::newRow("prefixes within others") << QStringList{"Smith", "Smith, John", "Smith"}
                                            << QStringList{"Smith, John", "Smithers", "Smit", "smith"}
                                            << QStringList{"Smith, John", "Smit"} << false
                                            << QStringList{"Smith, John", "Smithers", "Smith, John"};
    // A range ends where the last byte is one higher, past what UTF-8 allows there.
    QTest::newRow("ranges ending in bytes no text has")
        << QStringList{QStringLiteral("Moÿ"), QStringLiteral("\u07FF")}
        << QStringList{QStringLiteral("Moÿ, Anna"), QStringLiteral("Mo\u0100"), QStringLiteral("\u07FF x"),
                       QStringLiteral("\u0800")}
        << QStringList{} << false << QStringList{QStringLiteral("Moÿ, Anna"), QStringLiteral("\u07FF x")};
    // "Gonçalvet" and U+2000C lie just past the ranges of their prefixes, since t follows s and
    // 2000C follows 2000B. U+2000B also takes two UTF-16 units, so a comparison by single units or
    // in the wrong encoding would show.
    QTest::newRow("a file in UTF-16")
        << QStringList{QStringLiteral("Gonçalves"), QStringLiteral("\U0002000B"), QStringLiteral("Moÿ")}
        << QStringList{QStringLiteral("Gonçalves, José"), QStringLiteral("Gonçalvet"), QStringLiteral("\U0002000B Li"),
                       QStringLiteral("\U0002000C"), QStringLiteral("gonçalves"), QStringLiteral("Moÿ, Anna")}
        << QStringList{} << true
        << QStringList{QStringLiteral("Gonçalves, José"), QStringLiteral("\U0002000B Li"), QStringLiteral("Moÿ, Anna")};
}

void PimAccessTest::beginningWith_takesEachItemAPrefixBeginsOnce()
{
    QFETCH(QStringList, prefixes);
    QFETCH(QStringList, subjects);
    QFETCH(QStringList, blobs);
    QFETCH(bool, utf16);
    QFETCH(QStringList, found);

    TempDataRoot root;
    const QString path = root.root().databaseFile();
    if (utf16) {
        // An empty database of that encoding, which the open takes as new.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, "PRAGMA encoding = 'UTF-16le'; CREATE TABLE t(a); DROP TABLE t;", nullptr,
                                    nullptr, nullptr);
        // The connection is closed before the result is checked, because a failing QCOMPARE
        // returns at once and would leave it open.
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_OK);
    }
    device::Device device(root.root());
    PimAccess pim;
    QVERIFY(pim.logon(device));
    for (const QString &subject : subjects) {
        // Every subject is saved as an appointment and as a task, so one expected list serves both
        // searches.
        AppointmentItem appointment;
        appointment.subject = subject;
        QVERIFY(pim.saveAppointment(appointment));
        TaskItem task;
        task.subject = subject;
        QVERIFY(pim.saveTask(task));
    }
    {
        // This second connection writes while the service stays logged on, so the searches must
        // find rows they did not save themselves. The block closes it before they run.
        const sqltest::Connection plain(path);
        if (utf16)
            QCOMPARE(plain.rows("PRAGMA encoding"), QStringList{"UTF-16le"});
        for (const QString &blob : blobs) {
            // A hex literal is stored as a blob even in a text column, and it needs no quoting.
            // "Smit" becomes X'536d6974'.
            const QByteArray value = "X'" + blob.toUtf8().toHex() + "'";
            QCOMPARE(plain.exec(("INSERT INTO appointments(subject, start, finish) VALUES (" + value + ", 0, 0);"
                                 "INSERT INTO tasks(subject, start_date, due_date, date_completed) VALUES ("
                                 + value + ", 0, 0, 0)").constData()),
                     QString());
        }
    }
    // The subjects are kept in the order found, repeats included, so the comparison also catches a
    // wrong order or an item returned twice.
    const auto subjectsOf = [](const auto &items) {
        QStringList texts;
        for (const auto &item : items)
            texts << item.subject;
        return texts;
    };
    std::vector<AppointmentItem> appointments;
    QVERIFY(pim.appointmentsBeginningWith(prefixes, appointments));
    QCOMPARE(subjectsOf(appointments), found);
    std::vector<TaskItem> tasks;
    QVERIFY(pim.tasksBeginningWith(prefixes, tasks));
    QCOMPARE(subjectsOf(tasks), found);
}

void PimAccessTest::addContacts_storesEveryRecordAfterTheStoredOnes()
{
    Fixture f;
    QVERIFY(f.start());
    ContactBuilder().last("Stored").addTo(f.store);
    // record() only builds the contacts; addContacts() stores them. "Stored" is at position 0, so
    // Adams takes 1 and Brown 2.
    QVERIFY(f.pim.addContacts({ContactBuilder().last("Adams").record(), ContactBuilder().last("Brown").record()}));
    QCOMPARE(f.pim.contactCount(), 3);
    QVERIFY(f.store.seekToPosition(2));
    QVERIFY(f.store.readCurrent());
    QCOMPARE(f.store.currentRecord().text(PropId::LastName), QStringLiteral("Brown"));
    PimAccess loggedOff;
    QVERIFY(!loggedOff.addContacts({ContactBuilder().last("Lost").record()}));
}

void PimAccessTest::infrared_sendsTheQueueAndReceivesTheInbox()
{
    Fixture f;
    QVERIFY(f.start());
    ContactItem item;
    // Elements of a braced list are evaluated from left to right, so Adams is stored and queued
    // before Brown; the paths compared below follow that order.
    for (const ObjectId oid : {ContactBuilder().last("Adams").first("Ann").addTo(f.store),
                               ContactBuilder().last("Brown").first("Bob").addTo(f.store)}) {
        QVERIFY(f.pim.getItemFromOid(oid, item));
        QVERIFY(f.pim.addItemToInfraredFolder(item));
    }
    const DataRoot root = f.root.root();

    // A send that fails keeps the queue: the outbox cannot be made while a
    // file has its name.
    f.root.writeFile(QStringLiteral("Infrared/Outbox"), "in the way");
    QStringList written;
    QVERIFY(!f.pim.sendToInfrared(&written));
    QVERIFY(written.isEmpty());
    // What is removed here is the plain file standing at the outbox's path. The next send can then
    // make the folder and must deliver both items that the failed one left queued.
    QVERIFY(QFile::remove(root.outboxDir()));
    QVERIFY(f.pim.sendToInfrared(&written));
    QCOMPARE(written, (QStringList{root.outboxDir() + QStringLiteral("/Adams, Ann.vcf"),
                                   root.outboxDir() + QStringLiteral("/Brown, Bob.vcf")}));
    // The queue empties with a send that succeeded.
    QStringList again;
    // Sending an empty queue succeeds and writes no file; the list tells this apart from sending
    // the same items again.
    QVERIFY(f.pim.sendToInfrared(&again));
    QVERIFY(again.isEmpty());

    // What was sent comes back in through the inbox as new contacts.
    QVERIFY(QDir().mkpath(root.inboxDir()));
    for (const QString &path : std::as_const(written)) {
        const QString received = root.inboxDir() + QLatin1Char('/') + QFileInfo(path).fileName();
        // The files are moved and not copied, each keeping its name, so the inbox holds exactly
        // the two that were sent.
        QVERIFY(QFile::rename(path, received));
        QVERIFY(filetest::settle(received));
    }
    device::ReceiveReport report;
    QVERIFY(f.pim.receiveFromInfrared(report));
    QCOMPARE(report.contactsAdded, 2);
    QCOMPARE(report.filesReceived, 2);
    // The originals are still stored, and the received cards are added beside them, not merged
    // with the contacts of the same name: 2 + 2 = 4.
    QCOMPARE(f.pim.contactCount(), 4);

    PimAccess loggedOff;
    QCOMPARE(loggedOff.sendToInfrared().code(), Status::Code::InvalidArgument);
    QCOMPARE(loggedOff.receiveFromInfrared(report).code(), Status::Code::InvalidArgument);
}

// These tests need no window, so the main function sets up only a QCoreApplication. The moc file
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(PimAccessTest)
#include "tst_pimaccess.moc"
