// Two devices syncing one address book of a real server, and a third client
// editing the server directly: what one side does reaches the other, edits
// merge, conflicts keep both versions, deletes and edits settle as a user
// expects, and faults on the way never double or lose a contact.

#include "data/FieldCatalogue.h"
#include "data/vcard/VCardCodec.h"
#include "device/ContactsDatabase.h"
#include "device/SyncLedger.h"
#include "support/DavTestClient.h"
#include "support/FaultProxy.h"
#include "support/RadicaleServer.h"
#include "support/SyncSide.h"
#include "sync/CardMerge.h"
#include "sync/ResourceName.h"

#include <QTest>

#include <sqlite3.h>

namespace {

using Texts = QList<QPair<std::uint16_t, QString>>;

// Builds a minimal vCard 3.0 with CRLF line ends. The texts go in as they are, without escaping,
// so a caller must not pass semicolons, commas, backslashes or line breaks. For example
// card("direct-1", "Lee", "Kim") gives "N:Lee;Kim;;;" and "FN:Kim Lee", and with no number given
// there is no TEL line at all.
QByteArray card(const QString &uid, const QString &last, const QString &first, const QString &tel = QString())
{
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid.toUtf8() + "\r\nN:" + last.toUtf8() + ";"
                     + first.toUtf8() + ";;;\r\nFN:" + first.toUtf8() + " " + last.toUtf8() + "\r\n";
    if (!tel.isEmpty())
        out += "TEL;TYPE=HOME:" + tel.toUtf8() + "\r\n";
    return out + "END:VCARD\r\n";
}

// Reads the store's own write counter from the database file under root, so that a test can
// compare it before and after a sync. The result is -1 when the file cannot be opened or the query
// yields no row.
std::int64_t storeWrites(const QString &root)
{
    sqlite3 *db = nullptr;
    std::int64_t writes = -1;
    // A separate read-only connection, so that taking the measurement cannot itself write to the
    // store.
    if (sqlite3_open_v2(qPrintable(root + QStringLiteral("/Telvane.db")), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT writes FROM telvane_store", -1, &query, nullptr) == SQLITE_OK
            && sqlite3_step(query) == SQLITE_ROW)
            writes = sqlite3_column_int64(query, 0);
        // The statement must be finalized before the close, because sqlite3_close refuses a
        // connection that still has open statements. If the prepare failed the pointer is null,
        // which sqlite3_finalize accepts.
        sqlite3_finalize(query);
    }
    // Outside the if on purpose: SQLite usually hands out a connection even when opening fails,
    // and that one has to be closed too.
    sqlite3_close(db);
    return writes;
}

} // namespace

// One server process serves all tests of this class. What keeps them apart is that each test, and
// each data row of a test, asks newBook() for its own address book and creates its own SyncSide
// objects on the stack.
class SyncEngineTest : public QObject
{
    Q_OBJECT

private:
    // A fresh address book for each test.
    QUrl newBook()
    {
        // The counter is raised before use and never reset, so the names run book1, book2 and so
        // on, and no two tests of a run meet in the same book.
        const QUrl url = m_server.createAddressBook(QStringLiteral("book%1").arg(++m_books));
        // When the book could not be made, the server's log is the useful clue, so it is printed
        // before the empty URL is returned.
        if (url.isEmpty())
            qWarning("%s", m_server.log().constData());
        return url;
    }
    // Asks the server itself, not a sync side. The tests with a FaultProxy pass the direct book
    // URL here too, so proxy rules cannot distort what the sides are compared with.
    QMap<QString, ContactRecord> onServer(const QUrl &book)
    {
        return serverContactsByUid(book, m_server.userName(), m_server.password());
    }
    // The URL decides the route: with a book URL that carries the proxy's port, the requests of
    // this side pass through the FaultProxy.
    void join(SyncSide &side, const QUrl &book) { side.addAccount(book, m_server.userName(), m_server.password()); }
    // Both sides hold what the server holds.
    void expectSettled(const QUrl &book, const QList<SyncSide *> &sides)
    {
        // Read once and used for each side, so sides that match this snapshot also match each
        // other. A failed check in this helper returns only from the helper: the test is marked as
        // failed, but its caller runs on.
        const QMap<QString, ContactRecord> server = onServer(book);
        for (SyncSide *side : sides) {
            QString why;
            QVERIFY2(sameContacts(side->contactsByUid(), server, why), qPrintable(why));
            // The comparison above goes by UID, and a map has one entry per key, so a second
            // contact with the same UID would not show there. The plain count does show it.
            QCOMPARE(side->count(), server.size()); // no contact twice
        }
    }
    DavTestClient client() { return DavTestClient(m_server.userName(), m_server.password()); }

    RadicaleServer m_server;
    int m_books = 0;

private slots:
    // Qt Test runs this before the first test. A skip here skips the tests of the whole class, so
    // a machine without a usable server reports skipped tests and not failures.
    void initTestCase()
    {
        QString why;
        if (!m_server.start(why))
            QSKIP(qPrintable(why));
    }

    void contactsTravelBothWays()
    {
        const QUrl book = newBook();
        SyncSide a, b;
        join(a, book);
        join(b, book);
        a.add({{PropId::LastName, QStringLiteral("Smith")}, {PropId::FirstName, QStringLiteral("Ann")}});
        carddav::SyncSummary summary;
        QVERIFY(a.sync(summary));
        QCOMPARE(summary.up, 1);
        QVERIFY(b.sync(summary));
        QCOMPARE(summary.down, 1);
        // The test gave the contact no UID, so this is the one assigned by the code under test.
        // Taking the first key is enough, as the book holds a single contact.
        const QString uid = a.contactsByUid().firstKey();
        QVERIFY(!uid.isEmpty());
        QCOMPARE(b.byUid(uid).text(PropId::FirstName), QStringLiteral("Ann"));
        // The card is under the name its UID gives, so a send made again
        // finds it.
        QVERIFY(client().get(m_server.baseUrl().resolved(QUrl(book.path() + carddav::resourceNameForUid(uid)))).status
                == 200);

        // A third client adds a card; both sides get it.
        QCOMPARE(client().put(book.resolved(QUrl(QStringLiteral("third.vcf"))),
                              card(QStringLiteral("third-1"), QStringLiteral("Jones"), QStringLiteral("Bo")),
                              {{"If-None-Match", "*"}})
                     .status,
                 201);
        QVERIFY(a.sync());
        QVERIFY(b.sync());
        // The contact is looked up by the UID inside the card, third-1, and not by the name
        // third.vcf under which the third client stored it.
        QCOMPARE(a.byUid(QStringLiteral("third-1")).text(PropId::LastName), QStringLiteral("Jones"));
        expectSettled(book, {&a, &b});
    }

    void editsMerge_data()
    {
        // Each row holds one edit by A and one by B. A fieldB of 0 means that B edits nothing, and
        // editsMerge() then skips both B's edit and the check of its value.
        QTest::addColumn<int>("fieldA");
        QTest::addColumn<QString>("valueA");
        QTest::addColumn<int>("fieldB");
        QTest::addColumn<QString>("valueB");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("one side") << int(PropId::HomeTel) << "555-0101" << 0 << "" << false;
        QTest::newRow("different fields") << int(PropId::HomeTel) << "555-0101" << int(PropId::Company) << "Acme"
                                          << false;
        QTest::newRow("same field, same value") << int(PropId::Company) << "Acme" << int(PropId::Company) << "Acme"
                                                << false;
        // The one row that must conflict: both sides change Company, to different values. The row
        // before it shows that touching the same field is not enough when the values agree.
        QTest::newRow("same field, different values")
            << int(PropId::Company) << "Acme" << int(PropId::Company) << "Globex" << true;
    }
    void editsMerge()
    {
        QFETCH(int, fieldA);
        QFETCH(QString, valueA);
        QFETCH(int, fieldB);
        QFETCH(QString, valueB);
        QFETCH(bool, conflict);
        const QUrl book = newBook();
        SyncSide a, b;
        join(a, book);
        join(b, book);
        const ObjectId inA = a.add({{PropId::LastName, QStringLiteral("Smith")}, {PropId::FirstName, QStringLiteral("Ann")}});
        QVERIFY(a.sync());
        QVERIFY(b.sync());
        const QString uid = a.contactsByUid().firstKey();
        const ObjectId inB = b.byUid(uid).oid();
        QVERIFY(inB != 0);

        // Both edits are made before either side syncs again, so each starts from the same synced
        // version and B's edit knows nothing of A's.
        a.setText(inA, std::uint16_t(fieldA), valueA);
        if (fieldB != 0)
            b.setText(inB, std::uint16_t(fieldB), valueB);
        carddav::SyncSummary summary;
        // The order matters: A goes first, so its value is on the server when B arrives with an
        // unsent edit. The checks below rely on A's value being the one that stays.
        QVERIFY(a.sync(summary));
        QVERIFY(b.sync(summary)); // B meets A's change
        // The summary holds the result of B's sync here, which is the one that has to merge and so
        // the one that counts the conflict.
        QCOMPARE(summary.conflicts, conflict ? 1 : 0);
        // A has not yet seen what B sent, be it the merged card or the conflict copy, so it needs
        // another turn before the two sides can be compared.
        QVERIFY(a.sync());
        QVERIFY(b.sync());

        const ContactRecord merged = a.byUid(uid);
        QCOMPARE(b.byUid(uid).text(std::uint16_t(fieldA)), merged.text(std::uint16_t(fieldA)));
        if (conflict) {
            // The server's value (A's, sent first) stays; B's version is kept
            // beside it, filed under "Conflict", on both sides.
            QCOMPARE(merged.text(std::uint16_t(fieldA)), valueA);
            // In the conflict row A ends with two contacts: the original with Company "Acme" and
            // one copy with "Globex". Only A is searched for the copy; expectSettled() below shows
            // that B and the server hold the same.
            int copies = 0;
            for (const ContactRecord &contact : a.contactsByUid())
                if (contact.text(PropId::Categories).contains(QStringLiteral("Conflict"))) {
                    ++copies;
                    QCOMPARE(contact.text(std::uint16_t(fieldB)), valueB);
                    // The copy has to be the whole contact and not just the disputed field, so a
                    // name that neither side touched is checked as well.
                    QCOMPARE(contact.text(PropId::FirstName), QStringLiteral("Ann"));
                }
            QCOMPARE(copies, 1);
        } else {
            QCOMPARE(merged.text(std::uint16_t(fieldA)), valueA);
            if (fieldB != 0)
                QCOMPARE(merged.text(std::uint16_t(fieldB)), valueB);
        }
        expectSettled(book, {&a, &b});
    }

    void deleteAgainstEdit_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::newRow("the delete reaches the server first") << true;
        QTest::newRow("the edit reaches the server first") << false;
    }
    // Runs the same pair of changes in both orders. With the delete first, B brings an edit for a
    // card that is gone from the server; with the edit first, A brings a delete for a card that
    // has changed meanwhile. Both must end alike.
    void deleteAgainstEdit()
    {
        QFETCH(bool, deleteFirst);
        const QUrl book = newBook();
        SyncSide a, b;
        join(a, book);
        join(b, book);
        const ObjectId inA = a.add({{PropId::LastName, QStringLiteral("Smith")}});
        QVERIFY(a.sync());
        QVERIFY(b.sync());
        const QString uid = a.contactsByUid().firstKey();
        a.remove(inA);
        b.setText(b.byUid(uid).oid(), PropId::HomeTel, QStringLiteral("555-0199"));
        if (deleteFirst) {
            QVERIFY(a.sync());
            QVERIFY(b.sync());
        } else {
            QVERIFY(b.sync());
            QVERIFY(a.sync());
        }
        // With the delete first, A finished its sync before B sent the edit, so only a further
        // turn can bring the contact back to A.
        QVERIFY(a.sync());
        QVERIFY(b.sync());
        // The edit beats the delete: the edited contact is back everywhere.
        QCOMPARE(a.count(), 1);
        // Taken as the only contact and not looked up by the old UID, so the test does not demand
        // that the contact returns under the same UID.
        const ContactRecord back = a.contactsByUid().first();
        QCOMPARE(back.text(PropId::HomeTel), QStringLiteral("555-0199"));
        expectSettled(book, {&a, &b});
    }

    void deletesSettle()
    {
        const QUrl book = newBook();
        SyncSide a, b;
        join(a, book);
        join(b, book);
        const ObjectId one = a.add({{PropId::LastName, QStringLiteral("One")}});
        const ObjectId two = a.add({{PropId::LastName, QStringLiteral("Two")}});
        a.add({{PropId::LastName, QStringLiteral("Three")}});
        QVERIFY(a.sync());
        QVERIFY(b.sync());
        QCOMPARE(b.count(), 3);
        // One deleted on both sides, one on one side only, and the third
        // client deletes the third.
        const QString uidOne = ContactRecord(one, a.database().storedAt(a.database().positionOf(one))).text(PropId::Uid);
        // Both UIDs are read before the removals, while the records can still be found in A.
        // uidOne then finds the same contact in B, and uidTwo later shows that it has gone from
        // there.
        const QString uidTwo = ContactRecord(two, a.database().storedAt(a.database().positionOf(two))).text(PropId::Uid);
        a.remove(one);
        b.remove(b.byUid(uidOne).oid());
        a.remove(two);
        carddav::SyncSummary summary;
        QVERIFY(a.sync(summary));
        // B's own delete of "One" meets a card that A has already removed from the server, which
        // must count as done and not as an error. "Two" has to disappear from B through this sync.
        QVERIFY(b.sync(summary));
        QVERIFY(!b.contactsByUid().contains(uidTwo));
        const QMap<QString, ContactRecord> server = onServer(book);
        QCOMPARE(server.size(), 1);
        const QString uidThree = server.firstKey();
        // A sent this card, so its resource name can be worked out from the UID.
        const QString resource = carddav::resourceNameForUid(uidThree);
        const DavTestClient::Reply current = client().get(book.resolved(QUrl(resource)));
        // If-Match ties the delete to the version just read. Servers may answer a successful
        // delete with 200 or 204, so both are accepted below.
        const int removed = client().remove(book.resolved(QUrl(resource)), {{"If-Match", current.etag}}).status;
        QVERIFY2(removed == 200 || removed == 204, qPrintable(QString::number(removed)));
        QVERIFY(a.sync());
        QVERIFY(b.sync());
        QCOMPARE(a.count(), 0);
        QCOMPARE(b.count(), 0);
        // Nothing is left to do: no tombstone, no link.
        device::SyncLedger ledger(a.database());
        std::vector<device::SyncTombstone> tombstones;
        // The call's own result is checked before the list is, as a failed read could also leave
        // the list empty.
        QVERIFY(ledger.tombstones(a.accountId(), tombstones));
        QVERIFY(tombstones.empty());
    }

    void thirdClientEditsTheServer()
    {
        const QUrl book = newBook();
        SyncSide a;
        join(a, book);
        const QUrl url = book.resolved(QUrl(QStringLiteral("direct.vcf")));
        QCOMPARE(client().put(url, card(QStringLiteral("direct-1"), QStringLiteral("Lee"), QStringLiteral("Kim")),
                              {{"If-None-Match", "*"}}).status,
                 201);
        QVERIFY(a.sync());
        // The current ETag is needed for the If-Match of the replacement, so that it overwrites
        // exactly the version read here.
        const DavTestClient::Reply before = client().get(url);
        const int replaced = client().put(url, card(QStringLiteral("direct-1"), QStringLiteral("Lee"), QStringLiteral("Kim"),
                                                    QStringLiteral("555-0123")),
                                          {{"If-Match", before.etag}}).status;
        QVERIFY2(replaced == 201 || replaced == 204, qPrintable(QString::number(replaced)));
        carddav::SyncSummary summary;
        QVERIFY(a.sync(summary));
        QCOMPARE(summary.down, 1);
        QCOMPARE(a.byUid(QStringLiteral("direct-1")).text(PropId::HomeTel), QStringLiteral("555-0123"));
        // A change here goes back under the third client's own name for it.
        a.setText(a.byUid(QStringLiteral("direct-1")).oid(), PropId::Company, QStringLiteral("Initech"));
        QVERIFY(a.sync(summary));
        QCOMPARE(summary.up, 1);
        QVERIFY(client().get(url).body.contains("Initech"));
        expectSettled(book, {&a});
    }

    // Cards imported here from the server before the account existed are
    // linked at the first sync, never sent a second time.
    void firstSyncLinksTheSameCards()
    {
        const QUrl book = newBook();
        QByteArray file;
        for (int i = 0; i < 20; ++i) {
            const QByteArray one = card(QStringLiteral("same-%1").arg(i), QStringLiteral("Last%1").arg(i),
                                        QStringLiteral("First"));
            // The book is new, so 201 also confirms that each of the 20 names was created and none
            // replaced.
            QCOMPARE(client().put(book.resolved(QUrl(QStringLiteral("same-%1.vcf").arg(i))), one).status, 201);
            file += one;
        }
        SyncSide a;
        const vcard::ReadContacts read = vcard::readContacts(file);
        std::vector<QByteArray> encoded;
        for (const ContactRecord &record : read.contacts)
            encoded.push_back(record.encoded());
        // The contacts go straight into the database before the account is joined, so at the first
        // sync the side holds 20 cards that it has never exchanged with this server.
        QVERIFY(a.database().addMany(encoded));
        join(a, book);
        carddav::SyncSummary summary;
        QVERIFY(a.sync(summary));
        QCOMPARE(summary.up, 0);
        QCOMPARE(summary.conflicts, 0);
        // Linking keeps 20 contacts; taking the server's cards as new ones would give 40.
        QCOMPARE(a.count(), 20);
        expectSettled(book, {&a});
    }

    void noChangeSyncIsOneRequestAndWritesNothing()
    {
        const QUrl book = newBook();
        FaultProxy proxy(m_server.port());
        QVERIFY(proxy.start());
        SyncSide a;
        QUrl viaProxy = book;
        // Only the port differs from the direct URL, so the path of the book stays the same
        // through the proxy.
        viaProxy.setPort(proxy.port());
        join(a, viaProxy);
        a.add({{PropId::LastName, QStringLiteral("Quiet")}});
        QVERIFY(a.sync());
        QVERIFY(a.sync()); // takes in the ETag its own send left
        const std::int64_t writes = storeWrites(a.rootPath());
        // Forgets the requests of the two syncs above, so the count below belongs to the next sync
        // alone.
        proxy.clearRequests();
        carddav::SyncSummary summary;
        QVERIFY(a.sync(summary));
        QCOMPARE(proxy.requests().size(), 1);
        QVERIFY(proxy.requests().first().startsWith("REPORT "));
        QCOMPARE(storeWrites(a.rootPath()), writes);
        QVERIFY(!summary.changedAnything());
    }

    // Each fault on the way, then a sync without it: both sides equal, no
    // contact twice, nothing lost.
    void faultsConverge_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("fault");
        using F = FaultProxy::Fault;
        const QList<QByteArray> methods{"PUT", "DELETE", "REPORT"};
        const QList<std::pair<F, const char *>> faults{{F::DropResponse, "answer lost"},
                                                       {F::CutBody, "body cut"},
                                                       {F::Answer500, "500"},
                                                       {F::Answer503, "503"},
                                                       {F::Answer412, "412"}};
        // Crosses 3 methods with 5 faults into 15 rows, with names such as "PUT, answer lost".
        for (const QByteArray &method : methods)
            for (const auto &[fault, name] : faults)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromLatin1(method), QLatin1String(name))))
                    << method << int(fault);
    }
    // A talks through the proxy and B straight to the server, so the fault can only strike A. The
    // changes waiting in A include an add, an edit and a delete, which gives A cause to send PUT
    // and DELETE as well as the REPORT that lists the book.
    void faultsConverge()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, fault);
        const QUrl book = newBook();
        FaultProxy proxy(m_server.port());
        QVERIFY(proxy.start());
        QUrl viaProxy = book;
        viaProxy.setPort(proxy.port());
        SyncSide a, b;
        join(a, viaProxy);
        join(b, book);
        const ObjectId edited = a.add({{PropId::LastName, QStringLiteral("Edited")}});
        const ObjectId deleted = a.add({{PropId::LastName, QStringLiteral("Deleted")}});
        QVERIFY(a.sync());
        QVERIFY(b.sync());
        // Changes on both sides: new, changed and deleted here; new and
        // changed there.
        a.add({{PropId::LastName, QStringLiteral("New here")}});
        a.setText(edited, PropId::HomeTel, QStringLiteral("555-0100"));
        a.remove(deleted);
        b.add({{PropId::LastName, QStringLiteral("New there")}});
        // B sends its new contact before A's disturbed sync, so A has something to fetch as well
        // as something to send when the fault strikes.
        QVERIFY(b.sync());

        proxy.addRule({method, QString(), FaultProxy::Fault(fault), 0, 1, 1, QByteArray()});
        static_cast<void>(a.sync()); // may fail: the next one must settle it
        // Proves that the fault really struck, and just once. Without this check, a row whose
        // method was never requested would pass without testing anything.
        QCOMPARE(proxy.faultsFired(), 1);
        proxy.clearRules();
        QVERIFY(a.sync());
        QVERIFY(b.sync());
        // B takes over what A managed to send, and the last turn gives A whatever B may have sent
        // in its own sync.
        QVERIFY(a.sync());
        expectSettled(book, {&a, &b});
        // Three remain: "Edited", "New here" and "New there". "Deleted" must not come back, and a
        // PUT that was repeated after a lost answer must not leave a second "New here".
        QCOMPARE(a.count(), 3);
    }

    // A server's answer that holds something else than a card where a card
    // should be: that card is refused and told, the others are taken.
    void cardsThatAreNoCardsAreRefused()
    {
        const QUrl book = newBook();
        const QByteArray good = card(QStringLiteral("good-1"), QStringLiteral("Good"), QString());
        QCOMPARE(client().put(book.resolved(QUrl(QStringLiteral("good.vcf"))), good).status, 201);
        // Stored as a valid card, so that the server's real listing names both resources. Only the
        // later answer with the contents is replaced.
        QCOMPARE(client().put(book.resolved(QUrl(QStringLiteral("bad.vcf"))),
                              card(QStringLiteral("bad-1"), QStringLiteral("Bad"), QString()))
                     .status,
                 201);
        FaultProxy proxy(m_server.port());
        QVERIFY(proxy.start());
        const QByteArray path = book.path().toUtf8();
        // Both entries are well formed, with an ETag and status 200, and their hrefs are built
        // from the book's real path. The only thing wrong is the text in the second address-data,
        // so that alone can cause the refusal.
        const QByteArray answer =
            "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
            "<response><href>" + path + "good.vcf</href><propstat><prop><getetag>\"g\"</getetag><C:address-data>"
            + good + "</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>"
            "<response><href>" + path + "bad.vcf</href><propstat><prop><getetag>\"b\"</getetag><C:address-data>"
            "This is no card at all.</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>"
            "</multistatus>";
        // The first REPORT lists the cards, the second fetches them.
        proxy.addRule({"REPORT", QString(), FaultProxy::Fault::ReplaceBody, 1, 1, 1, answer});
        QUrl viaProxy = book;
        viaProxy.setPort(proxy.port());
        SyncSide a;
        join(a, viaProxy);
        carddav::SyncSummary summary;
        const Status synced = a.sync(summary);
        // One unreadable card must not fail the whole sync: it succeeds, and the card is reported
        // in the summary's problems by its resource name.
        QVERIFY2(synced, qPrintable(synced.message()));
        QCOMPARE(a.count(), 1);
        QCOMPARE(summary.problems.size(), 1);
        QVERIFY2(summary.problems.first().contains(QStringLiteral("bad.vcf")), qPrintable(summary.problems.first()));
    }
};

// Runs the tests with a QCoreApplication, which gives an event loop without needing a display.
QTEST_GUILESS_MAIN(SyncEngineTest)
#include "tst_syncengine.moc"
