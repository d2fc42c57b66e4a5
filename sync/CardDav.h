#pragma once

// One CardDAV address book on a server, as the sync sees it: the few typed
// requests a two-way sync needs, each a blocking call that answers in plain
// data or with a Status that says in a sentence what went wrong.
//
// Transport (DavClient beneath): Qt Network only. HTTP Basic authentication,
// sent only over TLS, or over plain http: to a loopback address (127.0.0.0/8,
// ::1, "localhost") or when the account allows plain http explicitly; any
// other address is refused before a connection is made (Code::InvalidArgument,
// saying how to allow it), as is an address with a password in it. A
// certificate that does not verify is refused (Code::Network, "The server's
// certificate could not be verified: <Qt's reasons>."); nothing is sent on
// such a connection. Redirects (301, 302, 303, 307, 308) are followed by hand,
// at most 5, and only within the same origin (scheme, host, port); the
// method, body and headers go again unchanged. A PUT or DELETE is never
// redirected (the card would land under another name): it fails. 503 with
// Retry-After (seconds or a date) waits as told when that is at most 30 s,
// at most 3 times per request, then fails; a longer wait fails at once. 401
// fails with "The server refused the user name or password."; any other
// status a call does not expect fails with the status line ("The server
// answered 500 Internal Server Error.", Code::Network), except that a write
// the server will not take (a 4xx other than 401, 404 and 412) fails with
// Code::Refused: the sync reports that card and goes on. A body is read up
// to MaxBodyBytes; a longer one (told by Content-Length or met while
// reading) is cut off unread and refused (Code::Refused). A transfer with no
// progress for 60 s fails. Every failure is reported; the one repetition is
// Qt's own (a request whose connection closed before any answer goes once
// more), and that is safe because every write is conditional (If-Match /
// If-None-Match), so the sync may always try again later.
//
// XML (QXmlStreamReader): a document type declaration anywhere in an answer
// refuses the answer (no entity is ever expanded, none fetched); so does XML
// that does not parse. Every href of an answer is resolved against the
// request's URL and must name a resource directly inside the address book
// (same origin, the collection's path followed by one segment that is not "."
// or ".." once percent-decoded, and holds no "/"); the collection itself is
// skipped, anything else is refused and reported (in `refused` where a call
// has it), never used. An ETag with a control character in it is no ETag
// (the card is refused and reported).
//
// Resources are named by their last path segment in one spelling, whatever
// the server's (DavXml's canonicalSegment: percent-decoded, then all but the
// path characters of RFC 3986 percent-encoded), so "a%40b.vcf" from the
// server and "a@b.vcf" of resourceNameForUid are one name: the `resource` of
// every type below. `resourceUrl` puts one back under the collection.
//
// Calls are made from one thread, the one that made the session (it runs a
// local event loop while it waits). cancel() may be called from any thread:
// the call in progress ends with Code::Cancelled, and so does every later one.

#include "data/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace carddav {

// The largest answer body read: what a vCard file may hold on import.
inline constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;

// How to reach a server.
struct ServerLogin
{
    QUrl url;          // the base URL the user gave, or an address book's URL
    QString userName;
    QString password;  // never logged, never shown, never written to a file
    bool allowPlainHttp = false; // plain http: to a host that is not loopback
};

// An address book found on the server.
struct AddressBookInfo
{
    QUrl url;              // the collection, absolute, its path ending in '/'
    QString displayName;   // the server's displayname, else the last path segment
    bool syncCollection = false; // the server offers sync-collection here (supported-report-set)
};

// A card the server holds, as listed: its name and ETag.
struct CardVersion
{
    QString resource;
    QByteArray etag; // exactly as the server gave it, quotes included
};

// A card's bytes as fetched.
struct FetchedCard
{
    QString resource;
    QByteArray etag;
    QByteArray data; // the vCard text (address-data or a GET body)
};

// What changed on the server since a sync token.
struct CollectionChanges
{
    QList<CardVersion> changed; // new or changed cards (their current ETags)
    QStringList removed;        // resources gone (404 in the answer)
    QString syncToken;          // the token to give next time
    QStringList refused;        // hrefs refused, each in a sentence (outside the address book...)
};

// A write's condition.
enum class Precondition {
    None,        // unconditional (never used by the sync, there for tests)
    IfNoneMatch, // If-None-Match: * (a new card: fails when the name is taken)
    IfMatch,     // If-Match: <etag> (a change or removal of the version we know)
};

// A conditional write's outcome.
enum class WriteResult {
    Done,               // stored (PUT 200/201/204) or removed (DELETE 200/202/204)
    PreconditionFailed, // 412: the card is not (or no longer) as the condition says
    Gone,               // DELETE 404, or PUT If-Match 404 or 412 with no card there
                        // (servers answer 412 to If-Match on a missing card; a HEAD
                        // then tells the two apart)
};

class DavClient;

class CardDavSession final
{
public:
    // A session on the address book `addressBook` (its absolute URL, path
    // ending in '/'), logged in as `login` says (login.url is ignored).
    CardDavSession(const ServerLogin &login, const QUrl &addressBook);
    ~CardDavSession();
    CardDavSession(const CardDavSession &) = delete;
    CardDavSession &operator=(const CardDavSession &) = delete;

    const QUrl &addressBook() const { return m_addressBook; }
    // The URL of `resource` inside the address book.
    QUrl resourceUrl(const QString &resource) const;

    // Whether the server offers sync-collection on this address book (one
    // PROPFIND of supported-report-set, remembered).
    Status supportsSyncCollection(bool &offered);

    // REPORT sync-collection (RFC 6578, sync-level 1) from `token` (empty: the
    // first, which lists every card). A token the server no longer accepts
    // (403 or 409 with valid-sync-token) fails with Code::NotFound, so the
    // caller starts again from an empty token. An answer the server cut
    // short (507 for the collection) is asked on from the token it gave, and
    // the pages come back as one; an answer without a token is refused.
    Status changesSince(const QString &token, CollectionChanges &out);
    // PROPFIND Depth 1 of getetag: every card with its ETag (for servers
    // without sync-collection).
    Status listCards(QList<CardVersion> &out, QStringList &refused);
    // REPORT addressbook-multiget for `resources`, `batchSize` a request,
    // two batches at a time: `take` gets each batch's cards (in the order of
    // `resources` within the batch; a card the server no longer has is left
    // out; a card without its text or ETag, or outside the book, is refused
    // and reported) on the calling thread while the next batch downloads
    // (one request at the server at a time). Stops at take's first failure
    // and gives it.
    Status fetchCards(const QStringList &resources, int batchSize,
                      const std::function<Status(QList<FetchedCard> &cards, QStringList &refused)> &take);
    // GET of one card; Code::NotFound when the server has none.
    Status fetchCard(const QString &resource, FetchedCard &out);
    // PUT of `card` (text/vcard; charset=utf-8) under `resource`. `etag`
    // gets the new ETag from the answer's ETag header, empty when the server
    // gave none (the caller then lists or fetches it). A 412 to If-Match
    // costs one HEAD more (see WriteResult::Gone).
    Status putCard(const QString &resource, const QByteArray &card, Precondition when, const QByteArray &ifMatch,
                   WriteResult &result, QByteArray &etag);
    // DELETE of `resource` with If-Match: `ifMatch`.
    Status removeCard(const QString &resource, const QByteArray &ifMatch, WriteResult &result);

    // Ends the call in progress and every later one with Code::Cancelled.
    // Any thread.
    void cancel();
    bool isCancelled() const;

private:
    std::unique_ptr<DavClient> m_client;
    QUrl m_addressBook;
    std::optional<bool> m_syncCollection; // what supportsSyncCollection learnt
};

// Finds the address books of `login`: from its URL, /.well-known/carddav
// (RFC 6764) and the URL itself (a bare server, path empty or "/", is asked
// at the well-known address first; a URL with a path is asked there first),
// then current-user-principal, then addressbook-home-set, then the
// collections in the home whose resourcetype is addressbook (a URL that is
// itself an address book gives just that one). Only hrefs on the origin of
// the URL are followed. Fails with a sentence for the user when none is
// found; the transport's rules (above) hold from the first request on.
Status discoverAddressBooks(const ServerLogin &login, QList<AddressBookInfo> &out);

} // namespace carddav
