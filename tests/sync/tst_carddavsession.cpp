// The CardDAV session against a real server (Radicale of the test's own on a
// loopback port): discovery from the places users give, changes and listings,
// downloads in batches, conditional writes, the login and the certificate
// refused, and, through the fault relay, a busy server waited for, failures
// and hostile or oversized answers refused without harm, and a cancel from
// another thread.

#include "support/DavTestClient.h"
#include "support/FaultProxy.h"
#include "support/RadicaleServer.h"
#include "sync/CardDav.h"
#include "sync/DavClient.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

using namespace carddav;

// Lets a fault be a column of a test's data table, as meetsFaults_data() uses it. The macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(FaultProxy::Fault)

namespace {

// The name is written both as FN and as the first part of N. Lines end in CRLF and nothing varies
// between calls, so tests can compare a downloaded card with these bytes exactly.
QByteArray card(const QByteArray &uid, const QByteArray &name)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name
           + ";;;;\r\nEND:VCARD\r\n";
}

QStringList resourcesOf(const QList<CardVersion> &cards)
{
    QStringList names;
    for (const CardVersion &c : cards)
        names.append(c.resource);
    // Sorted so that a comparison does not depend on the order in which the server lists its
    // cards. Expected lists have to be written in sorted order too.
    names.sort();
    return names;
}

// The same URL on another port (the fault relay's).
QUrl throughPort(QUrl url, quint16 port)
{
    url.setPort(port);
    return url;
}

// A hostile server of the test's own: answers every request with a 207
// head without a length and then streams bytes until the client hangs up.
class EndlessServer final : public QTcpServer
{
public:
    // Port 0 lets the system pick a free port, which serverPort() then tells.
    bool start() { return listen(QHostAddress::LocalHost, 0); }
    // Bytes handed to the sockets for writing, not bytes the client has read; the two can differ
    // by what is still buffered.
    qint64 sent = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            // A request can arrive in several pieces, with readyRead for each. The mark on the
            // socket makes sure the head goes out once.
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            // Without a Content-Length the body lasts until the connection closes, so the client
            // cannot know its size beforehand. The displayname element stays open, and the filler
            // that follows is plain text inside it.
            socket->write("HTTP/1.0 207 Multi-Status\r\nContent-Type: application/xml\r\n\r\n"
                          "<multistatus xmlns=\"DAV:\"><response><href>/a/</href><propstat><prop><displayname>");
            more(socket);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
            // Adds a chunk only when less than 1 MiB is waiting, so the buffer stays below 2 MiB
            // however long the stream gets.
            if (socket->bytesToWrite() < 1024 * 1024)
                more(socket);
        });
        // The socket is a child of the server and would otherwise stay until the server itself
        // goes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void more(QTcpSocket *socket)
    {
        const QByteArray chunk(1024 * 1024, 'x');
        // The bound ends the stream even for a client that never hangs up.
        // refusesOversizedAnswers() relies on it: a total below the bound shows that the client
        // left first.
        if (socket->state() == QAbstractSocket::ConnectedState && sent < 2 * MaxBodyBytes) {
            socket->write(chunk);
            sent += chunk.size();
        }
    }
};

} // namespace

// All the tests share one server, started in initTestCase(), and most make an address book of
// their own on it. Qt Test runs the slots in the order they are declared, and discovers() needs
// that: it expects to find only its own two address books, so a test that makes others must come
// after it.
class TestCardDavSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void discovers_data();
    void discovers();
    void discoversThroughTheWellKnownAddress();
    void followsChanges();
    void followsAListCutShort_data();
    void followsAListCutShort();
    void fetchesInBatches();
    void stopsAtTakesFailure();
    void fetchesOneCard();
    void writesConditionally();
    void removesConditionally();
    void refusesTheLogin_data();
    void refusesTheLogin();
    void refusesAnUnverifiedCertificate();
    void meetsFaults_data();
    void meetsFaults();
    void refusesHostileAnswers_data();
    void refusesHostileAnswers();
    void refusesOversizedAnswers();
    void cancelsFromAnotherThread();
    void givesUpOnASilentServer();

private:
    // A new address book of its own for one test.
    QUrl newBook(const QString &displayName = QString());
    ServerLogin login() const;
    // A fault relay in front of the server, started, with `rule` (none when
    // its fault is unset); empty when it cannot listen.
    std::unique_ptr<FaultProxy> relay(const std::optional<FaultProxy::Rule> &rule = std::nullopt);
    // `count` cards written into `book`'s folder: "c<i>.vcf" with UID "u<i>".
    QList<QPair<QString, QByteArray>> seed(const QUrl &book, int count);

    RadicaleServer m_server;
    int m_books = 0;
};

void TestCardDavSession::initTestCase()
{
    QString why;
    // Skipping in initTestCase() skips every test of the class, so a machine without the server
    // reports no failures.
    if (!m_server.start(why))
        QSKIP(qPrintable(why));
}

QUrl TestCardDavSession::newBook(const QString &displayName)
{
    // The counter gives each call a new folder, "book1", then "book2", so cards left by an earlier
    // test cannot turn up in a later one.
    const QUrl url = m_server.createAddressBook(QStringLiteral("book%1").arg(++m_books), displayName);
    // The empty URL is passed on after the warning; callers check for it before they use the book.
    if (url.isEmpty())
        qWarning("The server made no address book: %s", m_server.log().constData());
    return url;
}

ServerLogin TestCardDavSession::login() const
{
    ServerLogin login;
    login.url = m_server.baseUrl();
    login.userName = m_server.userName();
    login.password = m_server.password();
    return login;
}

std::unique_ptr<FaultProxy> TestCardDavSession::relay(const std::optional<FaultProxy::Rule> &rule)
{
    // Without a rule the relay is there for its port and its list of requests, by which tests see
    // what the session sent.
    auto proxy = std::make_unique<FaultProxy>(m_server.port());
    if (!proxy->start())
        return nullptr;
    if (rule)
        proxy->addRule(*rule);
    return proxy;
}

QList<QPair<QString, QByteArray>> TestCardDavSession::seed(const QUrl &book, int count)
{
    QList<QPair<QString, QByteArray>> cards;
    for (int i = 0; i < count; ++i)
        cards.append({QStringLiteral("c%1.vcf").arg(i), card("u" + QByteArray::number(i), "Card " + QByteArray::number(i))});
    // The server helper wants the folder's name alone: "/tester/book5/" gives "book5".
    const QString name = book.path().section(u'/', -2, -2);
    if (!m_server.seedCards(name, cards))
        qWarning("The cards could not be seeded into %s", qPrintable(name));
    return cards;
}

void TestCardDavSession::discovers_data()
{
    QTest::addColumn<QString>("path"); // what the user gives, under the server's origin
    QTest::addColumn<QStringList>("books");

    // Made in discovers() before the first row runs.
    const QString user = QStringLiteral("/tester/");
    // Each expected text is the path, the display name and "sync" when sync-collection is offered.
    // The second book is made without a display name, and its folder name is expected in that
    // place.
    QTest::newRow("the server") << "/" << QStringList{"/tester/home1/ Home one sync", "/tester/home2/ home2 sync"};
    QTest::newRow("no path at all") << "" << QStringList{"/tester/home1/ Home one sync", "/tester/home2/ home2 sync"};
    QTest::newRow("the principal") << user << QStringList{"/tester/home1/ Home one sync", "/tester/home2/ home2 sync"};
    // The path is given without its closing slash and the result has one. Pointing at one address
    // book finds that book alone, not its neighbour.
    QTest::newRow("an address book") << "/tester/home2" << QStringList{"/tester/home2/ home2 sync"};
}

void TestCardDavSession::discovers()
{
    QFETCH(QString, path);
    QFETCH(QStringList, books);
    // The rows share one server, so the books are made once, in the first row; the later rows
    // depend on that row having run.
    if (QTest::currentDataTag() == QLatin1String("the server")) {
        // This run's server holds only these two address books so far.
        QVERIFY(!m_server.createAddressBook(QStringLiteral("home1"), QStringLiteral("Home one")).isEmpty());
        QVERIFY(!m_server.createAddressBook(QStringLiteral("home2")).isEmpty());
    }
    ServerLogin given = login();
    given.url.setPath(path);
    QList<AddressBookInfo> found;
    const Status status = discoverAddressBooks(given, found);
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QStringList seen;
    for (const AddressBookInfo &book : std::as_const(found)) {
        // With the path removed, what is left to compare is the scheme, host and port: every book
        // found must lie on the server that was asked.
        QCOMPARE(book.url.adjusted(QUrl::RemovePath), m_server.baseUrl().adjusted(QUrl::RemovePath));
        seen.append(QStringLiteral("%1 %2 %3").arg(book.url.path(), book.displayName,
                                                   book.syncCollection ? QStringLiteral("sync") : QStringLiteral("-")));
    }
    seen.sort();
    QCOMPARE(seen, books);
}

void TestCardDavSession::discoversThroughTheWellKnownAddress()
{
    // Radicale answers /.well-known/carddav with a redirect to "/".
    const std::unique_ptr<FaultProxy> proxy = relay();
    QVERIFY(proxy);
    ServerLogin given = login();
    // The login points at the relay, so its list holds the requests in the order sent. The second
    // one appears there only if the redirect is followed back through the relay's port.
    given.url = proxy->baseUrl();
    QList<AddressBookInfo> found;
    const Status status = discoverAddressBooks(given, found);
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QVERIFY(!found.isEmpty());
    const QList<QByteArray> requests = proxy->requests();
    QVERIFY2(requests.size() >= 2, requests.join(", ").constData());
    QCOMPARE(requests.at(0), QByteArray("PROPFIND /.well-known/carddav"));
    QCOMPARE(requests.at(1), QByteArray("PROPFIND /"));
}

void TestCardDavSession::followsChanges()
{
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    // A separate client plays another device: the session can learn of its writes only from the
    // server.
    DavTestClient third(m_server.userName(), m_server.password());
    CardDavSession session(login(), book);

    // Starts as false, so a call that succeeds without setting it fails the check below.
    bool offered = false;
    QVERIFY(session.supportsSyncCollection(offered).isOk());
    QVERIFY(offered);

    // A name with '@', which the server writes as "%40", is one name.
    const QStringList names{QStringLiteral("a.vcf"), QStringLiteral("b@host.vcf"), QStringLiteral("c.vcf")};
    QMap<QString, QByteArray> etags;
    for (const QString &name : names) {
        const DavTestClient::Reply put = third.put(session.resourceUrl(name), card(name.toUtf8(), "First"));
        QCOMPARE(put.status, 201);
        etags.insert(name, put.etag);
    }

    CollectionChanges first;
    // An empty token asks for the whole collection, so all three cards count as changed and none
    // as removed.
    Status status = session.changesSince(QString(), first);
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QCOMPARE(resourcesOf(first.changed), names);
    for (const CardVersion &c : std::as_const(first.changed))
        QCOMPARE(c.etag, etags.value(c.resource));
    QVERIFY(first.removed.isEmpty());
    QVERIFY(first.refused.isEmpty());
    QVERIFY(!first.syncToken.isEmpty());

    QList<CardVersion> listed;
    QStringList refused;
    // Lists the cards without a token. Both ways must give the same names and etags for the same
    // state of the book.
    status = session.listCards(listed, refused);
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QCOMPARE(resourcesOf(listed), names);
    for (const CardVersion &c : std::as_const(listed))
        QCOMPARE(c.etag, etags.value(c.resource));
    QVERIFY(refused.isEmpty());

    // The third client edits one, removes one and adds one.
    const DavTestClient::Reply edited = third.put(session.resourceUrl(names[1]), card("b@host.vcf", "Edited"));
    // The server answers 201 to an overwrite as well as to a new card, so the status does not tell
    // the two apart.
    QCOMPARE(edited.status, 201);
    QCOMPARE(third.remove(session.resourceUrl(names[2])).status, 200);
    const DavTestClient::Reply added = third.put(session.resourceUrl(QStringLiteral("d.vcf")), card("d", "New"));
    QCOMPARE(added.status, 201);

    CollectionChanges later;
    // From the first token on, b was edited, c removed and d added. The untouched a.vcf must not
    // appear.
    status = session.changesSince(first.syncToken, later);
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QCOMPARE(resourcesOf(later.changed), (QStringList{QStringLiteral("b@host.vcf"), QStringLiteral("d.vcf")}));
    for (const CardVersion &c : std::as_const(later.changed))
        QCOMPARE(c.etag, c.resource == u"d.vcf" ? added.etag : edited.etag);
    QCOMPARE(later.removed, QStringList{QStringLiteral("c.vcf")});
    QVERIFY(later.syncToken != first.syncToken);

    CollectionChanges none;
    // With nothing changed, both lists are empty and the token stays the same, so asking again
    // later starts from the same point.
    QVERIFY(session.changesSince(later.syncToken, none).isOk());
    QVERIFY(none.changed.isEmpty() && none.removed.isEmpty());
    QCOMPARE(none.syncToken, later.syncToken);

    CollectionChanges forgotten;
    // The server does not know this token. The session reports that as NotFound, a code of its own
    // apart from Refused and Network.
    status = session.changesSince(QStringLiteral("http://radicale.org/ns/sync/0000"), forgotten);
    QCOMPARE(status.code(), Status::Code::NotFound);
}

void TestCardDavSession::followsAListCutShort_data()
{
    QTest::addColumn<int>("cutPages"); // answers the relay gives in the server's place, each cut short
    QTest::addColumn<bool>("ends");
    // With one cut page the relay answers the first REPORT and the server the second. With two,
    // the follow-up gets the same page with the same token again.
    QTest::newRow("one page cut short, then the rest") << 1 << true;
    QTest::newRow("cut short again from the same token") << 2 << false;
}

void TestCardDavSession::followsAListCutShort()
{
    QFETCH(int, cutPages);
    QFETCH(bool, ends);
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    DavTestClient third(m_server.userName(), m_server.password());
    // Talks to the server without the relay, to get a real token for the state in which only a.vcf
    // exists. The cut page below carries it, so the server can answer the follow-up with what came
    // later, b.vcf alone.
    CardDavSession direct(login(), book);
    QCOMPARE(third.put(direct.resourceUrl(QStringLiteral("a.vcf")), card("a", "A")).status, 201);
    CollectionChanges before;
    QVERIFY(direct.changesSince(QString(), before).isOk());
    QCOMPARE(third.put(direct.resourceUrl(QStringLiteral("b.vcf")), card("b", "B")).status, 201);

    // The first page: the collection says 507 (more to come), one removal,
    // and the token to go on from.
    const std::unique_ptr<FaultProxy> proxy =
        relay(FaultProxy::Rule{.method = "REPORT", .fault = FaultProxy::Fault::ReplaceBody, .times = cutPages,
                               .body = "<multistatus xmlns=\"DAV:\"><response><href>" + book.path().toUtf8()
                + "</href><status>HTTP/1.1 507 Insufficient Storage</status></response><response><href>"
                + book.path().toUtf8() + "a.vcf</href><status>HTTP/1.1 404 Not Found</status></response>"
                + "<sync-token>" + before.syncToken.toUtf8() + "</sync-token></multistatus>"});
    QVERIFY(proxy);
    CardDavSession session(login(), throughPort(book, proxy->port()));
    CollectionChanges changes;
    // One cut page traced: the relay's page gives a.vcf as removed and the token from before
    // b.vcf; the request with that token reaches the server and brings b.vcf and a newer token.
    // The result joins both pages, although a.vcf is in fact still on the server.
    const Status status = session.changesSince(QString(), changes);
    if (!ends) {
        // A page that ends at the token it started from makes no progress, and following it would
        // never end. The session refuses, and hands out nothing from the pages it had already
        // read.
        QCOMPARE(status.code(), Status::Code::Refused);
        QVERIFY(changes.changed.isEmpty() && changes.removed.isEmpty());
        return;
    }
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QCOMPARE(resourcesOf(changes.changed), QStringList{QStringLiteral("b.vcf")});
    QCOMPARE(changes.removed, QStringList{QStringLiteral("a.vcf")});
    QVERIFY(!changes.syncToken.isEmpty() && changes.syncToken != before.syncToken);
    QCOMPARE(proxy->requests().size(), 2);
}

void TestCardDavSession::fetchesInBatches()
{
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    // With "never.vcf" added below, 1051 names are asked for. At 100 a batch that makes 11
    // requests, ten full ones and one of 51 names, which is where both counts of 11 come from.
    const QList<QPair<QString, QByteArray>> cards = seed(book, 1050);
    const std::unique_ptr<FaultProxy> proxy = relay();
    QVERIFY(proxy);
    CardDavSession session(login(), throughPort(book, proxy->port()));
    DavTestClient third(m_server.userName(), m_server.password());
    // The session's URLs lead through the relay, so this removal is on its list too. The list is
    // therefore cleared before the download is counted.
    QCOMPARE(third.remove(session.resourceUrl(QStringLiteral("c7.vcf"))).status, 200);

    // Asked for in a shuffled order, with a card removed meanwhile and one
    // that never was.
    QStringList wanted;
    QMap<QString, QByteArray> bytes;
    for (const auto &[name, data] : cards) {
        wanted.append(name);
        bytes.insert(name, data);
    }
    std::shuffle(wanted.begin(), wanted.end(), *QRandomGenerator::global());
    // Put in after the shuffle, so the unknown name always falls into the sixth batch, among names
    // 500 to 599.
    wanted.insert(500, QStringLiteral("never.vcf"));
    constexpr int Batch = 100;

    QStringList got;
    int takes = 0;
    qsizetype reportsAtFirstTake = 0;
    proxy->clearRequests();
    // Failures in here are returned as a Status, which stops the download and is shown by the
    // check after it. QVERIFY and QCOMPARE cannot be used, since they return without a value.
    const Status status = session.fetchCards(wanted, Batch, [&](QList<FetchedCard> &batch, QStringList &refused) {
        if (takes++ == 0) {
            // This thread runs no event loop here: the next batch's request
            // reaches the server all the same.
            for (int i = 0; i < 500 && proxy->requests().size() < 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            reportsAtFirstTake = proxy->requests().size();
        }
        for (const FetchedCard &c : std::as_const(batch)) {
            if (c.data != bytes.value(c.resource) || c.etag.isEmpty())
                return Status::error(Status::Code::Corrupt, QStringLiteral("%1 came back other").arg(c.resource));
            got.append(c.resource);
        }
        // The removed card and the one that never was must not be listed as refused; they are
        // simply absent from the batches.
        if (!refused.isEmpty())
            return Status::error(Status::Code::Refused, refused.join(u' '));
        return Status::ok();
    });
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QCOMPARE(takes, 11);
    QStringList expected = wanted;
    expected.removeAll(QStringLiteral("c7.vcf"));
    expected.removeAll(QStringLiteral("never.vcf"));
    // Not sorted on purpose: the cards must come in the order asked for, with only the two absent
    // names missing.
    QCOMPARE(got, expected);
    QCOMPARE(proxy->requests().size(), 11);
    // The next batch was on its way while the first one was taken.
    QCOMPARE(reportsAtFirstTake, 2);
}

void TestCardDavSession::stopsAtTakesFailure()
{
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    const QList<QPair<QString, QByteArray>> cards = seed(book, 50);
    QStringList wanted;
    for (const auto &entry : cards)
        wanted.append(entry.first);
    CardDavSession session(login(), book);
    int takes = 0;
    // Fifty names at 10 a batch would make five takes. The second one fails, so its status must
    // come back unchanged and no third take may follow.
    const Status status = session.fetchCards(wanted, 10, [&](QList<FetchedCard> &, QStringList &) {
        return ++takes == 2 ? Status::error(Status::Code::DiskFull, QStringLiteral("The disk is full."))
                            : Status::ok();
    });
    QCOMPARE(status.code(), Status::Code::DiskFull);
    QCOMPARE(takes, 2);
}

void TestCardDavSession::fetchesOneCard()
{
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    CardDavSession session(login(), book);
    DavTestClient third(m_server.userName(), m_server.password());
    // The name holds a letter of two UTF-8 bytes, so the comparison below also shows that the text
    // is not converted on the way.
    const QByteArray bytes = card("one", "J\xc3\xb8rn");
    const DavTestClient::Reply put = third.put(session.resourceUrl(QStringLiteral("one@x.vcf")), bytes);
    QCOMPARE(put.status, 201);

    FetchedCard fetched;
    Status status = session.fetchCard(QStringLiteral("one%40x.vcf"), fetched);
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QCOMPARE(fetched.resource, QStringLiteral("one@x.vcf"));
    QCOMPARE(fetched.data, bytes);
    QCOMPARE(fetched.etag, put.etag);

    status = session.fetchCard(QStringLiteral("none.vcf"), fetched);
    QCOMPARE(status.code(), Status::Code::NotFound);
}

void TestCardDavSession::writesConditionally()
{
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    CardDavSession session(login(), book);
    DavTestClient third(m_server.userName(), m_server.password());
    const QString name = QStringLiteral("new@telvane.vcf");

    // Starts with a value that is not the expected one, so the check fails if the call leaves it
    // unset.
    WriteResult result = WriteResult::Gone;
    QByteArray etag;
    // IfNoneMatch writes only when the name is still free, so no etag is passed with it.
    Status status = session.putCard(name, card("new@telvane", "New"), Precondition::IfNoneMatch, {}, result, etag);
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QCOMPARE(result, WriteResult::Done);
    QVERIFY(!etag.isEmpty());
    QCOMPARE(third.get(session.resourceUrl(name)).etag, etag);

    // Sent again, as after a lost answer: the name is taken.
    status = session.putCard(name, card("new@telvane", "New"), Precondition::IfNoneMatch, {}, result, etag);
    // A failed precondition is an outcome, not an error: the status is ok and `result` tells what
    // happened. Callers have to look at both.
    QVERIFY(status.isOk());
    QCOMPARE(result, WriteResult::PreconditionFailed);

    // Read from the server again, because the refused write above was given the same `etag`
    // variable.
    const QByteArray first = third.get(session.resourceUrl(name)).etag;
    status = session.putCard(name, card("new@telvane", "Changed"), Precondition::IfMatch, first, result, etag);
    QVERIFY(status.isOk());
    QCOMPARE(result, WriteResult::Done);
    QVERIFY(!etag.isEmpty() && etag != first);
    QVERIFY(third.get(session.resourceUrl(name)).body.contains("FN:Changed"));

    // `first` is out of date since the write before. The write must be turned down, and the body
    // read afterwards must still be the changed one.
    status = session.putCard(name, card("new@telvane", "Stale"), Precondition::IfMatch, first, result, etag);
    QVERIFY(status.isOk());
    QCOMPARE(result, WriteResult::PreconditionFailed);
    QVERIFY(third.get(session.resourceUrl(name)).body.contains("FN:Changed"));

    // IfMatch on a name that does not exist gives Gone, which tells a card removed meanwhile from
    // one that was edited.
    status = session.putCard(QStringLiteral("gone.vcf"), card("gone", "Gone"), Precondition::IfMatch, first, result,
                             etag);
    QVERIFY(status.isOk());
    QCOMPARE(result, WriteResult::Gone);
}

void TestCardDavSession::removesConditionally()
{
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    CardDavSession session(login(), book);
    DavTestClient third(m_server.userName(), m_server.password());
    const QUrl url = session.resourceUrl(QStringLiteral("r.vcf"));
    const DavTestClient::Reply put = third.put(url, card("r", "R"));
    QCOMPARE(put.status, 201);

    WriteResult result = WriteResult::Done;
    // The etag is passed with its quotation marks, as the server gives them. It matches no state
    // of the card, so the card must still be there afterwards.
    QVERIFY(session.removeCard(QStringLiteral("r.vcf"), "\"stale\"", result).isOk());
    QCOMPARE(result, WriteResult::PreconditionFailed);
    QCOMPARE(third.get(url).status, 200);
    QVERIFY(session.removeCard(QStringLiteral("r.vcf"), put.etag, result).isOk());
    QCOMPARE(result, WriteResult::Done);
    QCOMPARE(third.get(url).status, 404);
    // Removing a card that is already gone is no error either; the status is ok and the result is
    // Gone.
    QVERIFY(session.removeCard(QStringLiteral("r.vcf"), put.etag, result).isOk());
    QCOMPARE(result, WriteResult::Gone);
}

void TestCardDavSession::refusesTheLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("inTheUrl");
    QTest::addColumn<QString>("sentence");
    // The first sentence has to be the whole message, since the session's message is compared with
    // it exactly; the second is only a part to look for.
    QTest::newRow("a wrong password") << "wrong-secret-1" << false << "The server refused the user name or password.";
    QTest::newRow("a password in the address") << "wrong-secret-2" << true << "not in the address";
}

void TestCardDavSession::refusesTheLogin()
{
    QFETCH(QString, password);
    QFETCH(bool, inTheUrl);
    QFETCH(QString, sentence);
    ServerLogin given = login();
    given.password = password;
    if (inTheUrl) {
        given.url.setUserName(given.userName);
        given.url.setPassword(password);
    }
    QList<AddressBookInfo> found;
    Status status = discoverAddressBooks(given, found);
    QVERIFY2(status.message().contains(sentence), qPrintable(status.message()));
    // The message may reach the user or a log, so it must not carry the password. Each row uses a
    // distinctive text that no message would hold by chance.
    QVERIFY(!status.message().contains(password));
    QVERIFY(found.isEmpty());

    // The same wrong password is tried on a session, which must fail with the same sentence as
    // discovery. The row with the password in the address is checked for discovery only.
    if (!inTheUrl) {
        CardDavSession session(given, m_server.baseUrl().resolved(QUrl(QStringLiteral("/tester/home1/"))));
        CollectionChanges changes;
        status = session.changesSince(QString(), changes);
        QCOMPARE(status.code(), Status::Code::Network);
        QCOMPARE(status.message(), sentence);
    }
}

void TestCardDavSession::refusesAnUnverifiedCertificate()
{
    // TLS is chosen when a server starts, so this test needs a second one next to the shared one.
    // If it cannot start, only this test is skipped.
    RadicaleServer tls;
    QString why;
    RadicaleServer::Options options;
    options.tls = true;
    if (!tls.start(why, options))
        QSKIP(qPrintable(why));
    ServerLogin given;
    given.url = tls.baseUrl();
    given.userName = tls.userName();
    given.password = tls.password();
    QList<AddressBookInfo> found;
    const Status status = discoverAddressBooks(given, found);
    QCOMPARE(status.code(), Status::Code::Network);
    QVERIFY2(status.message().startsWith(u"The server's certificate could not be verified: "),
             qPrintable(status.message()));
    // The reason after the colon is checked by one word, in either case, so its exact wording may
    // vary.
    QVERIFY2(status.message().contains(u"self-signed", Qt::CaseInsensitive), qPrintable(status.message()));
    QVERIFY(found.isEmpty());
}

void TestCardDavSession::meetsFaults_data()
{
    QTest::addColumn<FaultProxy::Fault>("fault");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("retryAfter");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("sentence");
    // How often the relay must have applied the fault, which shows how many times the client sent
    // the request into it.
    QTest::addColumn<int>("fired");

    using F = FaultProxy::Fault;
    QTest::newRow("busy once, then done") << F::Answer503 << 1 << 1 << true << "" << 1;
    // Three busy answers are followed by a fourth request that succeeds, while four in the next
    // row end in failure: the client sends a request at most four times.
    QTest::newRow("busy three times, then done") << F::Answer503 << 3 << 0 << true << "" << 3;
    QTest::newRow("busy four times") << F::Answer503 << 4 << 0 << false << "The server answered 503" << 4;
    // Asked to wait 600 seconds, the client gives up at once, after one request, instead of
    // holding up the sync.
    QTest::newRow("busy for longer than a wait") << F::Answer503 << 1 << 600 << false << "The server answered 503"
                                                 << 1;
    // The fault would strike only once, so a second try would succeed. The failure shows that a
    // 500 is not tried again.
    QTest::newRow("a failure") << F::Answer500 << 1 << 0 << false << "The server answered 500" << 1;
    // The empty sentence is contained in any message, so this row checks only that the call fails
    // after a single request.
    QTest::newRow("a body cut short") << F::CutBody << 1 << 0 << false << "" << 1;
    // Qt sends a request once more when its connection closes before an
    // answer (every write is conditional, so that is safe), and no more.
    QTest::newRow("an answer lost once") << F::DropResponse << 1 << 0 << true << "" << 1;
    // The relay would drop ten answers, far more than are needed, so the count of two is the
    // client's own limit.
    QTest::newRow("an answer lost twice") << F::DropResponse << 10 << 0 << false << "did not answer" << 2;
}

void TestCardDavSession::meetsFaults()
{
    QFETCH(FaultProxy::Fault, fault);
    QFETCH(int, times);
    QFETCH(int, retryAfter);
    QFETCH(bool, ok);
    QFETCH(QString, sentence);
    QFETCH(int, fired);

    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    seed(book, 20);
    const std::unique_ptr<FaultProxy> proxy =
        relay(FaultProxy::Rule{.method = "REPORT", .fault = fault, .times = times, .retryAfterSeconds = retryAfter});
    QVERIFY(proxy);
    CardDavSession session(login(), throughPort(book, proxy->port()));
    CollectionChanges changes;
    const Status status = session.changesSince(QString(), changes);
    // Checked before the outcome, for good and failed rows alike: a right result after the wrong
    // number of tries is a failure too.
    QCOMPARE(proxy->faultsFired(), fired);
    if (ok) {
        QVERIFY2(status.isOk(), qPrintable(status.message()));
        QCOMPARE(changes.changed.size(), 20);
        return;
    }
    QVERIFY(!status.isOk());
    QVERIFY2(status.message().contains(sentence), qPrintable(status.message()));
    // After a failure both the list and the token must be empty, so that a caller cannot store a
    // token for changes it never received.
    QVERIFY(changes.changed.isEmpty() && changes.syncToken.isEmpty());
}

void TestCardDavSession::refusesHostileAnswers_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("refusedHrefs"); // -1: the whole answer is refused

    const QByteArray head = "<?xml version=\"1.0\"?>\n";
    // One answer that fits every request made with it: the etag serves a listing, the card data a
    // download and the token a list of changes. Only the href differs between rows.
    auto listing = [](const QByteArray &href) {
        return "<multistatus xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><response><href>" + href
               + "</href><propstat><prop><getetag>\"evil\"</getetag><C:address-data>BEGIN:VCARD\r\nVERSION:3.0\r\n"
                 "UID:evil\r\nFN:Evil\r\nEND:VCARD\r\n</C:address-data></prop><status>HTTP/1.1 200 OK</status>"
                 "</propstat></response><sync-token>http://evil/1</sync-token></multistatus>";
    };
    QByteArray laughs = head + "<!DOCTYPE multistatus [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity from b to j is ten references to the one before it. With a at 10 characters, b
    // stands for 100, c for 1000 and j for 10,000,000,000, so the answer has to be refused before
    // its entities are expanded.
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QByteArray("<!ENTITY ") + c + " \"" + (QByteArray("&") + char(c - 1) + ";").repeated(10) + "\">";
    laughs += "]>" + listing("/tester/x/&j;.vcf");

    // PROPFIND rows go to the card listing, REPORT rows to the list of changes and the download.
    for (const QByteArray &method : {QByteArray("REPORT"), QByteArray("PROPFIND")}) {
        const QByteArray tag = method + ": ";
        QTest::newRow(tag + "external entity")
            << method << head + "<!DOCTYPE multistatus [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + listing("&e;")
            << -1;
        QTest::newRow(tag + "billion laughs") << method << laughs << -1;
        // These bytes are well-formed markup but hold no multistatus, so checking the syntax alone
        // would not turn them away.
        QTest::newRow(tag + "not XML") << method << QByteArray("<html><body>It works!</body></html>") << -1;
        // From here on the answer itself is sound and only its href leaves the address book, so
        // that one entry is refused and the rest stands.
        QTest::newRow(tag + "another collection") << method << listing("/tester/other/evil.vcf") << 1;
        QTest::newRow(tag + "dot-dot") << method << listing("/tester/BOOK/../other/evil.vcf") << 1;
        // "%2e%2e" is ".." once decoded, so the check must hold for the decoded name.
        QTest::newRow(tag + "encoded dot-dot") << method << listing("/tester/BOOK/%2e%2e") << 1;
        QTest::newRow(tag + "another origin") << method << listing("http://127.0.0.2:9/tester/BOOK/evil.vcf") << 1;
    }
}

void TestCardDavSession::refusesHostileAnswers()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(int, refusedHrefs);

    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    seed(book, 3);
    // The rows are built before the book exists, so they carry this placeholder. With the real
    // folder put in, the paths differ from a proper card's only in the way the row means.
    body.replace("BOOK", book.path().section(u'/', -2, -2).toUtf8());
    const FaultProxy::Rule rule{.method = method, .fault = FaultProxy::Fault::ReplaceBody, .body = body};
    const std::unique_ptr<FaultProxy> proxy = relay(rule);
    QVERIFY(proxy);
    CardDavSession session(login(), throughPort(book, proxy->port()));

    // The answer to a listing, a list of changes, and a download.
    Status status;
    QStringList refused;
    QStringList taken;
    if (method == "PROPFIND") {
        QList<CardVersion> listed;
        status = session.listCards(listed, refused);
        taken = resourcesOf(listed);
    } else {
        CollectionChanges changes;
        status = session.changesSince(QString(), changes);
        refused = changes.refused;
        taken = resourcesOf(changes.changed) + changes.removed;
        // The refused entry does not spoil the rest of the answer: its token is still taken over.
        if (status.isOk())
            QCOMPARE(changes.syncToken, QStringLiteral("http://evil/1"));
        // The download sends a REPORT of its own, which needs the prepared answer again.
        proxy->addRule(rule);
        // Stays at -1 when the callback is never run, which is the value the rows use for an
        // answer refused whole; one comparison below then covers both cases.
        qsizetype fetchRefused = -1;
        const Status fetched = session.fetchCards({QStringLiteral("c0.vcf")}, 10, [&](QList<FetchedCard> &cards,
                                                                                     QStringList &why) {
            for (const FetchedCard &c : std::as_const(cards))
                taken.append(c.resource);
            fetchRefused = why.size();
            return Status::ok();
        });
        QCOMPARE(fetched.isOk(), refusedHrefs >= 0);
        QCOMPARE(fetchRefused, qsizetype(refusedHrefs));
    }
    // No name from these answers may reach the caller, neither as a changed card nor as a removed
    // or downloaded one.
    QVERIFY2(taken.isEmpty(), qPrintable(taken.join(u' ')));
    if (refusedHrefs < 0) {
        QCOMPARE(status.code(), Status::Code::Refused);
        QVERIFY(refused.isEmpty());
    } else {
        QVERIFY2(status.isOk(), qPrintable(status.message()));
        QCOMPARE(refused.size(), refusedHrefs);
    }
    // Nothing was done to the server's cards.
    DavTestClient third(m_server.userName(), m_server.password());
    // Read past the relay, straight from the server, where the three seeded cards must all still
    // be.
    QCOMPARE(third.cards(book).size(), 3);
}

void TestCardDavSession::refusesOversizedAnswers()
{
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());

    // Said by its length: refused before its body is read.
    const std::unique_ptr<FaultProxy> proxy = relay(FaultProxy::Rule{
        .method = "PROPFIND", .fault = FaultProxy::Fault::ReplaceBody, .body = QByteArray(MaxBodyBytes + 1024 * 1024, ' ')});
    QVERIFY(proxy);
    CardDavSession session(login(), throughPort(book, proxy->port()));
    QList<CardVersion> listed;
    QStringList refused;
    // The body is 1 MiB over the bound.
    Status status = session.listCards(listed, refused);
    QCOMPARE(status.code(), Status::Code::Refused);
    QVERIFY2(status.message().contains(u"larger than 64 MiB"), qPrintable(status.message()));
    QVERIFY(listed.isEmpty());

    // Without a length, growing: cut off once past the bound.
    EndlessServer endless;
    QVERIFY(endless.start());
    CardDavSession hostile(login(), throughPort(book, endless.serverPort()));
    status = hostile.listCards(listed, refused);
    QCOMPARE(status.code(), Status::Code::Refused);
    QVERIFY2(status.message().contains(u"larger than 64 MiB"), qPrintable(status.message()));
    // The server stops by itself only at twice the bound. A smaller total means that the client
    // closed the connection while bytes were still coming.
    QVERIFY(endless.sent < 2 * MaxBodyBytes);
}

void TestCardDavSession::cancelsFromAnotherThread()
{
    const QUrl book = newBook();
    QVERIFY(!book.isEmpty());
    // A busy server that asks for a wait the client keeps to, unless cancelled.
    const std::unique_ptr<FaultProxy> proxy = relay(
        FaultProxy::Rule{.method = "REPORT", .fault = FaultProxy::Fault::Answer503, .times = 10, .retryAfterSeconds = 25});
    QVERIFY(proxy);
    CardDavSession session(login(), throughPort(book, proxy->port()));

    // The cancel comes after 300 ms, well inside the 25 seconds the relay asks for, so it has to
    // end a wait in progress. The thread uses the session by reference and must be done before the
    // session goes.
    std::thread canceller([&session] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        session.cancel();
    });
    CollectionChanges changes;
    const Status status = session.changesSince(QString(), changes);
    // Joined before the first check, because a failing QCOMPARE returns at once, and destroying a
    // thread that was not joined ends the whole process.
    canceller.join();
    QCOMPARE(status.code(), Status::Code::Cancelled);
    QCOMPARE(proxy->faultsFired(), 1); // not asked again after the cancel
    QVERIFY(session.isCancelled());

    FetchedCard fetched;
    // A cancel lasts: later calls on the same session fail without sending anything, so the
    // relay's count stays at one.
    QCOMPARE(session.fetchCard(QStringLiteral("c0.vcf"), fetched).code(), Status::Code::Cancelled);
    QCOMPARE(proxy->requests().size(), 1);
}

void TestCardDavSession::givesUpOnASilentServer()
{
    // It takes the connection and the request, and says nothing.
    QTcpServer silent;
    // Nothing in the test reads from or answers the connection; the system completes it because
    // the port is listening.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    DavClient client(login());
    // Keeps the test short. The expected message names this time, so the two have to be changed
    // together.
    client.setTransferTimeout(std::chrono::seconds(1));
    DavRequest request;
    request.verb = "PROPFIND";
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/tester/").arg(silent.serverPort()));
    DavReply reply;
    const Status status = client.exchange(request, reply);
    QCOMPARE(status.code(), Status::Code::Network);
    QCOMPARE(status.message(), QStringLiteral("The server 127.0.0.1 sent nothing for a second."));
    // Zero means that no HTTP answer came at all, as opposed to one with an error status.
    QCOMPARE(reply.status, 0);
}

// Runs with a core application only, so no display is needed; the network classes still get the
// event loop support they rely on.
QTEST_GUILESS_MAIN(TestCardDavSession)
#include "tst_carddavsession.moc"
