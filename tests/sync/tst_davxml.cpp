// The pure rules of the CardDAV client: multistatus answers in the forms
// servers write them read into values, hostile answers refused with nothing
// taken, where an href points, the one spelling of a resource name, the
// request bodies' escaping, and the transport, redirect and Retry-After rules.
// Nothing here opens a connection.

#include "sync/DavClient.h"
#include "sync/DavXml.h"

#include <QtTest>
#include <QXmlStreamReader>

using namespace carddav;

Q_DECLARE_METATYPE(carddav::HrefPlace)

namespace {

// An answer as lines for comparing: per response its href, status and the
// properties found; then the sync token.
QStringList describe(const Multistatus &answer)
{
    QStringList lines;
    for (const DavResponse &r : answer.responses) {
        QString line = QStringLiteral("%1 %2").arg(r.href).arg(r.status);
        if (r.found & DavProp::ETag)
            line += QStringLiteral(" etag=") + QString::fromUtf8(r.etag);
        if (r.found & DavProp::DisplayName)
            line += QStringLiteral(" name=") + r.displayName;
        if (r.found & DavProp::ResourceType)
            line += QStringLiteral(" type=%1%2")
                        .arg(r.collection ? QStringLiteral("collection") : QString(),
                             r.addressBook ? QStringLiteral("+addressbook") : QString());
        if (r.found & DavProp::SupportedReports)
            line += r.syncCollection ? QStringLiteral(" sync") : QStringLiteral(" nosync");
        if (r.found & DavProp::CurrentUserPrincipal)
            line += QStringLiteral(" principal=") + r.principal;
        if (r.found & DavProp::AddressBookHomeSet)
            line += QStringLiteral(" home=") + r.homeSet.join(u',');
        if (r.found & DavProp::AddressData)
            line += QStringLiteral(" data=") + QString::fromUtf8(r.addressData).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        lines.append(line);
    }
    if (answer.hasSyncToken)
        lines.append(QStringLiteral("token=") + answer.syncToken);
    return lines;
}

const QUrl Book(QStringLiteral("http://127.0.0.1:5232/user/book/"));

} // namespace

class TestDavXml : public QObject
{
    Q_OBJECT

private slots:
    void readsMultistatus_data();
    void readsMultistatus();
    void refusesHostileAnswers_data();
    void refusesHostileAnswers();
    void namesPrecondition_data();
    void namesPrecondition();
    void placesHrefs_data();
    void placesHrefs();
    void resolvesDiscoveryHrefs_data();
    void resolvesDiscoveryHrefs();
    void spellsResourcesOneWay_data();
    void spellsResourcesOneWay();
    void escapesRequestBodies();
    void allowsTransport_data();
    void allowsTransport();
    void followsRedirects_data();
    void followsRedirects();
    void readsRetryAfter_data();
    void readsRetryAfter();
};

void TestDavXml::readsMultistatus_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("default namespace, sync-collection with a removal")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?>\n"
                      "<multistatus xmlns=\"DAV:\">"
                      "<response><href>/user/book/a.vcf</href><propstat><prop><getetag>\"e1\"</getetag></prop>"
                      "<status>HTTP/1.1 200 OK</status></propstat></response>"
                      "<response><href>/user/book/gone.vcf</href><status>HTTP/1.1 404 Not Found</status></response>"
                      "<sync-token>http://radicale.org/ns/sync/7b1</sync-token></multistatus>")
        << QStringList{QStringLiteral("/user/book/a.vcf 200 etag=\"e1\""), QStringLiteral("/user/book/gone.vcf 404"),
                       QStringLiteral("token=http://radicale.org/ns/sync/7b1")};

    QTest::newRow("any prefixes, pretty-printed, a property missing")
        << QByteArray("<x:multistatus xmlns:x=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">\n"
                      "  <x:response>\n    <x:href>\n      /user/book/\n    </x:href>\n"
                      "    <x:propstat>\n      <x:prop>\n        <x:resourcetype><x:collection/><card:addressbook/>"
                      "</x:resourcetype>\n      </x:prop>\n      <x:status>HTTP/1.1 200 OK</x:status>\n"
                      "    </x:propstat>\n"
                      "    <x:propstat><x:prop><x:displayname/></x:prop>"
                      "<x:status>HTTP/1.1 404 Not Found</x:status></x:propstat>\n"
                      "  </x:response>\n</x:multistatus>\n")
        << QStringList{QStringLiteral("/user/book/ 200 type=collection+addressbook")};

    QTest::newRow("a property of the same name in another namespace is not it")
        << QByteArray("<d:multistatus xmlns:d=\"DAV:\" xmlns:o=\"http://example.com/other\"><d:response>"
                      "<d:href>a.vcf</d:href><d:propstat><d:prop><o:getetag>\"no\"</o:getetag>"
                      "<getetag xmlns=\"DAV:\">\"yes\"</getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                      "</d:propstat></d:response></d:multistatus>")
        << QStringList{QStringLiteral("a.vcf 200 etag=\"yes\"")};

    QTest::newRow("discovery: principal, home set, display name, reports")
        << QByteArray("<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/</D:href><D:propstat><D:prop>"
                      "<D:current-user-principal><D:href>/user/</D:href></D:current-user-principal>"
                      "<C:addressbook-home-set xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
                      "<D:href>/user/</D:href><D:href>https://127.0.0.1/shared/</D:href></C:addressbook-home-set>"
                      "<D:displayname>Friends &amp; family</D:displayname>"
                      "<D:supported-report-set><D:supported-report><D:report><D:expand-property/></D:report>"
                      "</D:supported-report><D:supported-report><D:report><D:sync-collection/></D:report>"
                      "</D:supported-report></D:supported-report-set>"
                      "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>")
        << QStringList{QStringLiteral("/ 200 name=Friends & family sync principal=/user/ "
                                      "home=/user/,https://127.0.0.1/shared/")};

    QTest::newRow("reports without sync-collection")
        << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>/b/</href><propstat><prop><supported-report-set>"
                      "<supported-report><report><sync-collection-not/></report></supported-report>"
                      "</supported-report-set></prop><status>HTTP/1.1 200 OK</status></propstat></response>"
                      "</multistatus>")
        << QStringList{QStringLiteral("/b/ 200 nosync")};

    QTest::newRow("multiget: escaped text, CDATA, UTF-8, a card not found")
        << QByteArray("<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                      "<d:response><d:href>/user/book/a.vcf</d:href><d:propstat><d:prop><d:getetag>W/\"1\"</d:getetag>"
                      "<c:address-data>BEGIN:VCARD\r\nFN:A &lt;&amp;&gt; B\r\nEND:VCARD\r\n</c:address-data>"
                      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                      "<d:response><d:href>/user/book/b.vcf</d:href><d:propstat><d:prop><d:getetag>\"2\"</d:getetag>"
                      "<c:address-data><![CDATA[BEGIN:VCARD\r\nFN:J\xc3\xb8rn <x>\r\nEND:VCARD\r\n]]></c:address-data>"
                      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                      "<d:response><d:href>/user/book/c.vcf</d:href><d:status>HTTP/1.1 404 Not Found</d:status>"
                      "</d:response></d:multistatus>")
        << QStringList{QStringLiteral("/user/book/a.vcf 200 etag=W/\"1\" data=BEGIN:VCARD|FN:A <&> B|END:VCARD|"),
                       QStringLiteral("/user/book/b.vcf 200 etag=\"2\" data=BEGIN:VCARD|FN:J\u00f8rn <x>|END:VCARD|"),
                       QStringLiteral("/user/book/c.vcf 404")};

    QTest::newRow("multiget: line breaks of any kind come back as CRLF, once")
        << QByteArray("<multistatus xmlns=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><response>"
                      "<href>a.vcf</href><propstat><prop><getetag>\"1\"</getetag><c:address-data>"
                      "BEGIN:VCARD\nFN:A&#13;\nNOTE:B\r\nEND:VCARD\r</c:address-data></prop>"
                      "<status>HTTP/1.1 200 OK</status></propstat></response></multistatus>")
        << QStringList{QStringLiteral("a.vcf 200 etag=\"1\" data=BEGIN:VCARD|FN:A|NOTE:B|END:VCARD|")};

    QTest::newRow("several hrefs under one status; absolute and percent-encoded hrefs kept as written")
        << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>http://127.0.0.1:5232/user/book/a%40b.vcf</href>"
                      "<href>/user/book/x%20y.vcf</href><status>HTTP/1.1 404 Not Found</status></response>"
                      "</multistatus>")
        << QStringList{QStringLiteral("http://127.0.0.1:5232/user/book/a%40b.vcf 404"),
                       QStringLiteral("/user/book/x%20y.vcf 404")};

    QTest::newRow("only failed propstats: the first one's status, nothing found")
        << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>/b/x</href><propstat><prop><getetag>\"e\"</getetag>"
                      "</prop><status>HTTP/1.1 403 Forbidden</status></propstat><propstat><prop><displayname/></prop>"
                      "<status>HTTP/1.1 404 Not Found</status></propstat></response></multistatus>")
        << QStringList{QStringLiteral("/b/x 403")};

    QTest::newRow("an empty multistatus, an empty token")
        << QByteArray("<multistatus xmlns=\"DAV:\"><sync-token/></multistatus>") << QStringList{QStringLiteral("token=")};
}

void TestDavXml::readsMultistatus()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    Multistatus answer;
    const Status status = parseMultistatus(xml, answer);
    QVERIFY2(status.isOk(), qPrintable(status.message()));
    QCOMPARE(describe(answer), expected);
}

void TestDavXml::refusesHostileAnswers_data()
{
    QTest::addColumn<QByteArray>("xml");

    const QByteArray response = "<d:response><d:href>&x;</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag>"
                                "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    QTest::newRow("external entity") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE d:multistatus [\n"
                                                   "<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                                                   "<d:multistatus xmlns:d=\"DAV:\">" + response + "</d:multistatus>");
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE d:multistatus [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        laughs += QByteArray("<!ENTITY l%1 \"").replace("%1", QByteArray::number(i))
                  + QByteArray("&l%0;").replace("%0", QByteArray::number(i - 1)).repeated(10) + "\">\n";
    laughs += "<!ENTITY x \"&l9;\">]>\n<d:multistatus xmlns:d=\"DAV:\">" + response + "</d:multistatus>";
    QTest::newRow("billion laughs") << laughs;
    QTest::newRow("a document type without entities")
        << QByteArray("<!DOCTYPE multistatus><multistatus xmlns=\"DAV:\"></multistatus>");
    QTest::newRow("an undeclared entity") << QByteArray("<d:multistatus xmlns:d=\"DAV:\">" + response
                                                        + "</d:multistatus>");
    QTest::newRow("not XML") << QByteArray("<html><body>Service Unavailable</body>");
    QTest::newRow("plain text") << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>/b/a.vcf</href>"
                                             "<propstat><prop><getetag>\"1\"</getetag>");
    QTest::newRow("another root") << QByteArray("<error xmlns=\"DAV:\"><valid-sync-token/></error>");
    QTest::newRow("multistatus outside DAV:") << QByteArray("<multistatus xmlns=\"urn:other\"></multistatus>");
    QTest::newRow("content after the root")
        << QByteArray("<multistatus xmlns=\"DAV:\"></multistatus><multistatus xmlns=\"DAV:\"></multistatus>");
}

void TestDavXml::refusesHostileAnswers()
{
    QFETCH(QByteArray, xml);
    Multistatus answer;
    answer.syncToken = QStringLiteral("left over");
    const Status status = parseMultistatus(xml, answer);
    QCOMPARE(status.code(), Status::Code::Refused);
    QVERIFY(!status.message().isEmpty());
    QVERIFY(answer.responses.isEmpty());
    QVERIFY(!answer.hasSyncToken);
    QVERIFY(answer.syncToken.isEmpty());
}

void TestDavXml::namesPrecondition_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("named");
    QTest::newRow("prefixed") << QByteArray("<D:error xmlns:D=\"DAV:\"><D:valid-sync-token/></D:error>") << true;
    QTest::newRow("another condition") << QByteArray("<error xmlns=\"DAV:\"><number-of-matches-within-limits/>"
                                                     "</error>")
                                       << false;
    QTest::newRow("same name, other namespace")
        << QByteArray("<error xmlns=\"DAV:\"><valid-sync-token xmlns=\"urn:x\"/></error>") << false;
    QTest::newRow("with a document type")
        << QByteArray("<!DOCTYPE error><error xmlns=\"DAV:\"><valid-sync-token/></error>") << false;
    QTest::newRow("not an error") << QByteArray("<multistatus xmlns=\"DAV:\"><valid-sync-token/></multistatus>")
                                  << false;
}

void TestDavXml::namesPrecondition()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, named);
    QCOMPARE(davErrorNames(xml, u"valid-sync-token"), named);
}

void TestDavXml::placesHrefs_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<HrefPlace>("place");
    QTest::addColumn<QString>("resource");

    const HrefPlace member = HrefPlace::Member;
    const HrefPlace outside = HrefPlace::Outside;
    const HrefPlace collection = HrefPlace::Collection;
    const QString none;
    QTest::newRow("absolute path") << "/user/book/a.vcf" << member << "a.vcf";
    QTest::newRow("relative") << "a.vcf" << member << "a.vcf";
    QTest::newRow("blanks around") << "\n  /user/book/a.vcf \n" << member << "a.vcf";
    QTest::newRow("absolute URL") << "http://127.0.0.1:5232/user/book/a.vcf" << member << "a.vcf";
    QTest::newRow("host in capitals") << "HTTP://127.0.0.1:5232/user/book/a.vcf" << member << "a.vcf";
    QTest::newRow("percent-encoded prefix") << "/user/b%6Fok/a.vcf" << member << "a.vcf";
    QTest::newRow("encoded @ spelled one way") << "/user/book/a%40b.vcf" << member << "a@b.vcf";
    QTest::newRow("encoded blank kept encoded") << "/user/book/a%20b.vcf" << member << "a%20b.vcf";
    QTest::newRow("the book") << "/user/book/" << collection << none;
    QTest::newRow("the book without its slash") << "/user/book" << collection << none;
    QTest::newRow("the book as an absolute URL") << "http://127.0.0.1:5232/user/book/" << collection << none;
    QTest::newRow("another collection") << "/user/other/a.vcf" << outside << none;
    QTest::newRow("the parent") << "/user/" << outside << none;
    QTest::newRow("deeper") << "/user/book/sub/a.vcf" << outside << none;
    QTest::newRow("a member with a slash after it") << "/user/book/sub/" << outside << none;
    QTest::newRow("dot-dot inside") << "/user/book/../other/a.vcf" << outside << none;
    QTest::newRow("dot-dot relative") << "../other/a.vcf" << outside << none;
    QTest::newRow("dot-dot as the member") << "/user/book/.." << outside << none;
    QTest::newRow("encoded dot-dot") << "/user/book/%2e%2e" << outside << none;
    QTest::newRow("encoded dot-dot in capitals") << "/user/book/%2E%2E" << outside << none;
    QTest::newRow("encoded dot-dot before a name") << "/user/book/%2e%2e/a.vcf" << outside << none;
    QTest::newRow("dot") << "/user/book/." << outside << none;
    QTest::newRow("encoded slash") << "/user/book/a%2Fb.vcf" << outside << none;
    QTest::newRow("doubled slash") << "/user//book/a.vcf" << outside << none;
    QTest::newRow("another host") << "http://evil.example/user/book/a.vcf" << outside << none;
    QTest::newRow("another port") << "http://127.0.0.1:5233/user/book/a.vcf" << outside << none;
    QTest::newRow("another scheme") << "https://127.0.0.1:5232/user/book/a.vcf" << outside << none;
    QTest::newRow("scheme-relative to another host") << "//evil.example/user/book/a.vcf" << outside << none;
    QTest::newRow("with a user") << "http://me@127.0.0.1:5232/user/book/a.vcf" << outside << none;
    QTest::newRow("with a query") << "/user/book/a.vcf?x=1" << outside << none;
    QTest::newRow("with a fragment") << "/user/book/a.vcf#x" << outside << none;
    QTest::newRow("another scheme altogether") << "javascript:alert(1)" << outside << none;
    QTest::newRow("empty") << "" << outside << none;
}

void TestDavXml::placesHrefs()
{
    QFETCH(QString, href);
    QFETCH(HrefPlace, place);
    QFETCH(QString, resource);
    QString named = QStringLiteral("left over");
    QCOMPARE(placeOfHref(Book, Book, href, named), place);
    QCOMPARE(named, resource);
}

void TestDavXml::resolvesDiscoveryHrefs_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("asCollection");
    QTest::addColumn<QString>("expected");

    const QString root = QStringLiteral("http://127.0.0.1:5232/");
    QTest::newRow("absolute path") << root << "/user/" << false << "http://127.0.0.1:5232/user/";
    QTest::newRow("a collection gets its slash") << root << "/user/book" << true << "http://127.0.0.1:5232/user/book/";
    QTest::newRow("relative to the request") << "http://127.0.0.1:5232/user/" << "book/" << true
                                             << "http://127.0.0.1:5232/user/book/";
    QTest::newRow("same origin, absolute") << root << "http://127.0.0.1:5232/p/" << false
                                           << "http://127.0.0.1:5232/p/";
    QTest::newRow("encoding kept") << root << "/user%40example.com/" << true
                                   << "http://127.0.0.1:5232/user%40example.com/";
    QTest::newRow("another host") << root << "https://evil.example/user/" << false << "";
    QTest::newRow("dot-dot") << root << "/user/../admin/" << false << "";
    QTest::newRow("encoded dot-dot") << root << "/user/%2e%2e/admin/" << false << "";
}

void TestDavXml::resolvesDiscoveryHrefs()
{
    QFETCH(QString, from);
    QFETCH(QString, href);
    QFETCH(bool, asCollection);
    QFETCH(QString, expected);
    QCOMPARE(resolveHref(QUrl(from), href, asCollection).toString(QUrl::FullyEncoded), expected);
}

void TestDavXml::spellsResourcesOneWay_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("our own names stay") << "0b1c-2d_e.f@host.vcf" << "0b1c-2d_e.f@host.vcf";
    QTest::newRow("encoded @") << "a%40b.vcf" << "a@b.vcf";
    QTest::newRow("encoded letters") << "%41bc.vcf" << "Abc.vcf";
    QTest::newRow("lower-case hex") << "%c3%a9.vcf" << "%C3%A9.vcf";
    QTest::newRow("raw non-ASCII") << QStringLiteral("\u00e9.vcf") << "%C3%A9.vcf";
    QTest::newRow("raw blank") << "a b.vcf" << "a%20b.vcf";
    QTest::newRow("sub-delimiters stay") << "a+b,c;d=e!.vcf" << "a+b,c;d=e!.vcf";
    QTest::newRow("encoded slash stays encoded") << "a%2Fb" << "a%2Fb";
    QTest::newRow("a lone percent") << "100%.vcf" << "100%25.vcf";
}

void TestDavXml::spellsResourcesOneWay()
{
    QFETCH(QString, raw);
    QFETCH(QString, canonical);
    QCOMPARE(canonicalSegment(raw), canonical);
    QCOMPARE(canonicalSegment(canonical), canonical);
}

void TestDavXml::escapesRequestBodies()
{
    // What goes into a body comes back out of it when read as XML.
    auto texts = [](const QByteArray &body, QStringView name) {
        QStringList found;
        QXmlStreamReader xml(body);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name
                && xml.namespaceUri() == u"DAV:")
                found.append(xml.readElementText());
        return xml.hasError() ? QStringList{xml.errorString()} : found;
    };
    const QStringList hrefs{QStringLiteral("/user/book/a&b.vcf"), QStringLiteral("/user/book/<c>'\".vcf")};
    QCOMPARE(texts(multigetBody(hrefs), u"href"), hrefs);
    const QString token = QStringLiteral("http://x/sync?a=1&b=<2>");
    QCOMPARE(texts(syncCollectionBody(token), u"sync-token"), QStringList{token});
    QCOMPARE(texts(syncCollectionBody(QString()), u"sync-token"), QStringList{QString()});
    QCOMPARE(texts(syncCollectionBody(token), u"sync-level"), QStringList{QStringLiteral("1")});
    QCOMPARE(texts(propfindBody(DavProp::ETag | DavProp::ResourceType), u"getetag").size(), 1);
}

void TestDavXml::allowsTransport_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowPlainHttp");
    QTest::addColumn<QString>("refusal"); // a part of the sentence; empty: allowed

    QTest::newRow("https") << "https://dav.example.org/" << false << "";
    QTest::newRow("https with a user name") << "https://me@dav.example.org/" << false << "";
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:5232/" << false << "";
    QTest::newRow("http to 127.8.9.10") << "http://127.8.9.10/" << false << "";
    QTest::newRow("http to ::1") << "http://[::1]:5232/" << false << "";
    QTest::newRow("http to localhost") << "http://localhost:5232/" << false << "";
    QTest::newRow("http to LOCALHOST") << "http://LOCALHOST/" << false << "";
    QTest::newRow("http elsewhere") << "http://dav.example.org/" << false << "--allow-http";
    QTest::newRow("http elsewhere, allowed") << "http://dav.example.org/" << true << "";
    QTest::newRow("http to a private address") << "http://10.0.0.1/" << false << "--allow-http";
    QTest::newRow("http to a name under localhost") << "http://localhost.example.org/" << false << "--allow-http";
    QTest::newRow("http to a name that starts with 127") << "http://127.0.0.1.example.org/" << false
                                                         << "--allow-http";
    QTest::newRow("a password in the address") << "https://me:secret@dav.example.org/" << false
                                               << "not in the address";
    QTest::newRow("a password, even on loopback") << "http://me:secret@127.0.0.1/" << true << "not in the address";
    QTest::newRow("another scheme") << "ftp://dav.example.org/" << true << "not an http or https address";
    QTest::newRow("a file") << "file:///etc/passwd" << true << "not an http or https address";
    QTest::newRow("no host") << "http:///user/" << true << "not an http or https address";
}

void TestDavXml::allowsTransport()
{
    QFETCH(QString, url);
    QFETCH(bool, allowPlainHttp);
    QFETCH(QString, refusal);
    const Status status = checkServerUrl(QUrl(url), allowPlainHttp);
    if (refusal.isEmpty()) {
        QVERIFY2(status.isOk(), qPrintable(status.message()));
        return;
    }
    QCOMPARE(status.code(), Status::Code::InvalidArgument);
    QVERIFY2(status.message().contains(refusal), qPrintable(status.message()));
    QVERIFY(!status.message().contains(u"secret"));
}

void TestDavXml::followsRedirects_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<int>("hopsBefore");
    QTest::addColumn<QString>("target"); // empty: refused

    const QString wellKnown = QStringLiteral("http://127.0.0.1:5232/.well-known/carddav");
    QTest::newRow("the well-known address to the root") << wellKnown << QByteArray("/") << 0
                                                        << "http://127.0.0.1:5232/";
    QTest::newRow("relative") << "http://127.0.0.1:5232/a/b" << QByteArray("c/") << 0 << "http://127.0.0.1:5232/a/c/";
    QTest::newRow("absolute, same origin") << wellKnown << QByteArray("http://127.0.0.1:5232/dav/") << 0
                                           << "http://127.0.0.1:5232/dav/";
    QTest::newRow("the default port written out") << "https://dav.example.org/x" << QByteArray("https://dav.example.org:443/y")
                                                  << 0 << "https://dav.example.org:443/y";
    QTest::newRow("the fifth") << wellKnown << QByteArray("/") << 4 << "http://127.0.0.1:5232/";
    QTest::newRow("the sixth") << wellKnown << QByteArray("/") << 5 << "";
    QTest::newRow("another host") << wellKnown << QByteArray("http://evil.example/") << 0 << "";
    QTest::newRow("another port") << wellKnown << QByteArray("http://127.0.0.1:5233/") << 0 << "";
    QTest::newRow("down to http") << "https://dav.example.org/x" << QByteArray("http://dav.example.org/x") << 0 << "";
    QTest::newRow("up to https") << wellKnown << QByteArray("https://127.0.0.1:5232/") << 0 << "";
    QTest::newRow("scheme-relative elsewhere") << wellKnown << QByteArray("//evil.example/") << 0 << "";
    QTest::newRow("with a user") << wellKnown << QByteArray("http://me@127.0.0.1:5232/") << 0 << "";
    QTest::newRow("empty") << wellKnown << QByteArray("") << 0 << "";
    QTest::newRow("not a URL") << wellKnown << QByteArray("http://[::1") << 0 << "";
}

void TestDavXml::followsRedirects()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, location);
    QFETCH(int, hopsBefore);
    QFETCH(QString, target);
    QUrl to(QStringLiteral("http://left.over/"));
    const Status status = redirectTarget(QUrl(from), location, hopsBefore, to);
    if (target.isEmpty()) {
        QCOMPARE(status.code(), Status::Code::Network);
        QVERIFY(!status.message().isEmpty());
        QVERIFY(to.isEmpty());
    } else {
        QVERIFY2(status.isOk(), qPrintable(status.message()));
        QCOMPARE(to.toString(), target);
    }
}

void TestDavXml::readsRetryAfter_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("seconds"); // -1: not read

    QTest::newRow("seconds") << QByteArray("5") << qint64(5);
    QTest::newRow("none") << QByteArray("0") << qint64(0);
    QTest::newRow("blanks") << QByteArray(" 12 ") << qint64(12);
    QTest::newRow("a date ahead") << QByteArray("Sat, 01 Jan 2000 00:01:30 GMT") << qint64(90);
    QTest::newRow("a date past") << QByteArray("Fri, 31 Dec 1999 23:00:00 GMT") << qint64(0);
    QTest::newRow("too many digits") << QByteArray("99999999999999999999") << (qint64(1) << 40);
    QTest::newRow("negative") << QByteArray("-1") << qint64(-1);
    QTest::newRow("words") << QByteArray("soon") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TestDavXml::readsRetryAfter()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, seconds);
    const QDateTime now(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const std::optional<std::chrono::seconds> wait = retryAfter(value, now);
    QCOMPARE(wait ? qint64(wait->count()) : qint64(-1), seconds);
}

QTEST_APPLESS_MAIN(TestDavXml)
#include "tst_davxml.moc"
