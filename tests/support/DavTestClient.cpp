/*
 * Sends HTTP requests through one QNetworkAccessManager and blocks the caller in a local event
 * loop until an answer, an error or the timeout. The verb helpers only add headers and a body;
 * request() does the exchange and copies the finished QNetworkReply into a plain Reply. cards()
 * sends a CardDAV query the same way, has readMultistatus() parse the 207 body and maps resource
 * names to card bytes. Credentials, certificate and timeout are kept between requests, so
 * trustCertificate() and setTimeout() affect only the requests made after them.
 */
#include "support/DavTestClient.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <utility>

namespace {

const QString DavNs = QStringLiteral("DAV:");
const QString CardNs = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// One <response> of a multistatus, with the properties its 200 propstat gave.
struct DavEntry
{
    QString href;
    bool collection = false;
    QByteArray addressData;
};

// Keeps two records while streaming: `entry` for the response and `found` for the propstat being
// read. A propstat's status may come after its properties, so `found` is merged only at the end
// tag, when the status is known. Entries read before an XML error stay in the list although the
// result is false.
bool readMultistatus(const QByteArray &body, QList<DavEntry> &entries, QString &why)
{
    QXmlStreamReader xml(body);
    DavEntry entry;
    DavEntry found;
    bool inPropstat = false;
    bool propstatOk = false;
    // The loop ends both at the document's end and at an error; hasError() below tells them apart.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        const bool dav = xml.namespaceUri() == DavNs;
        if (xml.isStartElement()) {
            if (dav && xml.name() == u"response") {
                entry = DavEntry();
            } else if (dav && xml.name() == u"propstat") {
                found = DavEntry();
                inPropstat = true;
                propstatOk = false;
            } else if (dav && xml.name() == u"href" && !inPropstat) {
                // Properties can hold an href as their value, so only one outside a propstat names
                // the resource.
                entry.href = xml.readElementText();
            } else if (dav && xml.name() == u"status" && inPropstat) {
                // "HTTP/1.1 200 OK" contains " 200", "HTTP/1.1 404 Not Found" does not.
                propstatOk = xml.readElementText().contains(QStringLiteral(" 200"));
            } else if (dav && xml.name() == u"collection" && inPropstat) {
                found.collection = true;
            } else if (xml.namespaceUri() == CardNs && xml.name() == u"address-data" && inPropstat) {
                found.addressData = xml.readElementText().toUtf8();
            }
        } else if (xml.isEndElement() && dav) {
            if (xml.name() == u"propstat") {
                inPropstat = false;
                if (propstatOk) {
                    // A response may have several good propstats, so they add up: one without
                    // address data does not erase what an earlier one gave.
                    entry.collection = entry.collection || found.collection;
                    if (!found.addressData.isEmpty())
                        entry.addressData = found.addressData;
                }
            } else if (xml.name() == u"response") {
                entries.append(entry);
            }
        }
    }
    if (xml.hasError()) {
        why = QStringLiteral("The multistatus does not read: %1").arg(xml.errorString());
        return false;
    }
    return true;
}

// An XML reader turns every CR LF of a text into LF; the server wrote the
// card with CR LF line ends, as GET gives it.
QByteArray withCrLf(QByteArray text)
{
    // Going to LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb\n" turns into
    // "a\nb\n", then "a\r\nb\r\n".
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

QString lastSegment(const QString &href)
{
    // "/al/book/a.vcf" gives "a.vcf" and "/al/book/" gives "book"; without any slash lastIndexOf()
    // is -1 and the whole text is returned. Percent-encoding stays as it is.
    QString path = href;
    while (path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// A fixture's failure belongs to the test that used it.
void failTest(const QString &why)
{
    // qFail() needs a running test function to charge the failure to. It does not make the caller
    // return, so cards() returns an empty map by itself.
    if (QTest::currentTestFunction())
        QTest::qFail(why.toUtf8().constData(), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(why));
}

} // namespace

DavTestClient::DavTestClient(QString userName, QString password)
    : m_user(std::move(userName))
    , m_password(std::move(password))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

DavTestClient::~DavTestClient() = default;

void DavTestClient::trustCertificate(const QString &path)
{
    QFile file(path);
    // Each call replaces the certificate before it. A file that cannot be opened leaves this
    // empty, and request() then keeps the default TLS configuration.
    m_trusted = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

DavTestClient::Reply DavTestClient::request(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                                            const Headers &headers)
{
    QNetworkRequest request(url);
    // Qt 6 follows redirects by default; with the manual policy a 301 arrives as the reply's
    // status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Basic " + (m_user + u':' + m_password).toUtf8().toBase64());
    // setRawHeader() replaces a header of the same name, so the caller's headers win over
    // Authorization above, and a later pair wins over an earlier one.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (!m_trusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the default CA list instead of adding to it.
        tls.setCaCertificates(QSslCertificate::fromData(m_trusted, QSsl::Pem));
        request.setSslConfiguration(tls);
    }

    // The deleter runs on every return path, the timeout included, and leaves the deletion to the
    // event loop, as Qt asks for replies.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(m_manager->sendCustomRequest(request, verb, body),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(m_timeoutMs);
    // If the reply were already finished, its signal would not come again and the loop would run
    // until the timer fired.
    if (!reply->isFinished())
        loop.exec();

    Reply result;
    // Either signal may have ended the loop, so the reply's own state decides. On a timeout the
    // status stays 0.
    if (!reply->isFinished()) {
        reply->abort();
        result.error = QStringLiteral("%1 %2: no answer within %3 ms").arg(verb, url.toString()).arg(m_timeoutMs);
        return result;
    }
    // Without an HTTP answer, as when the connection is refused, the attribute is invalid and
    // toInt() gives 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.etag = reply->rawHeader("ETag");
    result.headers = reply->rawHeaderPairs();
    // Qt reports HTTP error statuses here too: a 404 has status 404, its body and an error text.
    if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    return result;
}

DavTestClient::Reply DavTestClient::get(const QUrl &url)
{
    return request("GET", url);
}

DavTestClient::Reply DavTestClient::put(const QUrl &url, const QByteArray &card, const Headers &headers)
{
    // The default comes first so that a Content-Type among the caller's headers replaces it in
    // request().
    Headers all{{"Content-Type", "text/vcard; charset=utf-8"}};
    all.append(headers);
    return request("PUT", url, card, all);
}

DavTestClient::Reply DavTestClient::remove(const QUrl &url, const Headers &headers)
{
    return request("DELETE", url, QByteArray(), headers);
}

QMap<QString, QByteArray> DavTestClient::cards(const QUrl &book)
{
    // An empty filter matches every card. Radicale answers this in a
    // fraction of the time it takes to list a large book with PROPFIND.
    const Reply got = request("REPORT", book,
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                              "<C:addressbook-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
                              "<D:prop><C:address-data/></D:prop><C:filter/></C:addressbook-query>",
                              {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}});
    QList<DavEntry> entries;
    QString why;
    // Only 207 Multi-Status carries the list; for any other status, 0 included, the message holds
    // the status and the error text.
    if (got.status != 207) {
        failTest(QStringLiteral("REPORT %1 gave %2 %3").arg(book.toString()).arg(got.status).arg(got.error));
        return {};
    }
    if (!readMultistatus(got.body, entries, why)) {
        failTest(QStringLiteral("REPORT %1: %2").arg(book.toString(), why));
        return {};
    }
    QMap<QString, QByteArray> cards;
    for (const DavEntry &entry : std::as_const(entries)) {
        // A collection, such as the book itself, is no card, and a response without address data
        // has nothing to compare.
        if (!entry.collection && !entry.addressData.isEmpty())
            cards.insert(lastSegment(entry.href), withCrLf(entry.addressData));
    }
    return cards;
}

QByteArray thirdClientCard(const QString &uid, const QStringList &lines)
{
    // The lines go in as given, neither escaped nor folded, so the caller writes valid vCard text
    // without line ends.
    QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid.toUtf8() + "\r\n";
    for (const QString &line : lines)
        card += line.toUtf8() + "\r\n";
    return card + "END:VCARD\r\n";
}
