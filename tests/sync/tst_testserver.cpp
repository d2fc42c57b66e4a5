// The sync tests' fixtures themselves: the Radicale server of the test's own
// serves what is put and what is seeded, over TLS as well; the fault relay
// does to each exchange what its rule says; and no server outlives its test,
// not even a test that is killed.

#include "support/DavTestClient.h"
#include "support/FaultProxy.h"
#include "support/RadicaleServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstring>
#include <iostream>

#include <signal.h>
#include <unistd.h>

Q_DECLARE_METATYPE(FaultProxy::Fault)

namespace {

constexpr int RequestBound = 10000;

// A card in the form the server writes, so that what it serves is these bytes.
QByteArray card(const QByteArray &uid, const QByteArray &name)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name
           + ";;;;\r\nEND:VCARD\r\n";
}

QByteArray header(const DavTestClient::Reply &reply, const QByteArray &name)
{
    for (const auto &[key, value] : reply.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The Radicale servers running now whose parent is `parent` (0: any), by
// process id; a zombie is no server.
QList<qint64> radicaleProcesses(qint64 parent)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!numeric || !cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        if (!cmdline.readAll().contains("radicale"))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.value(0) == "Z" || (parent != 0 && after.value(1).toLongLong() != parent))
            continue;
        found.append(pid);
    }
    return found;
}

bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z";
}

// Started as a child with --orphan-server: starts a server, prints its
// process id and waits to be killed.
int runOrphanedServer(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RadicaleServer server;
    QString why;
    if (!server.start(why)) {
        std::cout << "skip " << qPrintable(why) << std::endl;
        return 1;
    }
    const QList<qint64> servers = radicaleProcesses(QCoreApplication::applicationPid());
    std::cout << (servers.size() == 1 ? servers.first() : 0) << std::endl;
    QThread::sleep(60);
    return 0;
}

} // namespace

class TestServerTest final : public QObject
{
    Q_OBJECT

private:
    RadicaleServer m_server;

    // A name for the address book of the running test row.
    static QString rowBook()
    {
        QString name = QString::fromLatin1(QTest::currentDataTag());
        for (QChar &c : name) {
            if (!c.isLetterOrNumber())
                c = u'-';
        }
        return name;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!m_server.start(why, {.memoryStorage = true}))
            QSKIP(qPrintable(why));
    }

    void cleanupTestCase()
    {
        m_server.stop();
        QCOMPARE(radicaleProcesses(QCoreApplication::applicationPid()), QList<qint64>());
    }

    // What a client puts is listed and fetched; cards written into the
    // book's folder are served from the next answer on, also where they
    // replace a card the server has already served, and a sync report names
    // them.
    void servesPutAndSeededCards()
    {
        DavTestClient dav(m_server.userName(), m_server.password());
        dav.setTimeout(RequestBound);
        const QUrl book = m_server.createAddressBook(QStringLiteral("book"), QStringLiteral("Book & Co"));
        QVERIFY2(!book.isEmpty(), m_server.log().constData());
        QCOMPARE(book.path(), QStringLiteral("/%1/book/").arg(m_server.userName()));

        const QByteArray put = card("put-1", "Put");
        const DavTestClient::Reply stored = dav.put(book.resolved(QUrl(QStringLiteral("put-1.vcf"))), put,
                                                    {{"If-None-Match", "*"}});
        QCOMPARE(stored.status, 201);
        QVERIFY(!stored.etag.isEmpty());
        QCOMPARE(dav.cards(book), (QMap<QString, QByteArray>{{QStringLiteral("put-1.vcf"), put}}));

        const DavTestClient::Reply syncStart = dav.request(
            "REPORT", book,
            "<?xml version=\"1.0\"?><D:sync-collection xmlns:D=\"DAV:\"><D:sync-token/><D:sync-level>1</D:sync-level>"
            "<D:prop><D:getetag/></D:prop></D:sync-collection>",
            {{"Content-Type", "application/xml"}});
        QCOMPARE(syncStart.status, 207);
        const qsizetype tokenAt = syncStart.body.indexOf("<sync-token>") + 12;
        const QByteArray token = syncStart.body.mid(tokenAt, syncStart.body.indexOf("</sync-token>") - tokenAt);
        QVERIFY(token.startsWith("http"));

        const QByteArray seeded = card("seed-1", "Seeded");
        const QByteArray replaced = card("put-1", "Replaced");
        QVERIFY(m_server.seedCards(QStringLiteral("book"), {{QStringLiteral("seed-1.vcf"), seeded},
                                                             {QStringLiteral("put-1.vcf"), replaced}}));
        const QMap<QString, QByteArray> held{{QStringLiteral("put-1.vcf"), replaced},
                                             {QStringLiteral("seed-1.vcf"), seeded}};
        QCOMPARE(dav.cards(book), held);
        const DavTestClient::Reply fetched = dav.get(book.resolved(QUrl(QStringLiteral("seed-1.vcf"))));
        QCOMPARE(fetched.status, 200);
        QCOMPARE(fetched.body, seeded);

        const DavTestClient::Reply changes = dav.request(
            "REPORT", book,
            "<?xml version=\"1.0\"?><D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" + token
                + "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>",
            {{"Content-Type", "application/xml"}});
        QCOMPARE(changes.status, 207);
        QVERIFY2(changes.body.contains("seed-1.vcf") && changes.body.contains("put-1.vcf"), changes.body.constData());

        // A name that is not one plain file name is refused before anything
        // is written, as is a book that was never made.
        QVERIFY(!m_server.seedCards(QStringLiteral("book"), {{QStringLiteral("fresh.vcf"), card("fresh", "Fresh")},
                                                              {QStringLiteral("../x.vcf"), seeded}}));
        QCOMPARE(dav.cards(book), held);
        QVERIFY(!m_server.seedCards(QStringLiteral("book"), {{QStringLiteral(".hidden.vcf"), seeded}}));
        QVERIFY(!m_server.seedCards(QStringLiteral("nobook"), {{QStringLiteral("a.vcf"), seeded}}));
        QVERIFY(m_server.createAddressBook(QStringLiteral("../up")).isEmpty());
    }

    // The server's own certificate is refused by Qt; a client that trusts
    // that certificate alone is served.
    void tlsServesAndQtRefusesItsCertificate()
    {
        RadicaleServer tls;
        QString why;
        QVERIFY2(tls.start(why, {.tls = true}), qPrintable(why));
        QCOMPARE(tls.baseUrl().scheme(), QStringLiteral("https"));
        const QUrl book = tls.createAddressBook(QStringLiteral("secure"));
        QVERIFY2(!book.isEmpty(), tls.log().constData());

        DavTestClient trusting(tls.userName(), tls.password());
        trusting.setTimeout(RequestBound);
        trusting.trustCertificate(tls.certificatePath());
        QCOMPARE(trusting.put(book.resolved(QUrl(QStringLiteral("a.vcf"))), card("a", "A")).status, 201);

        DavTestClient plain(tls.userName(), tls.password());
        plain.setTimeout(RequestBound);
        const DavTestClient::Reply refused = plain.get(book.resolved(QUrl(QStringLiteral("a.vcf"))));
        QCOMPARE(refused.status, 0);
        QVERIFY2(refused.error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive), qPrintable(refused.error));
    }

    void relayFaults_data()
    {
        QTest::addColumn<FaultProxy::Rule>("rule");
        QTest::addColumn<QByteArray>("verb"); // PUT (If-None-Match: *), GET, GET identity or DELETE of one card
        QTest::addColumn<bool>("heldBefore");     // the card is on the server before
        QTest::addColumn<QList<int>>("statuses"); // of the same request made that many times
        QTest::addColumn<QByteArray>("lastBody"); // of the last answer; null: not looked at
        QTest::addColumn<bool>("cut");            // that answer ends early: lastBody begins with its body
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<bool>("heldAfter");
        QTest::addColumn<int>("fired");

        const QByteArray theCard = card("relayed", "Relayed");
        using R = FaultProxy::Rule;
        using F = FaultProxy::Fault;
        const QByteArray none;
        const QByteArray hostile = "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>";
        // Qt sends a request again, once, when its connection closes before
        // any byte of the answer came: the second PUT meets the stored card.
        QTest::newRow("drop PUT once") << R{.method = "PUT", .fault = F::DropResponse} << QByteArray("PUT") << false
                                       << QList<int>{412} << none << false << none << true << 1;
        QTest::newRow("drop PUT always") << R{.method = "PUT", .fault = F::DropResponse, .times = 100}
                                         << QByteArray("PUT") << false << QList<int>{0} << none << false << none
                                         << true << 2;
        QTest::newRow("drop DELETE always") << R{.method = "DELETE", .fault = F::DropResponse, .times = 100}
                                            << QByteArray("DELETE") << true << QList<int>{0} << none << false << none
                                            << false << 2;
        QTest::newRow("cut GET") << R{.method = "GET", .fault = F::CutBody} << QByteArray("GET identity") << true
                                 << QList<int>{200} << theCard << true << none << true << 1;
        QTest::newRow("cut gzip GET") << R{.method = "GET", .fault = F::CutBody} << QByteArray("GET") << true
                                      << QList<int>{200} << theCard << true << none << true << 1;
        QTest::newRow("500 PUT, then through") << R{.method = "PUT", .fault = F::Answer500} << QByteArray("PUT")
                                               << false << QList<int>{500, 201} << none << false << none << true << 1;
        QTest::newRow("503 PUT") << R{.method = "PUT", .fault = F::Answer503, .retryAfterSeconds = 7}
                                 << QByteArray("PUT") << false << QList<int>{503} << none << false << QByteArray("7")
                                 << false << 1;
        QTest::newRow("412 DELETE") << R{.method = "DELETE", .fault = F::Answer412} << QByteArray("DELETE") << true
                                    << QList<int>{412} << none << false << none << true << 1;
        QTest::newRow("replace GET body") << R{.method = "GET", .fault = F::ReplaceBody, .body = hostile}
                                          << QByteArray("GET") << true << QList<int>{200} << hostile << false << none
                                          << true << 1;
        QTest::newRow("skip one, fire once") << R{.pathContains = QStringLiteral(".vcf"), .fault = F::Answer500, .skip = 1}
                                             << QByteArray("GET") << true << QList<int>{200, 500, 200} << theCard
                                             << false << none << true << 1;
        QTest::newRow("other path untouched")
            << R{.method = "PUT", .pathContains = QStringLiteral("elsewhere"), .fault = F::Answer500}
            << QByteArray("PUT") << false << QList<int>{201} << none << false << none << true << 0;
    }

    // Each fault does what the relay promises, seen from the client and then
    // from the server directly.
    void relayFaults()
    {
        QFETCH(FaultProxy::Rule, rule);
        QFETCH(QByteArray, verb);
        QFETCH(bool, heldBefore);
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, lastBody);
        QFETCH(bool, cut);
        QFETCH(QByteArray, retryAfter);
        QFETCH(bool, heldAfter);
        QFETCH(int, fired);

        const QUrl book = m_server.createAddressBook(rowBook());
        QVERIFY2(!book.isEmpty(), m_server.log().constData());
        const QByteArray theCard = card("relayed", "Relayed");
        if (heldBefore)
            QVERIFY(m_server.seedCards(rowBook(), {{QStringLiteral("relayed.vcf"), theCard}}));

        FaultProxy proxy(m_server.port());
        QVERIFY(proxy.start());
        proxy.addRule(rule);
        QUrl relayed = proxy.baseUrl().resolved(QUrl(book.path() + QStringLiteral("relayed.vcf")));
        DavTestClient dav(m_server.userName(), m_server.password());
        dav.setTimeout(RequestBound);
        DavTestClient::Reply reply;
        QList<int> seen;
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            if (verb == "PUT")
                reply = dav.put(relayed, theCard, {{"If-None-Match", "*"}});
            else if (verb == "GET")
                reply = dav.get(relayed);
            else if (verb == "GET identity")
                reply = dav.request("GET", relayed, {}, {{"Accept-Encoding", "identity"}});
            else
                reply = dav.remove(relayed);
            seen.append(reply.status);
        }
        QCOMPARE(seen, statuses);
        if (cut) {
            QVERIFY(reply.body.size() < lastBody.size());
            QVERIFY(lastBody.startsWith(reply.body));
            // Qt 6.4 reports a body cut short only where it came as it is: a
            // gzip body (Qt asks for one unless told otherwise) cut short
            // reads as a whole shorter one, without an error.
            QCOMPARE(reply.error.isEmpty(), verb == "GET");
        } else if (!lastBody.isNull()) {
            QCOMPARE(reply.body, lastBody);
        }
        QCOMPARE(header(reply, "Retry-After"), retryAfter);
        QCOMPARE(proxy.faultsFired(), fired);

        const QMap<QString, QByteArray> held = dav.cards(book);
        QCOMPARE(held.contains(QStringLiteral("relayed.vcf")), heldAfter);
        QVERIFY(held.size() <= 1);
    }

    // A replaced body goes out with its own length, whatever the server's
    // answer said; a large answer passes whole; every request is recorded.
    void relayPassesAndRecords()
    {
        const QUrl book = m_server.createAddressBook(QStringLiteral("relayed-many"));
        QVERIFY(!book.isEmpty());
        QList<QPair<QString, QByteArray>> many;
        for (int i = 0; i < 400; ++i)
            many.append({QStringLiteral("c%1.vcf").arg(i), card("c" + QByteArray::number(i), QByteArray(200, 'n'))});
        QVERIFY(m_server.seedCards(QStringLiteral("relayed-many"), many));

        FaultProxy proxy(m_server.port());
        QVERIFY(proxy.start());
        DavTestClient dav(m_server.userName(), m_server.password());
        dav.setTimeout(RequestBound);
        const QUrl relayedBook = proxy.baseUrl().resolved(QUrl(book.path()));
        const QMap<QString, QByteArray> direct = dav.cards(book);
        QCOMPARE(direct.size(), 400);
        QCOMPARE(dav.cards(relayedBook), direct);
        QCOMPARE(dav.remove(relayedBook.resolved(QUrl(QStringLiteral("c7.vcf")))).status, 200);
        const QByteArray path = book.path().toUtf8();
        QCOMPARE(proxy.requests(), (QList<QByteArray>{"REPORT " + path, "DELETE " + path + "c7.vcf"}));
        proxy.clearRequests();
        QCOMPARE(proxy.requests(), QList<QByteArray>());

        const QByteArray hostile(100000, '<');
        proxy.addRule({.method = "PROPFIND", .fault = FaultProxy::Fault::ReplaceBody, .body = hostile});
        const DavTestClient::Reply replaced = dav.request("PROPFIND", relayedBook, {}, {{"Depth", "1"}});
        QCOMPARE(replaced.status, 207);
        QCOMPARE(replaced.body, hostile);
        QCOMPARE(header(replaced, "Content-Length"), QByteArray::number(hostile.size()));
    }

    // stop() and the destructor end the server; so does the death of the
    // test process that started it, however it dies.
    void nothingOutlivesTheTest()
    {
        const qint64 self = QCoreApplication::applicationPid();
        const QList<qint64> before = radicaleProcesses(self);
        {
            RadicaleServer scoped;
            QString why;
            QVERIFY2(scoped.start(why, {.memoryStorage = true}), qPrintable(why));
            if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
                QVERIFY(scoped.addressBookFolder(QStringLiteral("a")).startsWith(QStringLiteral("/dev/shm/")));
            QCOMPARE(radicaleProcesses(self).size(), before.size() + 1);
            scoped.stop();
            QVERIFY(!scoped.isRunning());
            QCOMPARE(radicaleProcesses(self), before);
            QVERIFY2(scoped.start(why), qPrintable(why));
            QCOMPARE(radicaleProcesses(self).size(), before.size() + 1);
        }
        QCOMPARE(radicaleProcesses(self), before);

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--orphan-server")});
        QVERIFY(child.waitForStarted(5000));
        QVERIFY(child.waitForReadyRead(30000));
        const QByteArray line = child.readLine().trimmed();
        const qint64 orphan = line.toLongLong();
        QVERIFY2(orphan > 0, line.constData());
        QVERIFY(processAlive(orphan));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(orphan), 10000);
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--orphan-server") == 0)
        return runOrphanedServer(argc, argv);
    QCoreApplication app(argc, argv);
    TestServerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testserver.moc"
