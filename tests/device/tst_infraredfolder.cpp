// The beam folders on real files and a real store: the names sent files get,
// receiving several files with rejected ones, the size limit, a store that
// refuses, a receive cut short between its commit and its moves, and a
// contact carried from one data root to another.

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "device/InfraredFolder.h"
#include "support/ContactBuilder.h"
#include "support/FileSupport.h"
#include "support/TempDataRoot.h"
#include "support/Tmpfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

using filetest::contentOf;
using filetest::entriesOf;

namespace {

// A vCard 3.0 card of a person.
QByteArray card(const QString &last, const QString &first, const QString &email = QString())
{
    // The lines end in CRLF as vCard asks, and N holds five parts split by semicolons, of which
    // only the first two are filled. card("Adams", "Ann") gives "N:Adams;Ann;;;" and "FN:Ann
    // Adams". The names are not escaped, so a name passed in must hold no semicolon, comma,
    // backslash or line break.
    QByteArray text = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last.toUtf8() + ';' + first.toUtf8() + ";;;\r\nFN:"
                      + first.toUtf8() + ' ' + last.toUtf8() + "\r\n";
    if (!email.isEmpty())
        text += "EMAIL;TYPE=INTERNET:" + email.toUtf8() + "\r\n";
    return text + "END:VCARD\r\n";
}

// Rebuilds a record from each stored entry and reads the last name out of it, in the order the
// database counts its entries. Comparing the list therefore checks which contacts are stored and
// also in what order they came in.
QStringList lastNames(const device::ContactsDatabase &db)
{
    QStringList names;
    for (int i = 0; i < db.count(); ++i)
        names.append(ContactRecord(db.oidAt(i), db.storedAt(i)).text(PropId::LastName));
    return names;
}

// A data root with its store open.
struct Fixture
{
    // The device gets the same root the fixture keeps, so write() and the store work on one folder
    // tree. The constructor opens nothing: a test calls open() and checks it before it uses db(),
    // infrared() or the store.
    explicit Fixture(const DataRoot &dataRoot) : root(dataRoot), device(dataRoot) {}
    DataRoot root;
    device::Device device;
    // Declared after device so that it is destroyed before it: the store is opened on that device
    // and must not outlive it.
    ContactStore store;

    bool open() { return store.open(device).isOk(); }
    device::ContactsDatabase &db() { return *device.database(); }
    device::InfraredFolder &infrared() { return *device.infrared(); }
    // Writes a file below the root, as a writer long finished with it.
    void write(const QString &relative, const QByteArray &bytes) const
    {
        // The path is relative to the data root, not to the inbox, and missing folders are made on
        // the way. A test can thus put a file into Received or .receiving before any receive has
        // created them.
        const QString path = root.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failing QVERIFY returns only from this function. The failure is recorded, but the
        // calling test runs on to its next check.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // Without this the file would carry the current time, and receive() would leave it in the
        // inbox as one still being written. It comes after close(), since flushing the bytes would
        // change the time again.
        QVERIFY(filetest::settle(path));
    }
};

// A batch id as receive() accepts it: 32 hexadecimal digits in lower case. The same digits with
// capital letters are no batch, which receive_leavesWhatIsNotABatchAlone() relies on.
const QString Batch = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data first fills the table of
// rows for the test of the same name. Each row runs its test afresh. The only state the tests
// share is m_canMount; files and stores are made anew inside each test.
class InfraredFolderTest : public QObject
{
    Q_OBJECT

public:
    // The argument is why main() is written out below: QTEST_MAIN would need a constructor that
    // takes none.
    explicit InfraredFolderTest(bool canMount) : m_canMount(canMount) {}

private slots:
    void safeFileBase_data();
    void safeFileBase();
    void send_writesUniqueFilesAndReplacesNothing();
    void receive_takesEveryVCardAndRejectsTheUnreadable();
    void receive_rejectsAFileOver64MiBUnread();
    void readVCardFile_refusesWhatIsNotAFileItMayRead_data();
    void readVCardFile_refusesWhatIsNotAFileItMayRead();
    void receive_storeRefuses_data();
    void receive_storeRefuses();
    void receive_tenThousandCards();
    void receive_finishesABatchCutShort_data();
    void receive_finishesABatchCutShort();
    void sendThenReceive_carriesContactsToAnotherDataRoot();
    void receive_refusesAFolderThatIsNotReal_data();
    void receive_refusesAFolderThatIsNotReal();
    void receive_leavesWhatIsNotABatchAlone();
    void receive_waitsForAFileStillBeingWritten_data();
    void receive_waitsForAFileStillBeingWritten();
    void receive_stoppedAtAnyStepReceivesEachFileOnce();

private:
    // Tells whether the process may mount file systems of its own. Where it may not, the full and
    // read-only rows of receive_storeRefuses() are skipped, and the step-by-step test runs on an
    // ordinary temporary folder.
    bool m_canMount;
};

void InfraredFolderTest::safeFileBase_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "Smith, John" << "Smith, John";
    // The leading dots go and each separator becomes an underscore, so no wanted name can climb
    // out of a folder. Dots further in stay: "../../escape" becomes "_.._escape".
    QTest::newRow("path separators") << "../etc/passwd" << "_etc_passwd";
    QTest::newRow("backslash") << "AC\\DC" << "AC_DC";
    // The length 8 is given because the text holds a NUL, where fromUtf16() would otherwise stop
    // after one character. The four control characters, DEL among them, each become one
    // underscore.
    QTest::newRow("NUL and control characters") << QString::fromUtf16(u"a\0b\nc\td\x7f", 8) << "a_b_c_d_";
    // Each refused character gives its own underscore and runs are not merged: the five characters
    // after the c become five underscores.
    QTest::newRow("characters other systems refuse") << "a:b*c?\"<>|" << "a_b_c_____";
    QTest::newRow("leading dots") << "...hidden" << "hidden";
    // Once the leading dots are gone nothing is left, and an empty base would give a file named
    // just ".vcf", which is hidden. The fallback name takes its place, as it does for blanks only.
    QTest::newRow("dot") << "." << "Contact";
    QTest::newRow("dot dot") << ".." << "Contact";
    QTest::newRow("blanks only") << "  \t " << "Contact";
    QTest::newRow("empty") << "" << "Contact";
    QTest::newRow("long") << QString(300, u'x') << QString(100, u'x');
    // 60 characters outside the basic plane (120 code units): cut at 50,
    // never inside a pair.
    QString smileys;
    // The four bytes are one character in UTF-8 but a surrogate pair in a QString, so 60 of them
    // make 120 code units.
    for (int i = 0; i < 60; ++i)
        smileys += QString::fromUtf8("\xF0\x9F\x98\x80");
    // left(100) keeps 50 whole pairs. They take 200 bytes in UTF-8, so here the limit of 100 code
    // units cuts the name, not the limit in bytes.
    QTest::newRow("long, outside the basic plane") << smileys << smileys.left(100);
    // Three bytes each in UTF-8: the name stays within 255 bytes with room
    // for " (99999).vcf".
    // Bidirectional controls and other invisible format characters would
    // make a name read other than it is: they are dropped.
    QTest::newRow("right-to-left override") << QString::fromUtf16(u"photo\u202Efdp.exe") << "photofdp.exe";
    QTest::newRow("embeddings and pop") << QString::fromUtf16(u"\u202Aa\u202Bb\u202Cc\u202Dd") << "abcd";
    QTest::newRow("marks") << QString::fromUtf16(u"a\u200Eb\u200Fc") << "abc";
    QTest::newRow("isolates") << QString::fromUtf16(u"\u2066a\u2067b\u2068c\u2069") << "abc";
    QTest::newRow("joiners, soft hyphen, byte-order mark") << QString::fromUtf16(u"a\u200Db\u00ADc\uFEFFd") << "abcd";
    // This character takes two code units, and both must go. Dropping or testing them one by one
    // as if each were a character would miss it or leave half a pair behind.
    QTest::newRow("a tag outside the basic plane") << QString::fromUtf16(u"a\U000E0041b") << "ab";
    // Dropping the invisible characters can empty a name too, so the fallback has to be chosen
    // after they are gone.
    QTest::newRow("format characters only") << QString::fromUtf16(u"\u202E\u2066") << "Contact";
    // Here the bytes set the limit: 81 characters of three bytes make 243, and 12 more for the
    // suffix make exactly 255. One more character would give 258.
    QTest::newRow("long, three bytes a character") << QString(100, QChar(0x4E2D)) << QString(81, QChar(0x4E2D));
}

void InfraredFolderTest::safeFileBase()
{
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    const QString base = device::safeFileBase(wanted);
    QCOMPARE(base, expected);
    // The 12 bytes are the longest suffix allowed for, " (99999).vcf". 255 bytes is the usual
    // limit for one file name on Linux file systems, and it counts bytes, not characters.
    QVERIFY(base.toUtf8().size() + 12 <= 255);
}

void InfraredFolderTest::send_writesUniqueFilesAndReplacesNothing()
{
    TempDataRoot temp;
    Fixture f(temp.root());
    QVERIFY(f.open());
    // The four contacts cover the sources of a file name: an explicit file-as text, one derived
    // from last and first name, none at all, and one that tries to leave the folder.
    const ObjectId smith = ContactBuilder().last("Smith").first("John").fileAs("Smith, John").addTo(f.store);
    const ObjectId lee = ContactBuilder().last("Lee").first("Ann").addTo(f.store);
    const ObjectId nameless = ContactBuilder().homeTel("555-0100").addTo(f.store);
    const ObjectId sneaky = ContactBuilder().fileAs("../../escape").addTo(f.store);
    const QString outbox = f.root.outboxDir();
    // This file holds the plain name before anything is sent, so the first card for Smith has to
    // take the next free number.
    f.write(QStringLiteral("Infrared/Outbox/Smith, John.vcf"), "kept as it is");

    QStringList written;
    // An id with no contact behind it does not make send() fail. It is passed over and adds no
    // path to the list.
    QVERIFY(f.infrared().send({smith, lee, nameless, sneaky, 999999}, &written)); // 999999: deleted since
    // The same list is passed again, and send() appends to it: the five names checked below are
    // four from the first call and one from this one.
    QVERIFY(f.infrared().send({smith}, &written));
    QStringList names;
    for (const QString &path : std::as_const(written)) {
        QCOMPARE(QFileInfo(path).absolutePath(), outbox);
        names.append(QFileInfo(path).fileName());
        const QByteArray bytes = contentOf(path);
        QVERIFY2(bytes.startsWith("BEGIN:VCARD") && bytes.contains("VERSION:3.0"), bytes.constData());
    }
    // The paths come back in the order of the ids. Numbering starts at (2) because the name
    // without a number counts as the first, and the second send finds (2) taken and moves on to
    // (3).
    QCOMPARE(names, (QStringList{"Smith, John (2).vcf", "Lee, Ann.vcf", "Contact.vcf", "_.._escape.vcf",
                                 "Smith, John (3).vcf"}));
    QCOMPARE(contentOf(outbox + "/Smith, John.vcf"), QByteArray("kept as it is"));
    // No temporary file stays, and nothing was written outside the outbox.
    QCOMPARE(entriesOf(outbox), (QStringList{"Contact.vcf", "Lee, Ann.vcf", "Smith, John (2).vcf",
                                           "Smith, John (3).vcf", "Smith, John.vcf", "_.._escape.vcf"}));
    QCOMPARE(entriesOf(f.root.path() + "/Infrared"), QStringList{"Outbox"});
}

void InfraredFolderTest::receive_takesEveryVCardAndRejectsTheUnreadable()
{
    TempDataRoot temp;
    Fixture f(temp.root());
    QVERIFY(f.open());
    const QString inbox = f.root.inboxDir();
    f.write("Infrared/Inbox/a.vcf", card("Adams", "Ann", "ann@example.org") + card("Brown", "Bob"));
    // The capital extension has to count as a vCard file as well, and the file must keep its name
    // as it was written.
    f.write("Infrared/Inbox/C.VCF", card("Clark", "Cy"));
    f.write("Infrared/Inbox/bad.vcf", "this is no card at all\n");
    f.write("Infrared/Inbox/empty.vcf", "");
    f.write("Infrared/Inbox/notes.txt", card("Notes", "Not"));
    // A name that starts with a dot is passed over and not rejected, though its content is a good
    // card. The same holds for notes.txt: neither is reported, and both stay where they are.
    f.write("Infrared/Inbox/.partial.vcf", card("Partial", "Not"));
    // Takes the name that a.vcf would get after the receive, so the incoming file has to become "a
    // (2).vcf" and leave this one as it was.
    f.write("Infrared/Inbox/Received/a.vcf", "an earlier a.vcf");
    // A link in the inbox is never followed: it could lead anywhere.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("outside.vcf");
    {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(card("Outside", "Not"));
    }
    QVERIFY(QFile::link(outside, inbox + "/link.vcf"));

    device::ReceiveReport report;
    QVERIFY(f.infrared().receive(report));
    // Files and contacts are counted apart: C.VCF brings one contact and a.vcf two, which makes
    // two files and three contacts.
    QCOMPARE(report.filesReceived, 2);
    QCOMPARE(report.contactsAdded, 3);
    QCOMPARE(report.rejected.size(), 3);
    QVERIFY(report.rejected[0].startsWith("bad.vcf: "));
    QVERIFY(report.rejected[1].startsWith("empty.vcf: "));
    QVERIFY(report.rejected[2].startsWith("link.vcf: "));
    // The capital C sorts before the small a, so Clark is stored first. Within a file the cards
    // keep their order.
    QCOMPARE(lastNames(f.db()), (QStringList{"Clark", "Adams", "Brown"})); // files in code-unit order

    QCOMPARE(entriesOf(inbox), (QStringList{".partial.vcf", "Received", "Rejected", "notes.txt"}));
    QCOMPARE(entriesOf(inbox + "/Received"), (QStringList{"C.VCF", "a (2).vcf", "a.vcf"}));
    QCOMPARE(contentOf(inbox + "/Received/a.vcf"), QByteArray("an earlier a.vcf"));
    QCOMPARE(entriesOf(inbox + "/Rejected"), (QStringList{"bad.vcf", "empty.vcf", "link.vcf"}));
    // The link itself was moved and not what it points to: it is still a link in Rejected, and the
    // file outside is unchanged.
    QVERIFY(QFileInfo(inbox + "/Rejected/link.vcf").isSymLink());
    QCOMPARE(contentOf(outside), card("Outside", "Not"));

    // Nothing is received twice.
    QVERIFY(f.infrared().receive(report));
    // The report was used before, yet it tells of this receive alone: receive() starts it afresh
    // and does not add to the earlier counts.
    QCOMPARE(report.contactsAdded, 0);
    QVERIFY(report.rejected.isEmpty());
    QCOMPARE(f.db().count(), 3);
}

void InfraredFolderTest::receive_rejectsAFileOver64MiBUnread()
{
    TempDataRoot temp;
    Fixture f(temp.root());
    QVERIFY(f.open());
    f.write("Infrared/Inbox/ok.vcf", card("Adams", "Ann"));
    // Starts with a good card, so that reading even the beginning of the file would yield a
    // contact. That Huge is missing from the store at the end shows the size was checked first.
    f.write("Infrared/Inbox/huge.vcf", card("Huge", "Not"));
    {
        QFile huge(f.root.inboxDir() + "/huge.vcf");
        // One byte over the limit is the smallest size that must be refused. resize() extends the
        // file with a hole, so the test needs no 64 MiB of disk.
        QVERIFY(huge.resize(device::MaxVCardFileSize + 1)); // sparse: no disk used
    }
    // resize() changed the modification time that write() had set back. Without this second call
    // the file would be left waiting and would not be rejected.
    QVERIFY(filetest::settle(f.root.inboxDir() + "/huge.vcf"));
    vcard::ReadContacts read;
    // Calls the reader without the folder logic around it, to see that the refusal comes from
    // there and names both the file and the limit.
    const Status direct = device::readVCardFile(f.root.inboxDir() + "/huge.vcf", read);
    QVERIFY(!direct);
    QVERIFY2(direct.message().contains("huge.vcf") && direct.message().contains("64 MiB"),
             qPrintable(direct.message()));

    device::ReceiveReport report;
    QVERIFY(f.infrared().receive(report));
    // The rejected file does not hold up the good one beside it.
    QCOMPARE(report.contactsAdded, 1);
    QCOMPARE(report.rejected, QStringList{"huge.vcf: it is larger than 64 MiB and was not read"});
    QCOMPARE(entriesOf(f.root.inboxDir() + "/Rejected"), QStringList{"huge.vcf"});
    QCOMPARE(lastNames(f.db()), QStringList{"Adams"});
}

void InfraredFolderTest::readVCardFile_refusesWhatIsNotAFileItMayRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("followLinks");
    // A part of the expected message. An empty text marks a row where the read must succeed.
    QTest::addColumn<QString>("why");

    QTest::newRow("a card") << "card" << false << "";
    QTest::newRow("missing") << "missing" << true << "there is no such file";
    QTest::newRow("a folder") << "folder" << true << "it is a folder";
    // Opening a pipe must not wait for a writer.
    QTest::newRow("a pipe") << "pipe" << true << "not a regular file";
    QTest::newRow("over 64 MiB") << "huge" << true << "larger than 64 MiB";
    // The same link is accepted or refused by the flag alone. receive() is expected to refuse
    // links in the inbox, as an earlier test checks.
    QTest::newRow("a link, followed") << "link" << true << "";
    QTest::newRow("a link, not followed") << "link" << false << "it is a link";
}

void InfraredFolderTest::readVCardFile_refusesWhatIsNotAFileItMayRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, followLinks);
    QFETCH(QString, why);
    QTemporaryDir folder;
    const QString path = folder.filePath("x.vcf");
    const QString target = folder.filePath("target");
    if (kind == "card" || kind == "huge") {
        // The file is read straight after it is written, without settle(). Waiting for a file that
        // may still be growing is the business of receive(), not of readVCardFile().
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(card("Adams", "Ann"));
        if (kind == "huge")
            QVERIFY(file.resize(device::MaxVCardFileSize + 1));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "pipe") {
        // Opening a pipe for reading normally blocks until something opens it for writing, and
        // nothing here does. A reader that opened it in the plain way would hang the test instead
        // of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "link") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(card("Adams", "Ann"));
        file.close();
        QVERIFY(QFile::link(target, path));
    }
    vcard::ReadContacts read;
    const Status status =
        device::readVCardFile(path, read, followLinks ? device::FollowLinks::Yes : device::FollowLinks::No);
    if (why.isEmpty()) {
        QVERIFY2(status, qPrintable(status.message()));
        QCOMPARE(read.contacts.size(), size_t(1));
        QCOMPARE(read.contacts.front().text(PropId::LastName), QStringLiteral("Adams"));
    } else {
        QVERIFY(!status);
        // The message has to hold the full path as well as the reason, since a caller that reads
        // one file has nothing else to tell which one failed.
        QVERIFY2(status.message().contains(path) && status.message().contains(why), qPrintable(status.message()));
        // A refused file must leave the result empty, so that a caller cannot take over contacts
        // from a read that failed.
        QVERIFY(read.contacts.empty());
    }
}

void InfraredFolderTest::receive_storeRefuses_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<Status::Code>("code");

    QTest::newRow("held by another program") << "busy" << Status::Code::Busy;
    QTest::newRow("disk full") << "full" << Status::Code::DiskFull;
    QTest::newRow("read-only disk") << "read-only" << Status::Code::ReadOnly;
}

void InfraredFolderTest::receive_storeRefuses()
{
    QFETCH(QString, refusal);
    QFETCH(Status::Code, code);
    // A lock needs only a second connection to the database, while a full or a read-only disk
    // needs a file system that the test can fill or remount.
    const bool needsMount = refusal != "busy";
    if (needsMount && !m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    TempDataRoot temp;
    std::unique_ptr<Tmpfs> disk;
    DataRoot root = temp.root();
    if (needsMount) {
        disk = std::make_unique<Tmpfs>(2048);
        QVERIFY(disk->isMounted());
        root = disk->root();
    }
    {
        // The store is filled in a scope of its own, so that it is closed again before the disk
        // turns read-only or the other connection takes its lock.
        Fixture seed(root);
        QVERIFY(seed.open());
        ContactBuilder().last("Stored").addTo(seed.store);
        seed.write("Infrared/Inbox/good.vcf", card("Adams", "Ann") + card("Brown", "Bob"));
        seed.write("Infrared/Inbox/bad.vcf", "no card here");
    }
    sqlite3 *other = nullptr;
    if (refusal == "busy") {
        QCOMPARE(sqlite3_open(QFile::encodeName(root.databaseFile()).constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write.
        // Others can still read, which is why the store below opens and the commit is what fails.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else if (refusal == "read-only") {
        QVERIFY(disk->remountReadOnly());
    }
    // Opened only after the lock or the remount, so this also checks that a store that cannot be
    // written can still be opened and read.
    Fixture f(root);
    QVERIFY(f.open());
    // Filled only now, because opening the store may itself need room. The refusal has to come
    // from the receive.
    if (refusal == "full")
        disk->fill();

    device::ReceiveReport report;
    const Status status = f.infrared().receive(report);
    // The lock is given up before the first comparison, because a failing QCOMPARE leaves the
    // function and would skip the clean-up. The disk is emptied here for the same reason, and the
    // second receive below needs both.
    if (other) {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    if (refusal == "full")
        QVERIFY(disk->unfill());
    QCOMPARE(status.code(), code);
    QVERIFY(!status.message().isEmpty());
    QCOMPARE(report.contactsAdded, 0);
    QCOMPARE(lastNames(f.db()), QStringList{"Stored"});
    // The file whose contacts were refused waits for the next try; a file that
    // gave no contact may go to Rejected, and is then reported.
    const QString inbox = root.inboxDir();
    if (refusal == "read-only") {
        // On a read-only disk no file can move, so even bad.vcf stays in the inbox.
        QCOMPARE(entriesOf(inbox), (QStringList{"bad.vcf", "good.vcf"}));
    } else {
        // good.vcf is back under its own name, and the listing would show a .receiving folder if
        // one were left. A refused commit therefore undoes the staging completely.
        QCOMPARE(entriesOf(inbox), (QStringList{"Rejected", "good.vcf"}));
        QCOMPARE(report.rejected.size(), 1);
        QVERIFY(report.rejected.first().startsWith("bad.vcf: "));
        // Once the store takes them, the contacts come in.
        QVERIFY(f.infrared().receive(report));
        // The contacts come in once, after the stored one: the refused attempt left nothing half
        // written that the second would repeat.
        QCOMPARE(lastNames(f.db()), (QStringList{"Stored", "Adams", "Brown"}));
        QCOMPARE(entriesOf(inbox + "/Received"), QStringList{"good.vcf"});
    }
}

void InfraredFolderTest::receive_tenThousandCards()
{
    TempDataRoot temp;
    Fixture f(temp.root());
    QVERIFY(f.open());
    QByteArray cards;
    // All the cards go into one file, so one receive has to store them together. The numbers run
    // from 0 to 9999, and checking that Last9999 is the last one shows that the order held to the
    // end.
    for (int i = 0; i < 10000; ++i)
        cards += card(QStringLiteral("Last%1").arg(i), QStringLiteral("First%1").arg(i),
                      QStringLiteral("p%1@example.org").arg(i));
    f.write("Infrared/Inbox/many.vcf", cards);
    device::ReceiveReport report;
    QVERIFY(f.infrared().receive(report));
    QCOMPARE(report.contactsAdded, 10000);
    QCOMPARE(f.db().count(), 10000);
    QCOMPARE(lastNames(f.db()).last(), QStringLiteral("Last9999"));
    QCOMPARE(entriesOf(f.root.inboxDir() + "/Received"), QStringList{"many.vcf"});
}

void InfraredFolderTest::receive_finishesABatchCutShort_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("stopped after the commit") << true;
    QTest::newRow("stopped before the commit") << false;
}

// A receive stopped between its steps leaves its files in a staging folder;
// the next receive finishes it by the receipt the commit stored.
void InfraredFolderTest::receive_finishesABatchCutShort()
{
    QFETCH(bool, committed);
    TempDataRoot temp;
    const DataRoot root = temp.root();
    // The staging folder of one batch: receive() moves the files here before the commit and on to
    // Received after it.
    const QString staged = root.inboxDir() + "/.receiving/" + Batch;
    {
        Fixture before(root);
        QVERIFY(before.open());
        before.write("Infrared/Inbox/x.vcf", card("Adams", "Ann") + card("Brown", "Bob"));
        if (committed) {
            // The state right after the commit: the contacts and the receipt
            // are stored, the file has not moved on yet.
            device::ReceiveReport report;
            // A whole receive is run first and then partly turned back: the contacts stay stored,
            // the file returns to staging, and the receipt is put in again by hand.
            QVERIFY(before.infrared().receive(report));
            QCOMPARE(report.contactsAdded, 2);
            QVERIFY(QDir().mkpath(staged));
            QVERIFY(QFile::rename(root.inboxDir() + "/Received/x.vcf", staged + "/x.vcf"));
            const QByteArray insert = "INSERT INTO infrared_receipts(batch) VALUES ('" + Batch.toLatin1() + "')";
            // The receipt is what tells the two cases apart. With it the next receive only moves
            // the file on; without it the file would be read again and both contacts would be
            // stored twice.
            QVERIFY(device::execSql(before.db().handle(), insert.constData()));
        } else {
            // The state right after staging: nothing is stored yet.
            QVERIFY(QDir().mkpath(staged));
            // With no receipt the batch counts as never stored, so its file has to go back to the
            // inbox and be received in the ordinary way.
            QVERIFY(QFile::rename(root.inboxDir() + "/x.vcf", staged + "/x.vcf"));
        }
    }
    Fixture after(root); // the program started again
    QVERIFY(after.open());
    device::ReceiveReport report;
    QVERIFY(after.infrared().receive(report));
    // Zero in the committed case, since the contacts were counted by the receive that stored them.
    // Both cases must end with the same two contacts in the store.
    QCOMPARE(report.contactsAdded, committed ? 0 : 2);
    QCOMPARE(lastNames(after.db()), (QStringList{"Adams", "Brown"}));
    // The listing includes hidden names, so this also shows that the emptied .receiving folder was
    // removed.
    QCOMPARE(entriesOf(root.inboxDir()), QStringList{"Received"});
    QCOMPARE(entriesOf(root.inboxDir() + "/Received"), QStringList{"x.vcf"});
    device::Statement receipts(after.db().handle(), "SELECT count(*) FROM infrared_receipts");
    QCOMPARE(receipts.step(), SQLITE_ROW);
    // A receipt is needed only until its files have moved on. It has to be gone by then, or the
    // table would grow with every receive.
    QCOMPARE(receipts.columnInt(0), 0LL);
}

void InfraredFolderTest::sendThenReceive_carriesContactsToAnotherDataRoot()
{
    TempDataRoot fromTemp;
    TempDataRoot toTemp;
    Fixture from(fromTemp.root());
    Fixture to(toTemp.root());
    QVERIFY(from.open() && to.open());
    const QList<ObjectId> oids = {
        ContactBuilder().last("Adams").first("Ann").company("Acme").homeTel("555-0101").categories("Work, Golf")
            .text(PropId::Email1, "ann@example.org").addTo(from.store),
        ContactBuilder().last("Ōno").first("Yōko").mobileTel("+81 3 0000").addTo(from.store),
    };
    QStringList written;
    QVERIFY(from.infrared().send(oids, &written));
    QCOMPARE(written.size(), 2);
    // The folder has to be made by hand, because QFile::copy() creates none and nothing has been
    // received in this root yet.
    QVERIFY(QDir().mkpath(to.root.inboxDir()));
    for (const QString &path : std::as_const(written))
    {
        QVERIFY(QFile::copy(path, to.root.inboxDir() + '/' + QFileInfo(path).fileName()));
        // Sets the time of the copy back, so that the receive takes it now and does not wait for
        // it.
        QVERIFY(filetest::settle(to.root.inboxDir() + '/' + QFileInfo(path).fileName()));
    }
    device::ReceiveReport report;
    QVERIFY(to.infrared().receive(report));
    QCOMPARE(report.contactsAdded, 2);
    // The phone numbers, the address and the categories are each set on one contact only. For the
    // other the comparison checks that the trip did not invent a value.
    static constexpr std::uint16_t Compared[] = {PropId::LastName, PropId::FirstName, PropId::Company,
                                                 PropId::HomeTel,  PropId::MobileTel, PropId::Email1,
                                                 PropId::Categories};
    // Pairing by index works because both stores hold the contacts in the same order: the sender
    // as they were added, the receiver by file name, where A sorts before Ō.
    for (int i = 0; i < 2; ++i) {
        const ContactRecord sent(oids[i], from.db().storedAt(i));
        const ContactRecord got(to.db().oidAt(i), to.db().storedAt(i));
        for (std::uint16_t ident : Compared)
            QCOMPARE(got.text(ident), sent.text(ident));
    }
}

namespace {

// A folder outside the inbox, such as a link there could lead to: a key, a
// folder of documents, and a folder whose name looks like a batch's.
struct Decoys
{
    // The folder in dir exists by now: members are built before the constructor's body runs, even
    // one declared last.
    Decoys()
    {
        write("id_ed25519", "PRIVATE KEY");
        write("2024/a.vcf", card("Decoy", "Dee"));
        // If a link to this folder were taken for a batch, b.vcf would be moved out of here and
        // received. The snapshot and the store would both show it.
        write(Batch + "/b.vcf", card("Decoy", "Bee"));
    }
    void write(const QString &relative, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(dir.filePath(relative)).absolutePath());
        QFile file(dir.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(filetest::settle(dir.filePath(relative)));
    }
    // Everything in the folder, each entry as fingerprint() tells it.
    QByteArrayList snapshot() const
    {
        QByteArrayList all;
        // The first loop catches a known entry that was changed, replaced or removed. The second
        // lists the names in each folder and so catches an entry that was added, which no
        // fingerprint in the first loop is asked about.
        for (const QString &relative : {QStringLiteral("id_ed25519"), QStringLiteral("2024"), QStringLiteral("2024/a.vcf"),
                                        Batch, Batch + "/b.vcf"})
            all << relative.toUtf8() + ": " + filetest::fingerprint(dir.filePath(relative));
        for (const QString &folder : {QString(), QStringLiteral("2024"), Batch})
            all << entriesOf(dir.filePath(folder)).join(u',').toUtf8();
        return all;
    }
    QTemporaryDir dir;
};

// Stops a receive at its `at`-th step (0: never), as a killed program stops,
// and counts the steps it saw.
struct Cut
{
    // Steps count from 1, so 0 can never match and lets a receive run whole.
    explicit Cut(int step) : at(step) {}
    std::function<bool(device::ReceiveStep)> hook()
    {
        // Returning false tells the receive to stop. With at = 3 the calls return true, true,
        // false. The hook holds a pointer to this object, so the Cut must stay where it is and
        // live as long as the hook is set.
        return [this](device::ReceiveStep) { return ++seen != at; };
    }
    // Tells a receive that was cut from one that ended first: with at = 9 and only 8 steps, seen
    // stays at 8 and this is false. That is how the loops below learn that they have tried every
    // step.
    bool fired() const { return at > 0 && seen >= at; }
    int at;
    int seen = 0;
};

} // namespace

void InfraredFolderTest::receive_refusesAFolderThatIsNotReal_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("link");

    // The decoys hold a folder named like a batch, so a receive that followed this link would find
    // what looks like an unfinished batch in it.
    QTest::newRow(".receiving, a link") << ".receiving" << true;
    QTest::newRow("Received, a link") << "Received" << true;
    QTest::newRow("Rejected, a link") << "Rejected" << true;
    QTest::newRow(".receiving, a file") << ".receiving" << false;
    QTest::newRow("Received, a file") << "Received" << false;
}

// A folder of the inbox that is a link could lead anywhere (a home folder):
// nothing there is touched, nothing in the inbox moves, and the refusal
// names the folder.
void InfraredFolderTest::receive_refusesAFolderThatIsNotReal()
{
    QFETCH(QString, folder);
    QFETCH(bool, link);
    TempDataRoot temp;
    Fixture f(temp.root());
    QVERIFY(f.open());
    Decoys decoys;
    const QByteArrayList before = decoys.snapshot();
    f.write("Infrared/Inbox/good.vcf", card("Adams", "Ann"));
    f.write("Infrared/Inbox/bad.vcf", "no card here");
    const QString inbox = f.root.inboxDir();
    // The link or file takes the place of the real folder before any receive has run, so receive()
    // meets it the first time it needs that folder.
    if (link)
        QVERIFY(QFile::link(decoys.dir.path(), inbox + '/' + folder));
    else
        f.write("Infrared/Inbox/" + folder, "in the way");

    device::ReceiveReport report;
    const Status status = f.infrared().receive(report);
    QVERIFY(!status);
    const QString told = QStringLiteral("The folder \"%1/%2\" is not a real folder (%3); nothing was received.")
                             .arg(inbox, folder, link ? "it is a link" : "it is a file");
    // The whole text is compared, because it has to tell the user which folder is in the way and
    // why.
    QCOMPARE(status.message(), told);
    QCOMPARE(decoys.snapshot(), before);
    // Even bad.vcf is still in the inbox, and the report does not mention it. The folders must
    // therefore be checked before any file is moved.
    QCOMPARE(entriesOf(inbox), (QStringList{folder, "bad.vcf", "good.vcf"}));
    QCOMPARE(f.db().count(), 0);
    QVERIFY(report.rejected.isEmpty());
}

// Only real folders named by a batch id are batches, and only regular files
// in them move; everything else in .receiving stays as it is.
void InfraredFolderTest::receive_leavesWhatIsNotABatchAlone()
{
    TempDataRoot temp;
    Fixture f(temp.root());
    QVERIFY(f.open());
    Decoys decoys;
    const QByteArrayList before = decoys.snapshot();
    const QString staging = f.root.inboxDir() + "/.receiving";
    const QString otherBatch = QStringLiteral("fedcba9876543210fedcba9876543210");
    f.write(".keep", ""); // the root exists
    f.write("Infrared/Inbox/.receiving/not-a-batch/x.vcf", card("NotABatch", "X"));
    // The right length and the right digits, but in capitals. Ids are matched exactly, so this
    // folder is left alone.
    f.write("Infrared/Inbox/.receiving/0123456789ABCDEF0123456789ABCDEF/u.vcf", card("Upper", "U"));
    f.write("Infrared/Inbox/.receiving/" + Batch + "/y.vcf", card("Young", "Yan"));
    // The links sit inside a real batch, next to a file that does move. The batch is cleared entry
    // by entry, and only y.vcf may go.
    QVERIFY(QFile::link(decoys.dir.filePath("2024/a.vcf"), staging + '/' + Batch + "/z.vcf"));
    QVERIFY(QFile::link(decoys.dir.path(), staging + '/' + Batch + "/deeper"));
    // The name is a valid batch id but the entry is a link. Following it would take b.vcf out of
    // the decoys.
    QVERIFY(QFile::link(decoys.dir.filePath(Batch), staging + '/' + otherBatch));

    device::ReceiveReport report;
    QVERIFY2(f.infrared().receive(report), "the receive failed");
    // The staged file of the real batch (no receipt) went back and came in.
    QCOMPARE(lastNames(f.db()), QStringList{"Young"});
    QCOMPARE(entriesOf(f.root.inboxDir() + "/Received"), QStringList{"y.vcf"});
    QCOMPARE(decoys.snapshot(), before);
    // The batch folder stays because the two links are still in it: it may be removed only when
    // empty, never along with its contents.
    QCOMPARE(entriesOf(staging), (QStringList{"0123456789ABCDEF0123456789ABCDEF", Batch, otherBatch, "not-a-batch"}));
    QCOMPARE(entriesOf(staging + '/' + Batch), (QStringList{"deeper", "z.vcf"}));
    QVERIFY(QFileInfo(staging + '/' + Batch + "/z.vcf").isSymLink());
    QCOMPARE(entriesOf(staging + "/not-a-batch"), QStringList{"x.vcf"});
    QCOMPARE(entriesOf(staging + "/0123456789ABCDEF0123456789ABCDEF"), QStringList{"u.vcf"});
}

void InfraredFolderTest::receive_waitsForAFileStillBeingWritten_data()
{
    QTest::addColumn<int>("secondsAgo"); // when the file was last modified
    // Tells whether the file must stay in the inbox for a later receive.
    QTest::addColumn<bool>("waits");

    QTest::newRow("just now") << 0 << true;
    QTest::newRow("a minute ago") << 60 << false;
    // A negative value puts the time in the future. A small lead, as from another machine's clock,
    // still counts as just written.
    QTest::newRow("a clock a little ahead") << -30 << true;
    // A time this far ahead says nothing about when the file was written. If it counted as recent,
    // the file would stay in the inbox until the clock caught up, a day later.
    QTest::newRow("a clock a day ahead") << -86400 << false;
}

// A file modified within the last seconds may still be being written: it
// stays in the inbox, untouched, and the report counts it; once it has been
// left alone long enough it is received.
void InfraredFolderTest::receive_waitsForAFileStillBeingWritten()
{
    QFETCH(int, secondsAgo);
    QFETCH(bool, waits);
    TempDataRoot temp;
    Fixture f(temp.root());
    QVERIFY(f.open());
    const QString inbox = f.root.inboxDir();
    f.write("Infrared/Inbox/done.vcf", card("Adams", "Ann"));
    // One whole card and the start of a second. Taken in this state, the file would give Brown and
    // lose Clark, so receiving what can be read is not good enough.
    const QByteArray half = card("Brown", "Bob") + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cla";
    f.write("Infrared/Inbox/late.vcf", half);
    // Replaces the time that write() set with the one this row asks for.
    QVERIFY(filetest::settle(inbox + "/late.vcf", secondsAgo));

    device::ReceiveReport report;
    QVERIFY(f.infrared().receive(report));
    QCOMPARE(report.filesWaiting, waits ? 1 : 0);
    QCOMPARE(report.filesReceived, waits ? 1 : 2);
    // In the other rows the file counts as received, cut-off card and all: its age alone decides,
    // not whether its content looks complete.
    if (!waits)
        return;
    QCOMPARE(lastNames(f.db()), QStringList{"Adams"});
    QCOMPARE(entriesOf(inbox), (QStringList{"Received", "late.vcf"}));
    QCOMPARE(contentOf(inbox + "/late.vcf"), half);
    QVERIFY(report.rejected.isEmpty());

    // The writer finishes, and the file is left alone long enough.
    QFile file(inbox + "/late.vcf");
    QVERIFY(file.open(QIODevice::Append));
    // Joined to the "N:Cla" already in the file, this completes the name as Clark;Cy.
    file.write("rk;Cy;;;\r\nEND:VCARD\r\n");
    file.close();
    QVERIFY(f.infrared().receive(report));
    // Appending made the file recent again, so this receive leaves it too. The wait runs from the
    // last change, not from when the file was first seen.
    QCOMPARE(report.filesWaiting, 1);
    QVERIFY(filetest::settle(inbox + "/late.vcf"));
    QVERIFY(f.infrared().receive(report));
    QCOMPARE(report.filesWaiting, 0);
    // Brown and Clark come in together, each once: the receives that waited took nothing out of
    // the file.
    QCOMPARE(report.contactsAdded, 2);
    QCOMPARE(lastNames(f.db()), (QStringList{"Adams", "Brown", "Clark"}));
    QCOMPARE(entriesOf(inbox + "/Received"), (QStringList{"done.vcf", "late.vcf"}));
}

// A receive stopped at any step, then one stopped at any step of the next
// receive, then a whole receive: every contact comes in exactly once and
// every file ends in Received or Rejected, whole.
void InfraredFolderTest::receive_stoppedAtAnyStepReceivesEachFileOnce()
{
    const QByteArray a = card("Adams", "Ann") + card("Brown", "Bob");
    const QByteArray c = card("Clark", "Cy");
    const QByteArray bad = "no card here";
    // Syncs cost nothing on a file system in memory, where one can be had.
    std::unique_ptr<Tmpfs> memory;
    if (m_canMount) {
        // Every trial keeps its folders here until the test ends, so the file system has to hold
        // them all.
        memory = std::make_unique<Tmpfs>(16384);
        QVERIFY(memory->isMounted());
    }
    int trials = 0;
    // The outer loop moves the cut of the first receive, the inner one that of the second. The
    // inner loop starts over for each first cut, because what was left behind decides which steps
    // the second receive has to take.
    for (int first = 1;; ++first) {
        bool firstFired = false;
        for (int second = 0;; ++second) {
            TempDataRoot temp;
            // Each pair of cuts gets a folder of its own, such as "/3-1" on the memory file
            // system, so that no trial sees the files or the store of another.
            const DataRoot root(memory ? memory->path() + QStringLiteral("/%1-%2").arg(first).arg(second) : temp.path());
            // The receives keep nothing between them but the files and the
            // store, so one open store serves the program started again.
            Fixture f(root);
            QVERIFY(f.open());
            f.write("Infrared/Inbox/a.vcf", a);
            f.write("Infrared/Inbox/bad.vcf", bad);
            f.write("Infrared/Inbox/c.vcf", c);
            Cut cuts[2] = {Cut(first), Cut(second)};
            // By reference, because each hook counts in the Cut it was made from. A copy would
            // leave the one in the array at zero, and fired() would then always be false.
            for (Cut &cut : cuts) {
                f.infrared().setStepHook(cut.hook());
                device::ReceiveReport report;
                const Status status = f.infrared().receive(report);
                // A receive that was stopped must report a failure, and one that was not must
                // succeed. Equal values mean that a cut went unreported or that a receive failed
                // by itself.
                QVERIFY2(status.isOk() != cut.fired(), qPrintable(status.message()));
            }
            // The last receive has to run whole, and the hook must not be left pointing at the
            // cuts, which are gone when this trial ends.
            f.infrared().setStepHook({});
            device::ReceiveReport report;
            QVERIFY(f.infrared().receive(report));
            ++trials;
            const QString where = QStringLiteral("stopped at step %1, then at step %2").arg(first).arg(second);
            // Where the cuts fall may decide which file is stored first, so both orders pass.
            // Adams and Brown come from one file and have to stay together and in order.
            QVERIFY2(lastNames(f.db()) == (QStringList{"Adams", "Brown", "Clark"})
                         || lastNames(f.db()) == (QStringList{"Clark", "Adams", "Brown"}),
                     qPrintable(where + ": " + lastNames(f.db()).join(u',')));
            const QString inbox = root.inboxDir();
            // The exact listing also shows that no .receiving folder and no file under a second,
            // numbered name was left behind.
            QVERIFY2(entriesOf(inbox) == (QStringList{"Received", "Rejected"}), qPrintable(where));
            QVERIFY2(entriesOf(inbox + "/Received") == (QStringList{"a.vcf", "c.vcf"}), qPrintable(where));
            QCOMPARE(contentOf(inbox + "/Received/a.vcf"), a);
            QCOMPARE(contentOf(inbox + "/Received/c.vcf"), c);
            QCOMPARE(entriesOf(inbox + "/Rejected"), QStringList{"bad.vcf"});
            device::Statement receipts(f.db().handle(), "SELECT count(*) FROM infrared_receipts");
            QCOMPARE(receipts.step(), SQLITE_ROW);
            QVERIFY2(receipts.columnInt(0) == 0, qPrintable(where));
            firstFired = cuts[0].fired();
            // A second cut of 0 never fires by design, so it must not end the loop. If the second
            // receive has 5 steps, the cuts 1 to 5 fire, and 6 does not and ends it. When the
            // first cut does not fire, one trial is enough.
            if (!firstFired || (second > 0 && !cuts[1].fired()))
                break; // the second receive ran whole: every step of it was tried
        }
        if (!firstFired)
            break; // the first receive ran whole
    }
    // Guards against loops that end too early: if the hook were never called, the first cut would
    // not fire, and the test would pass after a single trial.
    QVERIFY2(trials > 20, qPrintable(QString::number(trials)));
}

int main(int argc, char **argv)
{
    // Asked once, before the application and the test are built, since the test takes the answer
    // in its constructor.
    const bool canMount = enterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    InfraredFolderTest test(canMount);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_infraredfolder.moc"
