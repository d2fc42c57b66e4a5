#pragma once

// The XML of the CardDAV requests and answers, as pure functions: the request
// bodies the session sends, one reader of 207 multistatus answers into plain
// values, and the rule that says where an answer's href points.
//
// The reader (QXmlStreamReader, namespace-aware: any prefixes, default
// namespaces) refuses an answer that holds a document type declaration
// anywhere, an entity reference it cannot resolve, XML that does not parse,
// or a root that is not DAV:multistatus. No entity is ever expanded beyond
// XML's five predefined ones, none is fetched; a refused answer gives nothing.
// It reads in one pass, without building a tree: the multiget of 10 000 cards
// (5.4 MB) in about 90 ms, most of it QXmlStreamReader's own pass.

#include "data/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

namespace carddav {

// The properties a PROPFIND or REPORT asks for, and that an answer gave.
enum class DavProp : unsigned {
    ResourceType = 1u << 0,         // DAV:resourcetype
    DisplayName = 1u << 1,          // DAV:displayname
    SupportedReports = 1u << 2,     // DAV:supported-report-set
    CurrentUserPrincipal = 1u << 3, // DAV:current-user-principal
    AddressBookHomeSet = 1u << 4,   // CARDDAV:addressbook-home-set
    ETag = 1u << 5,                 // DAV:getetag
    AddressData = 1u << 6,          // CARDDAV:address-data
};
Q_DECLARE_FLAGS(DavProps, DavProp)
Q_DECLARE_OPERATORS_FOR_FLAGS(DavProps)

// ---- request bodies (UTF-8 XML, each a whole document) --------------------

// PROPFIND asking for `props`.
QByteArray propfindBody(DavProps props);
// REPORT sync-collection (RFC 6578) from `syncToken` (empty: the first),
// sync-level 1, asking for getetag.
QByteArray syncCollectionBody(const QString &syncToken);
// REPORT addressbook-multiget of `hrefs` (absolute paths, percent-encoded as
// they go on the wire), asking for getetag and address-data.
QByteArray multigetBody(const QStringList &hrefs);
// `text` with &, <, >, " and ' written as XML's entities.
QString escapeXml(QStringView text);

// ---- answers --------------------------------------------------------------

// One DAV:response of a multistatus (one per href when a response names
// several).
struct DavResponse
{
    QString href;    // as the server wrote it, blanks around it dropped
    // The response's own status when it has one (a removed member of
    // sync-collection, a card a multiget did not find); else 200 when one of
    // its propstats succeeded (2xx), else the status of its first propstat;
    // 0 when it gave none that reads.
    int status = 0;
    DavProps found;  // the properties given in a propstat with a 2xx status
    QByteArray etag; // exactly as written, blanks around it dropped
    QString displayName;
    bool collection = false;      // resourcetype holds DAV:collection
    bool addressBook = false;     // resourcetype holds CARDDAV:addressbook
    bool syncCollection = false;  // supported-report-set offers DAV:sync-collection
    QString principal;            // current-user-principal's href
    QStringList homeSet;          // addressbook-home-set's hrefs
    QByteArray addressData;       // address-data as UTF-8
};

struct Multistatus
{
    QList<DavResponse> responses;
    QString syncToken; // the multistatus's DAV:sync-token, blanks dropped
    bool hasSyncToken = false;
};

// Reads a 207 answer. Fails with Code::Refused and a sentence when the
// answer is refused (see above); `out` is then empty.
Status parseMultistatus(QByteArrayView xml, Multistatus &out);

// Whether `xml` is a DAV:error body that names the precondition
// DAV:`condition` (e.g. "valid-sync-token"); false for anything else,
// including a body that is refused as above.
bool davErrorNames(QByteArrayView xml, QStringView condition);

// ---- hrefs ----------------------------------------------------------------

// Where an href points, seen from an address book.
enum class HrefPlace {
    Collection, // the address book itself (with or without its final '/')
    Member,     // a resource directly inside it
    Outside,    // anything else: another collection or origin, a dot segment, not a URL
};

// Resolves `href` (absolute, absolute path, or relative) against
// `requestUrl`, the URL the answer came from, and places it against
// `collection` (absolute, path ending in '/'). A member is the collection's
// path (compared segment by segment once percent-decoded) followed by one
// segment that is not empty, "." or ".." and holds no '/' once decoded, with
// no query or fragment, on the same origin (scheme, host, port). Its name
// goes to `resource` in the canonical form of canonicalSegment.
HrefPlace placeOfHref(const QUrl &collection, const QUrl &requestUrl, QStringView href, QString &resource);

// `href` resolved against `requestUrl` as an absolute URL, when it is on
// the same origin and no segment of its path is "." or ".." once decoded;
// an empty URL otherwise (discovery follows no href elsewhere). Its path ends
// in '/' when `asCollection`.
QUrl resolveHref(const QUrl &requestUrl, QStringView href, bool asCollection);

// Whether `a` and `b` have one origin: scheme, host (any case) and port
// (the scheme's own when none is given).
bool sameOrigin(const QUrl &a, const QUrl &b);

// One path segment in the one encoding resources are named by: percent-
// decoded, then every byte that is not a path character of RFC 3986 (letters,
// digits, "-._~!$&'()*+,;=:@") percent-encoded in upper case. "a%40b.vcf"
// and "a@b.vcf" are both "a@b.vcf"; a name in this form stays as it is.
QString canonicalSegment(QStringView raw);

} // namespace carddav
