/*
 * Builds the XML bodies of CardDAV requests, reads multistatus answers back into plain values, and
 * turns the hrefs in those answers into names or URLs. Request bodies are put together as text,
 * with caller strings passed through escapeXml. parseMultistatus runs a MultistatusReader, which
 * keeps a stack of open elements: start() classifies an element by its parent, read() gathers its
 * text, and end() files the value, first under its propstat, then its response, then the result.
 * placeOfHref and resolveHref both go through resolvedPath, which checks the origin, and then
 * compare percent-decoded segments. Nothing is kept between calls.
 */
#include "sync/DavXml.h"

#include <QXmlStreamReader>

#include <cctype>
#include <cstring>

#include <utility>

namespace carddav {

namespace {

// The colon belongs to the namespace name. The request bodies below spell both names out again, so
// a change here does not reach them.
constexpr QStringView DavNs = u"DAV:";
constexpr QStringView CardNs = u"urn:ietf:params:xml:ns:carddav";

// ---- request bodies -----------------------------------------------------------

constexpr char XmlHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

} // namespace

// One pass over the input, so the ampersand of an entity just written is not escaped again. Text
// that already looks escaped is taken literally: "&lt;" becomes "&amp;lt;". With both quote
// characters covered, the result also fits inside an attribute value.
QString escapeXml(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray propfindBody(DavProps props)
{
    QByteArray body = XmlHead;
    // Both prefixes are declared whatever is asked for, so the CardDAV properties below can use c:
    // without a further check. With no flag set, the prop element is simply empty.
    body += "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop>";
    if (props & DavProp::ResourceType)
        body += "<d:resourcetype/>";
    if (props & DavProp::DisplayName)
        body += "<d:displayname/>";
    if (props & DavProp::SupportedReports)
        body += "<d:supported-report-set/>";
    if (props & DavProp::CurrentUserPrincipal)
        body += "<d:current-user-principal/>";
    if (props & DavProp::AddressBookHomeSet)
        body += "<c:addressbook-home-set/>";
    if (props & DavProp::ETag)
        body += "<d:getetag/>";
    if (props & DavProp::AddressData)
        body += "<c:address-data/>";
    body += "</d:prop></d:propfind>\n";
    return body;
}

QByteArray syncCollectionBody(const QString &syncToken)
{
    QByteArray body = XmlHead;
    body += "<d:sync-collection xmlns:d=\"DAV:\">";
    // The element is written even without a token, since sync-collection expects it and an empty
    // one asks for the initial sync. A token is the server's own opaque text and may hold
    // characters such as &, hence the escaping.
    if (syncToken.isEmpty())
        body += "<d:sync-token/>";
    else
        body += "<d:sync-token>" + escapeXml(syncToken).toUtf8() + "</d:sync-token>";
    body += "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>\n";
    return body;
}

QByteArray multigetBody(const QStringList &hrefs)
{
    QByteArray body = XmlHead;
    body += "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
            "<d:prop><d:getetag/><c:address-data/></d:prop>";
    // Percent-encoding does not cover XML's needs: "/ab/a&b.vcf" is a valid path, but its & must
    // go out as &amp; or the body would not parse. An empty list gives a body with no href at all.
    for (const QString &href : hrefs)
        body += "<d:href>" + escapeXml(href).toUtf8() + "</d:href>";
    body += "</c:addressbook-multiget>\n";
    return body;
}

// ---- the multistatus reader ---------------------------------------------------

namespace {

// What an open element is to the reader.
enum class El : quint8 {
    // DAV:href has three kinds here, because the same element names a resource, a principal or a
    // home set depending on its parent. Other also covers everything below an unknown element, so
    // nothing inside one is picked up.
    Other, Multistatus, Response, Href, ResponseStatus, Propstat, Prop, PropstatStatus, SyncToken,
    ETag, DisplayName, ResourceType, Principal, PrincipalHref, HomeSet, HomeHref, ReportSet,
    SupportedReport, Report, AddressData,
};

// The kinds whose text is kept. childOf gives none of them a known child, so two are never open at
// once and one buffer is enough for all. A new kind that carries text must be added here, or end()
// will file whatever the buffer held before.
bool collectsText(El el)
{
    switch (el) {
    case El::Href: case El::ResponseStatus: case El::PropstatStatus: case El::SyncToken: case El::ETag:
    case El::DisplayName: case El::PrincipalHref: case El::HomeHref: case El::AddressData:
        return true;
    default:
        return false;
    }
}

bool is(const QXmlStreamReader &xml, QStringView ns, QStringView name)
{
    return xml.name() == name && xml.namespaceUri() == ns;
}

// The kind of a child element of `parent`, from its namespace and name.
El childOf(El parent, const QXmlStreamReader &xml)
{
    const QStringView ns = xml.namespaceUri();
    const QStringView name = xml.name();
    // Names are matched together with their namespace, so an element called "response" or "href"
    // in a foreign namespace stays Other.
    const bool dav = ns == DavNs;
    const bool card = !dav && ns == CardNs;
    switch (parent) {
    case El::Multistatus:
        if (dav && name == u"response")
            return El::Response;
        if (dav && name == u"sync-token")
            return El::SyncToken;
        break;
    case El::Response:
        if (dav && name == u"href")
            return El::Href;
        if (dav && name == u"propstat")
            return El::Propstat;
        if (dav && name == u"status")
            return El::ResponseStatus;
        break;
    case El::Propstat:
        if (dav && name == u"prop")
            return El::Prop;
        if (dav && name == u"status")
            return El::PropstatStatus;
        break;
    case El::Prop:
        if (dav) {
            if (name == u"getetag")
                return El::ETag;
            if (name == u"displayname")
                return El::DisplayName;
            if (name == u"resourcetype")
                return El::ResourceType;
            if (name == u"current-user-principal")
                return El::Principal;
            if (name == u"supported-report-set")
                return El::ReportSet;
        } else if (card) {
            if (name == u"address-data")
                return El::AddressData;
            if (name == u"addressbook-home-set")
                return El::HomeSet;
        }
        break;
    case El::Principal:
        if (dav && name == u"href")
            return El::PrincipalHref;
        break;
    case El::HomeSet:
        if (dav && name == u"href")
            return El::HomeHref;
        break;
    case El::ReportSet:
        if (dav && name == u"supported-report")
            return El::SupportedReport;
        break;
    case El::SupportedReport:
        if (dav && name == u"report")
            return El::Report;
        break;
    // Parents without known children end up here, Other among them. That is what makes a whole
    // unknown subtree Other: an href inside a DAV:error within a response is not taken for the
    // response's own href.
    default:
        break;
    }
    return El::Other;
}

// The code of an HTTP status line ("HTTP/1.1 404 Not Found"); 0 when it
// does not read as one.
int statusCode(QStringView line)
{
    line = line.trimmed();
    if (!line.startsWith(u"HTTP/"))
        return 0;
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return 0;
    // In "HTTP/1.1 404 Not Found" the space is at 8, the code is characters 9 to 11, and character
    // 12 must be a space or the end of the line. So "HTTP/1.1 4045" gives 0 rather than 404.
    const QStringView code = line.mid(space + 1, 3);
    if (code.size() != 3 || (line.size() > space + 4 && line.at(space + 4) != u' '))
        return 0;
    bool ok = false;
    const int value = code.toInt(&ok);
    return ok && value >= 100 && value <= 599 ? value : 0;
}

// XML reads every line break as LF; a vCard's lines end in CRLF, as the
// server holds them (a CR the text itself held as &#13; stays).
QByteArray withCrLf(QByteArray text)
{
    // Text without a line break is handed back as it came, without a copy.
    const char *at = static_cast<const char *>(memchr(text.constData(), '\n', size_t(text.size())));
    if (!at)
        return text;
    QByteArray out;
    // Room for one added CR per 16 bytes. Shorter lines only make the array grow again.
    out.reserve(text.size() + text.size() / 16);
    const char *from = text.constData();
    const char *const end = from + text.size();
    while (at) {
        // Looks back in the input, not in the output, and only when there is a byte before. "A\nB"
        // becomes "A\r\nB", while "A\r\nB" keeps its single CR.
        const bool hasCr = at > text.constData() && at[-1] == '\r';
        out.append(from, at - from);
        out.append(hasCr ? "\n" : "\r\n", hasCr ? 1 : 2);
        from = at + 1;
        at = static_cast<const char *>(memchr(from, '\n', size_t(end - from)));
    }
    out.append(from, end - from);
    return out;
}

bool succeeded(int status)
{
    return status >= 200 && status < 300;
}

Status refused(const QString &why)
{
    return Status::error(Status::Code::Refused, why);
}

// The one pass over an answer.
class MultistatusReader final
{
public:
    // `bytes` must outlive the reader: they are read in place.
    explicit MultistatusReader(QByteArrayView bytes) : m_xml(QByteArray::fromRawData(bytes.data(), bytes.size())) {}

    // Pulls tokens until the end or the first refusal. `out` can already hold a sync token when
    // this fails, because end() writes it as soon as it is read; the responses are handed over
    // only on success.
    Status read(Multistatus &out)
    {
        m_stack.reserve(16);
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                return refused(QStringLiteral("The server's answer declares a document type, which Telvane does "
                                              "not read."));
            case QXmlStreamReader::EntityReference:
                return refused(QStringLiteral("The server's answer uses an entity that is not declared."));
            case QXmlStreamReader::StartElement:
                // start() looks at the top of the stack as the parent before it pushes the new
                // element, and end() pops exactly one, so the stack mirrors the open elements.
                if (Status status = start(); !status)
                    return status;
                break;
            case QXmlStreamReader::EndElement:
                end(out);
                break;
            case QXmlStreamReader::Characters:
                // Text outside the root has no element to belong to, and last() must not be called
                // on an empty list.
                if (m_stack.isEmpty())
                    break;
                if (m_stack.last() == El::AddressData) {
                    // A card is most of an answer: straight to UTF-8,
                    // usually in one piece.
                    if (m_bytes.isEmpty())
                        m_bytes = m_xml.text().toUtf8();
                    else
                        m_bytes += m_xml.text().toUtf8();
                } else if (collectsText(m_stack.last())) {
                    // Appended, because the parser may deliver one element's text in several
                    // pieces. Only text directly inside the element counts: a child puts its own
                    // kind on top of the stack, and its text is left out.
                    m_text += m_xml.text();
                }
                break;
            default:
                break;
            }
        }
        // atEnd() is also true after a parse error, so the loop ends the same way for both and the
        // error has to be asked for here. An answer cut off in the middle is caught by this too.
        if (m_xml.hasError())
            return refused(QStringLiteral("The server's answer is not well-formed XML (%1 at line %2).")
                               .arg(m_xml.errorString())
                               .arg(m_xml.lineNumber()));
        if (!m_sawRoot)
            return refused(QStringLiteral("The server's answer is not a WebDAV multistatus."));
        out.responses = std::move(m_responses);
        return Status::ok();
    }

private:
    Status start()
    {
        El el = El::Other;
        if (m_stack.isEmpty()) {
            // An empty stack means this is a root element, and it must be the first one and
            // DAV:multistatus.
            if (m_sawRoot || !is(m_xml, DavNs, u"multistatus"))
                return refused(QStringLiteral("The server's answer is not a WebDAV multistatus."));
            m_sawRoot = true;
            el = El::Multistatus;
        } else {
            const El parent = m_stack.last();
            el = childOf(parent, m_xml);
            // These elements say something by being present, not by their text. They set a flag
            // and stay Other on the stack, so anything nested in them is ignored.
            if (parent == El::ResourceType) {
                if (is(m_xml, DavNs, u"collection"))
                    m_values.collection = true;
                else if (is(m_xml, CardNs, u"addressbook"))
                    m_values.addressBook = true;
            } else if (parent == El::Report && is(m_xml, DavNs, u"sync-collection")) {
                m_values.syncCollection = true;
            }
        }
        switch (el) {
        case El::Response:
            // Everything gathered for the previous response is dropped, or its hrefs and status
            // would leak into this one.
            m_hrefs.clear();
            m_entry = DavResponse();
            m_ownStatus = 0;
            m_firstPropstatStatus = 0;
            m_propstatOk = false;
            break;
        case El::Propstat:
            // Properties are collected apart from the response until the propstat closes, since
            // its status usually follows the properties it judges.
            m_values = DavResponse();
            m_propstatStatus = 0;
            break;
        default:
            break;
        }
        // Cleared only when a text element opens, so the line breaks and indentation between
        // elements never get into a value.
        if (collectsText(el)) {
            m_text.clear();
            m_bytes.clear();
        }
        m_stack.append(el);
        return Status::ok();
    }

    void end(Multistatus &out)
    {
        // The parser reports an end only for an element it reported as started, so the stack
        // cannot be empty here. An element written as a single empty tag gives both events as
        // well.
        const El el = m_stack.takeLast();
        switch (el) {
        case El::Href:
            m_hrefs.append(m_text.trimmed());
            break;
        case El::ResponseStatus:
            m_ownStatus = statusCode(m_text);
            break;
        case El::PropstatStatus:
            m_propstatStatus = statusCode(m_text);
            break;
        case El::SyncToken:
            out.syncToken = m_text.trimmed();
            // Tells an empty token from none at all.
            out.hasSyncToken = true;
            break;
        case El::ETag:
            // The quotes of the tag and a leading W/ are part of the value and stay. An empty
            // getetag is still marked as found, with an empty tag.
            m_values.etag = QStringView(m_text).trimmed().toUtf8();
            m_values.found |= DavProp::ETag;
            break;
        case El::DisplayName:
            m_values.displayName = m_text.trimmed();
            m_values.found |= DavProp::DisplayName;
            break;
        case El::ResourceType:
            m_values.found |= DavProp::ResourceType;
            break;
        case El::Principal:
            m_values.found |= DavProp::CurrentUserPrincipal;
            break;
        case El::PrincipalHref:
            m_values.principal = m_text.trimmed();
            break;
        case El::HomeSet:
            m_values.found |= DavProp::AddressBookHomeSet;
            break;
        case El::HomeHref:
            m_values.homeSet.append(m_text.trimmed());
            break;
        case El::ReportSet:
            m_values.found |= DavProp::SupportedReports;
            break;
        case El::AddressData:
            // The exchange leaves the buffer empty, so the next card's text is taken over whole
            // instead of being appended to this one.
            m_values.addressData = withCrLf(std::exchange(m_bytes, QByteArray()));
            m_values.found |= DavProp::AddressData;
            break;
        case El::Propstat:
            endPropstat();
            break;
        case El::Response:
            endResponse();
            break;
        default:
            break;
        }
    }

    // A propstat's properties count only when its status says they are there.
    void endPropstat()
    {
        // Zero stands for "none yet", so a first propstat whose status does not read gives way to
        // the next one.
        if (m_firstPropstatStatus == 0)
            m_firstPropstatStatus = m_propstatStatus;
        if (!succeeded(m_propstatStatus))
            return;
        m_propstatOk = true;
        const DavProps found = m_values.found;
        m_entry.found |= found;
        // Only what this propstat named is taken over, so a second successful propstat does not
        // wipe the first one's values with defaults. With an ETag under 200 and address-data under
        // 404, the entry has the ETag and no AddressData flag. The moved-from values are reset
        // when the next propstat opens.
        if (found & DavProp::ETag)
            m_entry.etag = std::move(m_values.etag);
        if (found & DavProp::DisplayName)
            m_entry.displayName = std::move(m_values.displayName);
        if (found & DavProp::ResourceType) {
            m_entry.collection = m_values.collection;
            m_entry.addressBook = m_values.addressBook;
        }
        if (found & DavProp::SupportedReports)
            m_entry.syncCollection = m_values.syncCollection;
        if (found & DavProp::CurrentUserPrincipal)
            m_entry.principal = std::move(m_values.principal);
        if (found & DavProp::AddressBookHomeSet)
            m_entry.homeSet = std::move(m_values.homeSet);
        if (found & DavProp::AddressData)
            m_entry.addressData = std::move(m_values.addressData);
    }

    void endResponse()
    {
        // The response's own status wins. Without one, propstats of 404 and then 200 give 200, and
        // a lone 404 gives 404.
        m_entry.status = m_ownStatus != 0 ? m_ownStatus : m_propstatOk ? 200 : m_firstPropstatStatus;
        for (qsizetype i = 0; i < m_hrefs.size(); ++i) {
            // The shared values are copied for each href but the last, which takes them by move;
            // with the usual single href nothing is copied. A response without an href adds no
            // entry.
            DavResponse entry = i + 1 < m_hrefs.size() ? m_entry : std::move(m_entry);
            entry.href = std::move(m_hrefs[i]);
            m_responses.append(std::move(entry));
        }
    }

    QXmlStreamReader m_xml;
    // The open elements from the root down; the last one decides where text goes and what a child
    // means.
    QList<El> m_stack;
    // Stays true once the root has closed, so a second root is refused.
    bool m_sawRoot = false;
    QString m_text;     // the text of the element being read
    QByteArray m_bytes; // the same for address-data, as UTF-8
    QList<DavResponse> m_responses;
    // The response being read.
    QStringList m_hrefs;
    // What the successful propstats of this response have given so far; its href and status are
    // filled in by endResponse().
    DavResponse m_entry;
    int m_ownStatus = 0;
    int m_firstPropstatStatus = 0;
    bool m_propstatOk = false;
    // The propstat being read.
    DavResponse m_values;
    // Zero until a status line has been read, which counts as not succeeded: a propstat without a
    // readable status gives no properties.
    int m_propstatStatus = 0;
};

} // namespace

Status parseMultistatus(QByteArrayView xml, Multistatus &out)
{
    out = Multistatus();
    // Read into a local first, so a refusal halfway through leaves the caller with an empty result
    // and no stray sync token.
    Multistatus read;
    MultistatusReader reader(xml);
    if (Status status = reader.read(read); !status)
        return status;
    out = std::move(read);
    return Status::ok();
}

bool davErrorNames(QByteArrayView bytes, QStringView condition)
{
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), bytes.size()));
    int depth = 0;
    bool named = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement:
            if (depth == 0 && !is(xml, DavNs, u"error"))
                return false;
            // Only a direct child of the error element counts. For an error holding
            // valid-sync-token, depth is 0 at the root and 1 at the condition; the same name
            // further down is ignored.
            if (depth == 1 && is(xml, DavNs, condition))
                named = true;
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // The name alone is not enough: the rest of the body must parse as well, so one cut off after
    // the condition gives false.
    return named && !xml.hasError();
}

// ---- hrefs --------------------------------------------------------------------

namespace {

int defaultPort(const QString &scheme)
{
    // For other schemes -1, which is also what QUrl uses for "no port".
    return scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
}

// A letter first, then a colon before any character a scheme cannot hold. "a/b:c" is relative,
// because the slash comes first, but "card:1.vcf" counts as a URL with the scheme "card", as the
// general URL syntax has it.
bool startsWithScheme(QStringView s)
{
    if (s.isEmpty() || !((s[0] >= u'a' && s[0] <= u'z') || (s[0] >= u'A' && s[0] <= u'Z')))
        return false;
    for (const QChar c : s.mid(1)) {
        if (c == u':')
            return true;
        if (!c.isLetterOrNumber() && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

// The absolute path `href` names as the server wrote it (percent-encoding
// kept), resolved against `requestUrl`; false when it is on another origin,
// carries a user, a query or a fragment, or is no path at all.
bool resolvedPath(const QUrl &requestUrl, QStringView href, QString &path)
{
    href = href.trimmed();
    // Only the bare characters are refused; a name that holds them encoded, such as "a%3Fb", goes
    // through.
    if (href.isEmpty() || href.contains(u'?') || href.contains(u'#'))
        return false;
    QString absolute;
    // Such an href names a host but no scheme, so it borrows the request's and is then checked
    // like any absolute URL. `absolute` is declared outside this block because href becomes a view
    // into it.
    if (href.startsWith(u"//")) {
        absolute = requestUrl.scheme() + u':' + href.toString();
        href = absolute;
    }
    if (startsWithScheme(href)) {
        const QUrl url(href.toString(), QUrl::StrictMode);
        if (!url.isValid() || !url.userInfo().isEmpty() || !sameOrigin(url, requestUrl))
            return false;
        const qsizetype authority = href.indexOf(u"//");
        if (authority < 0 || href.left(authority).compare(QString(url.scheme() + u':'), Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype slash = href.indexOf(u'/', authority + 2);
        path = slash < 0 ? QStringLiteral("/") : href.mid(slash).toString();
        return true;
    }
    if (href.startsWith(u'/')) {
        path = href.toString();
        return true;
    }
    QString base = requestUrl.path(QUrl::FullyEncoded);
    // Keeps everything up to the last slash: from "/a/b/c", the href "x.vcf" becomes "/a/b/x.vcf".
    // Dot segments are not resolved here; both callers deal with them.
    base.truncate(base.lastIndexOf(u'/') + 1);
    if (base.isEmpty())
        base = QStringLiteral("/");
    path = base + href.toString();
    return true;
}

// The bytes a segment stands for. Only '%' and two hex digits is an escape;
// any other '%' is itself (QByteArray::fromPercentEncoding alone would read
// "%.v" as a byte).
QByteArray decoded(QStringView segment)
{
    QByteArray raw = segment.toUtf8();
    auto hex = [&](qsizetype i) { return i < raw.size() && std::isxdigit(uchar(raw[i])); };
    // A stray '%' gets "25" put after it, so that it decodes back to itself: "100%.v" becomes
    // "100%25.v" and then "100%.v" again. The search goes on just after the '%', and the inserted
    // digits hold none.
    for (qsizetype i = raw.indexOf('%'); i >= 0; i = raw.indexOf('%', i + 1))
        if (!hex(i + 1) || !hex(i + 2))
            raw.insert(i + 1, "25");
    return QByteArray::fromPercentEncoding(raw);
}

bool isDotSegment(const QByteArray &segment)
{
    return segment == "." || segment == "..";
}

// The segments of an absolute path; a final empty one (the path ends in
// '/') is dropped and said in `slash`.
QList<QStringView> segmentsOf(QStringView path, bool &slash)
{
    // The segments are views into the caller's string, which must outlive them unchanged.
    // "/dav/ab/" gives "dav" and "ab" with `slash` set; "/" gives an empty list. Just one final
    // empty segment is dropped, so "/dav/ab//" keeps an empty third one.
    QList<QStringView> segments = path.mid(1).split(u'/');
    slash = segments.size() > 1 && segments.last().isEmpty();
    if (slash || (segments.size() == 1 && segments.first().isEmpty()))
        segments.removeLast();
    return segments;
}

} // namespace

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort(a.scheme())) == b.port(defaultPort(b.scheme()));
}

QString canonicalSegment(QStringView raw)
{
    // Decoding first makes differently encoded names meet in one form, and lets a stray '%' come
    // out as "%25". The result is pure ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(decoded(raw).toPercentEncoding("!$&'()*+,;=:@"));
}

HrefPlace placeOfHref(const QUrl &collection, const QUrl &requestUrl, QStringView href, QString &resource)
{
    resource.clear();
    QString path;
    if (!sameOrigin(collection, requestUrl) || !resolvedPath(requestUrl, href, path))
        return HrefPlace::Outside;
    bool hrefSlash = false;
    bool bookSlash = false;
    // Kept in a variable because the segments below are views into it.
    const QString bookPath = collection.path(QUrl::FullyEncoded);
    const QList<QStringView> book = segmentsOf(bookPath, bookSlash);
    const QList<QStringView> segments = segmentsOf(path, hrefSlash);
    // For a book at "/dav/ab/" an href must have two segments, the book itself, or three, a
    // member. Anything deeper or shallower is out before a name is compared.
    if (segments.size() < book.size() || segments.size() > book.size() + 1)
        return HrefPlace::Outside;
    for (qsizetype i = 0; i < book.size(); ++i)
        if (decoded(segments[i]) != decoded(book[i]))
            return HrefPlace::Outside;
    if (segments.size() == book.size())
        return HrefPlace::Collection;
    const QByteArray name = decoded(segments.last());
    // A final slash means a collection inside the book, not a card. The slash test runs on the
    // decoded name, so "a%2Fb" is refused as well.
    if (hrefSlash || name.isEmpty() || isDotSegment(name) || name.contains('/'))
        return HrefPlace::Outside;
    resource = canonicalSegment(segments.last());
    return HrefPlace::Member;
}

QUrl resolveHref(const QUrl &requestUrl, QStringView href, bool asCollection)
{
    QString path;
    if (!resolvedPath(requestUrl, href, path))
        return QUrl();
    bool slash = false;
    // Tested once decoded, so "%2e%2e" is refused like "..". The views from segmentsOf are done
    // with before the path is changed below.
    for (const QStringView segment : segmentsOf(path, slash))
        if (isDotSegment(decoded(segment)))
            return QUrl();
    if (asCollection && !path.endsWith(u'/'))
        path += u'/';
    // Scheme, host and port come from the request URL, and any user information in it is not
    // carried over. The path is still percent-encoded, so it is set in a mode that parses escapes
    // rather than one that would encode each '%' again.
    QUrl url = requestUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    url.setPath(path, QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

} // namespace carddav
