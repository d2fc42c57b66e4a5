/*
 * Talks CardDAV to one address book and finds the address books of a login. CardDavSession fixes
 * the book's URL once, with a trailing slash, and its methods build card URLs and multiget hrefs
 * by appending a name to it. Reading goes request, multistatus, then one check per response that
 * sorts hrefs into card, book or outside; entries that cannot be used become messages in a refused
 * list rather than errors. Writes carry an ETag condition, and an ok Status there still leaves the
 * outcome to be read from WriteResult. Discovery is a free function with its own client, probing
 * from the given URL to a principal, to homes, to books.
 */
#include "sync/CardDav.h"

#include "sync/DavClient.h"
#include "sync/DavXml.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace carddav {

namespace {

const QByteArray XmlType = QByteArrayLiteral("application/xml; charset=utf-8");
const QByteArray CardType = QByteArrayLiteral("text/vcard; charset=utf-8");

// Serves PROPFIND and REPORT, which carry an XML body and a Depth. GET, HEAD, PUT and DELETE are
// put together by their callers, since they need neither.
DavRequest davRequest(const QByteArray &verb, const QUrl &url, const QByteArray &depth, const QByteArray &body)
{
    DavRequest request;
    request.verb = verb;
    request.url = url;
    request.body = body;
    request.contentType = XmlType;
    request.headers.append({QByteArrayLiteral("Depth"), depth});
    return request;
}

// An href as a message may show it: a hostile server's href can be long.
QString quoted(const QString &href)
{
    // Counted in UTF-16 units: an href of 121 units is shown as its first 120 and an ellipsis, one
    // of 120 is shown whole.
    constexpr qsizetype Longest = 120;
    return u'"' + (href.size() > Longest ? href.left(Longest) + QChar(0x2026) : href) + u'"';
}

QString outsideBook(const QString &href)
{
    return QStringLiteral("The server named %1, which is not a card of this address book; it was left alone.")
        .arg(quoted(href));
}

// Where `response` points in `book` (a card's name in `resource`); an href
// outside the book is refused into `refused`.
HrefPlace placeInBook(const QUrl &book, const QUrl &from, const DavResponse &response, QString &resource,
                      QStringList &refused)
{
    // `from` is the URL the answer came from, which differs from `book` after a redirect. The
    // book's own entry is not refused here; callers tell it apart by the returned place.
    const HrefPlace place = placeOfHref(book, from, response.href, resource);
    if (place == HrefPlace::Outside)
        refused.append(outsideBook(response.href));
    return place;
}

// An ETag goes back to the server in If-Match: one with a control character
// in it is no ETag.
bool etagReads(const QByteArray &etag)
{
    // An empty tag cannot make a condition for a later write, so it counts as unusable like a
    // malformed one.
    if (etag.isEmpty())
        return false;
    // The cast matters where char is signed: a byte such as 0xe9 would be negative, fall below
    // 0x20 and be rejected. As uchar it is 233 and passes.
    for (const char c : etag)
        if (uchar(c) < 0x20 || uchar(c) == 0x7f)
            return false;
    return true;
}

// The multistatus of a 207 answer; any other status is the server's failure.
Status multistatusOf(const DavReply &reply, Multistatus &out)
{
    // A plain 200 is a failure here too, because its body need not be a multistatus.
    if (reply.status != 207)
        return unexpectedAnswer(reply);
    return parseMultistatus(reply.body, out);
}

// `request` sent and its 207 answer read.
Status askFor(DavClient &client, const DavRequest &request, DavReply &reply, Multistatus &out)
{
    if (Status status = client.exchange(request, reply); !status)
        return status;
    return multistatusOf(reply, out);
}

// Gives the form of URL that names can be appended to: "/dav/book?x#y" becomes "/dav/book/". User
// info goes as well, so it appears in no URL built from this one.
QUrl asCollection(QUrl url)
{
    url = withoutUserInfo(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // The path is read and set in encoded form so that an escaped slash (%2F) inside a segment
    // stays escaped and does not become a separator.
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/')) {
        path += u'/';
        url.setPath(path, QUrl::TolerantMode);
    }
    return url;
}

// Needs the trailing slash: "/dav/book/" splits into "", "dav", "book", "", and the second from
// the end is "book". Without the slash it would give "dav". The root path gives an empty string.
QString lastSegment(const QUrl &collection)
{
    const QString path = collection.path(QUrl::FullyDecoded);
    return path.section(u'/', -2, -2);
}

} // namespace

// ---- the session ----------------------------------------------------------------

CardDavSession::CardDavSession(const ServerLogin &login, const QUrl &addressBook)
    : m_client(std::make_unique<DavClient>(login)), m_addressBook(asCollection(addressBook))
{
}

// Defined here because destroying the unique_ptr needs the full DavClient type, which this file
// includes.
CardDavSession::~CardDavSession() = default;

// Relies on m_addressBook ending in a slash. The name passes through canonicalSegment, as it does
// for the multiget hrefs, so one card is addressed the same way for reading and writing.
QUrl CardDavSession::resourceUrl(const QString &resource) const
{
    QUrl url = m_addressBook;
    url.setPath(m_addressBook.path(QUrl::FullyEncoded) + canonicalSegment(resource), QUrl::TolerantMode);
    return url;
}

void CardDavSession::cancel()
{
    m_client->cancel();
}

bool CardDavSession::isCancelled() const
{
    return m_client->isCancelled();
}

// Asks the server once per session and then answers from m_syncCollection. A failed request is not
// remembered, so the next call asks again; `offered` is false in that case.
Status CardDavSession::supportsSyncCollection(bool &offered)
{
    offered = false;
    if (m_syncCollection) {
        offered = *m_syncCollection;
        return Status::ok();
    }
    DavReply reply;
    Multistatus answer;
    const DavRequest request =
        davRequest("PROPFIND", m_addressBook, "0", propfindBody(DavProp::ResourceType | DavProp::SupportedReports));
    if (Status status = askFor(*m_client, request, reply, answer); !status)
        return status;
    QString resource;
    // Just the entry for the book itself counts; a report offered by some other resource in the
    // answer says nothing about this book.
    for (const DavResponse &response : std::as_const(answer.responses))
        if (placeOfHref(m_addressBook, reply.url, response.href, resource) == HrefPlace::Collection)
            offered = offered || response.syncCollection;
    // A "no" is kept as well as a "yes", since the optional tells "not offered" from "not asked
    // yet".
    m_syncCollection = offered;
    return Status::ok();
}

// An empty token asks for the whole book, any other for the changes since it. The changed and
// removed lists and the new token are filled at the very end, so a failure on a later page leaves
// them empty and the caller's old token remains the one to use. The refused list may already have
// entries then.
Status CardDavSession::changesSince(const QString &token, CollectionChanges &out)
{
    out = CollectionChanges();
    // A server may cut a long answer short (507 for the collection itself,
    // with a token to go on from): the pages are asked for until one is whole.
    constexpr int MostPages = 1000;
    QString from = token;
    QStringList order; // resources as first met
    QHash<QString, std::optional<QByteArray>> latest; // the last word on each: its ETag, or none when removed
    for (int page = 0;; ++page) {
        DavReply reply;
        const DavRequest request = davRequest("REPORT", m_addressBook, "0", syncCollectionBody(from));
        if (Status status = m_client->exchange(request, reply); !status)
            return status;
        // Tested on every page, as a token given for going on can be turned down too. With an
        // empty token there is nothing to have expired, so the same status falls through to the
        // general failure below. The distinct notFound lets the caller start again with an empty
        // token.
        if ((reply.status == 403 || reply.status == 409) && !from.isEmpty()
            && davErrorNames(reply.body, u"valid-sync-token"))
            return Status::notFound(QStringLiteral("The server no longer knows the last sync; the address book is "
                                                   "read again whole."));
        Multistatus answer;
        if (Status status = multistatusOf(reply, answer); !status)
            return status;
        // Checked before the entries are read: without a token neither the next page nor the next
        // sync would have a starting point.
        if (!answer.hasSyncToken || answer.syncToken.isEmpty())
            return Status::error(Status::Code::Refused,
                                 QStringLiteral("The server's list of changes gave no sync token."));
        bool truncated = false;
        for (DavResponse &response : answer.responses) {
            QString resource;
            const HrefPlace place = placeInBook(m_addressBook, reply.url, response, resource, out.refused);
            if (place != HrefPlace::Member) {
                // The book's own entry is not a card; it matters here just for its 507, which asks
                // for another page.
                truncated = truncated || (place == HrefPlace::Collection && response.status == 507);
                continue;
            }
            // Stays empty for a removed card and holds the ETag for a present one, matching the
            // values of `latest`.
            std::optional<QByteArray> word;
            if (response.status == 404) {
                // removed: no ETag
            } else if (response.status >= 200 && response.status < 300 && (response.found & DavProp::ETag)
                       && etagReads(response.etag)) {
                word = std::move(response.etag);
            } else {
                out.refused.append(QStringLiteral("The server listed the card %1 without a usable ETag; it was "
                                                  "left alone.")
                                       .arg(quoted(response.href)));
                continue;
            }
            // A later entry replaces an earlier one but keeps its place in `order`. If page 1
            // gives a card with an ETag and page 2 gives it as 404, the card ends up once, in the
            // removed list.
            const auto it = latest.find(resource);
            if (it == latest.end()) {
                order.append(resource);
                latest.insert(resource, std::move(word));
            } else {
                *it = std::move(word);
            }
        }
        // Has to be worked out before `from` is overwritten on the next line.
        const bool moved = answer.syncToken != from;
        from = answer.syncToken;
        if (!truncated)
            break;
        // A truncated page that returns the token it was asked with would be sent again without
        // end. The page count starts at 0, so the 1000th page, at index 999, is the last one
        // allowed to be truncated.
        if (!moved || page + 1 >= MostPages)
            return Status::error(Status::Code::Refused,
                                 QStringLiteral("The server's list of changes did not come to an end."));
    }
    // Each name in `order` was put into `latest` in the same step, so the lookup finds an existing
    // entry and does not create one.
    for (const QString &resource : std::as_const(order)) {
        std::optional<QByteArray> &word = latest[resource];
        if (word)
            out.changed.append(CardVersion{resource, std::move(*word)});
        else
            out.removed.append(resource);
    }
    out.syncToken = from;
    return Status::ok();
}

// The whole listing in one request. Both lists are cleared first and stay empty if the request or
// its parsing fails.
Status CardDavSession::listCards(QList<CardVersion> &out, QStringList &refused)
{
    out.clear();
    refused.clear();
    DavReply reply;
    Multistatus answer;
    const DavRequest request =
        davRequest("PROPFIND", m_addressBook, "1", propfindBody(DavProp::ResourceType | DavProp::ETag));
    if (Status status = askFor(*m_client, request, reply, answer); !status)
        return status;
    QSet<QString> seen;
    for (DavResponse &response : answer.responses) {
        QString resource;
        // placeInBook must come first: it fills `resource`, which the duplicate test reads, and
        // records hrefs outside the book. The book's own entry, nested collections, 404 entries
        // and repeats are passed over without a message.
        if (placeInBook(m_addressBook, reply.url, response, resource, refused) != HrefPlace::Member
            || response.status == 404 || response.collection || seen.contains(resource))
            continue;
        if (response.status < 200 || response.status >= 300 || !(response.found & DavProp::ETag)
            || !etagReads(response.etag)) {
            refused.append(QStringLiteral("The server listed the card %1 without a usable ETag; it was left alone.")
                               .arg(quoted(response.href)));
            continue;
        }
        // Marked as seen only once its ETag proved usable, so a bad entry does not shut out a good
        // one for the same card later in the answer.
        seen.insert(resource);
        out.append(CardVersion{resource, std::move(response.etag)});
    }
    return Status::ok();
}

// Calls `take` on this thread once per batch, in the order of `resources`. A card the server does
// not deliver is simply absent from `cards`, so the caller must compare with what it asked for. An
// error from `take` ends the run; batches already taken stay taken.
Status CardDavSession::fetchCards(const QStringList &resources, int batchSize,
                                  const std::function<Status(QList<FetchedCard> &, QStringList &)> &take)
{
    // Zero or a negative size would break the division below, so it becomes one card per batch.
    batchSize = std::max(batchSize, 1);
    // Rounds up: 1001 cards in batches of 500 give (1001 + 499) / 500 = 3, the last with one card.
    // An empty list gives 499 / 500 = 0, so nothing is sent and `take` is not called.
    const qsizetype batches = (resources.size() + batchSize - 1) / batchSize;
    const QString bookPath = m_addressBook.path(QUrl::FullyEncoded);
    auto batchOf = [&](qsizetype index) {
        return resources.mid(index * batchSize, batchSize);
    };
    auto startBatch = [&](qsizetype index) {
        QStringList hrefs;
        for (const QString &resource : batchOf(index))
            hrefs.append(bookPath + canonicalSegment(resource));
        return m_client->start(davRequest("REPORT", m_addressBook, "1", multigetBody(hrefs)));
    };

    // Two batches at a time: while this thread reads one and `take` works on
    // it, the server answers the next and Qt's network thread receives it.
    // One request at the server, not two: a server that answers one request
    // at a time (Radicale does) answers two at once more slowly than one
    // after the other (10 000 cards in batches of 500: 2.4 s against 1.6 s).
    DavClient::PendingRequest next = batches > 0 ? startBatch(0) : nullptr;
    for (qsizetype index = 0; index < batches; ++index) {
        DavReply reply;
        // Moved out so that `next` is free to hold the following batch while this one is still
        // being worked on.
        const DavClient::PendingRequest pending = std::move(next);
        if (Status status = m_client->finish(*pending, reply); !status)
            return status;
        // The place of this step makes the overlap: before finish() the server would have two
        // requests at once, and after `take` it would stand idle while this thread works. The last
        // batch has no successor.
        if (index + 1 < batches)
            next = startBatch(index + 1);

        Multistatus answer;
        if (Status status = multistatusOf(reply, answer); !status)
            return status;
        // Keyed by name because the server may answer in another order than asked; the loop below
        // restores the asked order.
        QHash<QString, FetchedCard> arrived;
        QStringList refused;
        for (DavResponse &response : answer.responses) {
            QString resource;
            if (placeInBook(m_addressBook, reply.url, response, resource, refused) != HrefPlace::Member
                || response.status == 404 || arrived.contains(resource))
                continue;
            // Both the text and a usable ETag are required, since a card without its tag could not
            // later be changed under If-Match.
            if (response.status < 200 || response.status >= 300 || !(response.found & DavProp::AddressData)
                || !etagReads(response.etag)) {
                refused.append(QStringLiteral("The server sent the card %1 without its text or its ETag; it was "
                                              "left alone.")
                                   .arg(quoted(response.href)));
                continue;
            }
            arrived.insert(resource, FetchedCard{resource, std::move(response.etag), std::move(response.addressData)});
        }
        QList<FetchedCard> cards;
        cards.reserve(arrived.size());
        // Looks up by the canonical name, as the caller's spelling may differ from it. Erasing the
        // entry means a name asked twice in a batch is delivered once, not a second time with its
        // contents moved away. Cards sent without being asked for stay in `arrived` and are
        // dropped.
        for (const QString &resource : batchOf(index)) {
            const auto it = arrived.find(canonicalSegment(resource));
            if (it != arrived.end()) {
                cards.append(std::move(*it));
                arrived.erase(it);
            }
        }
        if (Status status = take(cards, refused); !status)
            return status;
    }
    return Status::ok();
}

// Reads one card by GET, so tag and text come from the reply itself instead of a multistatus.
// `out` is reset first and stays empty on failure.
Status CardDavSession::fetchCard(const QString &resource, FetchedCard &out)
{
    out = FetchedCard();
    DavRequest request;
    request.verb = "GET";
    request.url = resourceUrl(resource);
    request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("text/vcard")});
    DavReply reply;
    if (Status status = m_client->exchange(request, reply); !status)
        return status;
    if (reply.status == 404 || reply.status == 410)
        return Status::notFound(QStringLiteral("The card %1 is not on the server.").arg(quoted(resource)));
    if (reply.status != 200)
        return unexpectedAnswer(reply);
    // An unusable tag does not cost the caller the card here, unlike in fetchCards: the text is
    // handed over with an empty ETag.
    if (!etagReads(reply.etag))
        reply.etag.clear();
    out = FetchedCard{canonicalSegment(resource), std::move(reply.etag), std::move(reply.body)};
    return Status::ok();
}

namespace {

// A write's answer the sync does not expect: a 4xx says the server will
// not take this card (the sync reports it and goes on with the others);
// anything else is the server's failure.
Status unexpectedWrite(const DavReply &reply, const QString &resource)
{
    // A 403 becomes Refused with the card's name in it, while a 507 goes to unexpectedAnswer.
    if (reply.status >= 400 && reply.status < 500)
        return Status::error(Status::Code::Refused,
                             QStringLiteral("The server did not take the change of the card %1: %2 %3.")
                                 .arg(quoted(resource))
                                 .arg(reply.status)
                                 .arg(QString::fromLatin1(reply.reason)));
    return unexpectedAnswer(reply);
}

// Adds the header that makes a write conditional, and must run before the request is sent.
Status conditionOf(DavRequest &request, Precondition when, const QByteArray &ifMatch)
{
    switch (when) {
    case Precondition::None:
        return Status::ok();
    case Precondition::IfNoneMatch:
        // The star matches any existing version, so the write succeeds only where no card is
        // stored yet under that name.
        request.headers.append({QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*")});
        return Status::ok();
    case Precondition::IfMatch:
        // Stops the write here instead of sending it without a condition, which could overwrite a
        // version nobody has read.
        if (!etagReads(ifMatch))
            return Status::error(Status::Code::InvalidArgument,
                                 QStringLiteral("A change was not sent: the card's ETag is missing."));
        request.headers.append({QByteArrayLiteral("If-Match"), ifMatch});
        return Status::ok();
    }
    return Status::ok();
}

} // namespace

// An ok Status means the server gave an answer the sync can act on, not that the card was stored:
// `result` may be PreconditionFailed or Gone. An empty `etag` after Done means the server named no
// usable tag for the stored card.
Status CardDavSession::putCard(const QString &resource, const QByteArray &card, Precondition when,
                               const QByteArray &ifMatch, WriteResult &result, QByteArray &etag)
{
    result = WriteResult::Done;
    etag.clear();
    DavRequest request;
    request.verb = "PUT";
    request.url = resourceUrl(resource);
    request.body = card;
    request.contentType = CardType;
    if (Status status = conditionOf(request, when, ifMatch); !status)
        return status;
    DavReply reply;
    if (Status status = m_client->exchange(request, reply); !status)
        return status;
    switch (reply.status) {
    case 200: case 201: case 204:
        result = WriteResult::Done;
        // A missing tag is no failure, as the write itself has succeeded.
        if (etagReads(reply.etag))
            etag = reply.etag;
        return Status::ok();
    case 412:
        result = WriteResult::PreconditionFailed;
        // Under If-None-Match a 412 has one meaning, that a card is already there, so no second
        // request is needed.
        if (when == Precondition::IfMatch) {
            // A server answers 412 as well when there is no card at all to
            // match (RFC 7232): a HEAD tells the two apart.
            DavRequest head;
            head.verb = "HEAD";
            head.url = request.url;
            DavReply there;
            if (Status status = m_client->exchange(head, there); !status)
                return status;
            // Any other answer to the HEAD leaves PreconditionFailed standing.
            if (there.status == 404 || there.status == 410)
                result = WriteResult::Gone;
        }
        return Status::ok();
    case 404: case 410:
        if (when == Precondition::IfMatch) {
            result = WriteResult::Gone;
            return Status::ok();
        }
        return unexpectedAnswer(reply); // the address book itself is gone
    default:
        return unexpectedWrite(reply, resource);
    }
}

// Deletes only the version named by `ifMatch`; there is no unconditional form, and an unusable tag
// ends in InvalidArgument before anything is sent.
Status CardDavSession::removeCard(const QString &resource, const QByteArray &ifMatch, WriteResult &result)
{
    result = WriteResult::Done;
    DavRequest request;
    request.verb = "DELETE";
    request.url = resourceUrl(resource);
    if (Status status = conditionOf(request, Precondition::IfMatch, ifMatch); !status)
        return status;
    DavReply reply;
    if (Status status = m_client->exchange(request, reply); !status)
        return status;
    switch (reply.status) {
    case 200: case 202: case 204:
        result = WriteResult::Done;
        return Status::ok();
    // Reported as Gone with an ok Status, so the caller can treat a card that had already
    // disappeared as it sees fit.
    case 404: case 410:
        result = WriteResult::Gone;
        return Status::ok();
    case 412:
        result = WriteResult::PreconditionFailed;
        return Status::ok();
    default:
        return unexpectedWrite(reply, resource);
    }
}

// ---- discovery ----------------------------------------------------------------

namespace {

// One PROPFIND of Depth 0 during discovery, and what it told of its URL.
struct Probe
{
    bool answered = false; // a multistatus came back (else: try elsewhere)
    DavResponse self;
    QUrl url; // where it answered from, after redirects
};

// Keeps two outcomes apart: a failed exchange is returned as an error and ends discovery, while an
// answer that is no readable multistatus gives ok with `answered` false, so the next place can be
// tried.
Status probe(DavClient &client, const QUrl &url, DavProps props, Probe &out)
{
    out = Probe();
    DavReply reply;
    if (Status status = client.exchange(davRequest("PROPFIND", url, "0", propfindBody(props)), reply); !status)
        return status;
    Multistatus answer;
    if (reply.status != 207 || !parseMultistatus(reply.body, answer))
        return Status::ok(); // not here
    // Takes the first entry with a 2xx status and an href that resolves; the rest are ignored, as
    // Depth 0 concerns a single resource.
    for (DavResponse &response : answer.responses) {
        if (resolveHref(reply.url, response.href, false).isEmpty() || response.status < 200
            || response.status >= 300)
            continue;
        out.answered = true;
        out.self = std::move(response);
        out.url = reply.url;
        break;
    }
    return Status::ok();
}

// A book without a display name goes by its last path segment, so "/dav/contacts/" is shown as
// "contacts".
AddressBookInfo bookOf(const QUrl &url, const DavResponse &response)
{
    AddressBookInfo book;
    book.url = url;
    book.displayName = response.displayName.isEmpty() ? lastSegment(url) : response.displayName;
    book.syncCollection = response.syncCollection;
    return book;
}

} // namespace

// Tries the places in turn until one is a book itself or leads to homes, then lists every home
// found. An error while listing a later home is returned even though `out` may already hold books
// from earlier ones.
Status discoverAddressBooks(const ServerLogin &login, QList<AddressBookInfo> &out)
{
    out.clear();
    // Comes before the client is made, so a URL that is turned down gets no request with the
    // login.
    if (Status status = checkServerUrl(login.url, login.allowPlainHttp); !status)
        return status;
    QUrl start = withoutUserInfo(login.url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Makes a server given with and without a final slash equal for the comparison with "/" that
    // decides the order of places.
    if (start.path().isEmpty())
        start.setPath(QStringLiteral("/"));
    QUrl wellKnown = start;
    wellKnown.setPath(QStringLiteral("/.well-known/carddav"));
    // Given a bare server, RFC 6764's well-known address first; given a path,
    // that path first.
    const QList<QUrl> places = start.path() == u"/" ? QList<QUrl>{wellKnown, start} : QList<QUrl>{start, wellKnown};

    DavClient client(login);
    // Asked for together so that one answer settles whether the place is a book, names the homes
    // directly, or names the principal to ask.
    const DavProps first = DavProp::ResourceType | DavProp::DisplayName | DavProp::SupportedReports
                           | DavProp::CurrentUserPrincipal | DavProp::AddressBookHomeSet;
    QList<QUrl> homes;
    for (const QUrl &place : places) {
        Probe found;
        if (Status status = probe(client, place, first, found); !status)
            return status;
        if (!found.answered)
            continue;
        // The URL given was a book, so it becomes the sole result and no homes are looked up.
        if (found.self.addressBook) {
            const QUrl url = resolveHref(found.url, found.self.href, true);
            if (url.isEmpty())
                continue;
            out.append(bookOf(url, found.self));
            return Status::ok();
        }
        QStringList homeHrefs = found.self.homeSet;
        // Moves together with homeHrefs: relative hrefs must be resolved against the answer that
        // named them, which is the principal's when a second probe is made.
        QUrl from = found.url;
        if (homeHrefs.isEmpty() && !found.self.principal.isEmpty()) {
            const QUrl principal = resolveHref(found.url, found.self.principal, false);
            if (principal.isEmpty())
                return Status::error(Status::Code::Network,
                                     QStringLiteral("The server named a principal on another server; Telvane does "
                                                    "not send the login there."));
            Probe who;
            // `answered` needs no test: a probe without an answer leaves the home set empty, and
            // the loop goes on to the next place.
            if (Status status = probe(client, principal, DavProp::AddressBookHomeSet, who); !status)
                return status;
            homeHrefs = who.self.homeSet;
            from = who.url;
        }
        for (const QString &href : std::as_const(homeHrefs)) {
            // Homes that do not resolve are skipped, and repeats too, so that no home is listed
            // twice.
            const QUrl home = resolveHref(from, href, true);
            if (!home.isEmpty() && !homes.contains(home))
                homes.append(home);
        }
        if (!homes.isEmpty())
            break;
    }
    if (homes.isEmpty())
        return Status::notFound(QStringLiteral("No address books were found at %1: the server named no home for "
                                               "the address books of %2.")
                                    .arg(start.toDisplayString(), login.userName));

    for (const QUrl &home : std::as_const(homes)) {
        DavReply reply;
        Multistatus answer;
        const DavRequest request = davRequest(
            "PROPFIND", home, "1", propfindBody(DavProp::ResourceType | DavProp::DisplayName | DavProp::SupportedReports));
        if (Status status = askFor(client, request, reply, answer); !status)
            return status;
        // Depth 1 also returns the home itself and its other children; the address book flag sorts
        // those out.
        for (const DavResponse &response : std::as_const(answer.responses)) {
            if (!response.addressBook || response.status < 200 || response.status >= 300)
                continue;
            // Two homes may list the same book, so a URL already in `out` is not added again.
            const QUrl url = resolveHref(reply.url, response.href, true);
            if (url.isEmpty() || std::any_of(out.cbegin(), out.cend(), [&](const AddressBookInfo &b) {
                    return b.url == url;
                }))
                continue;
            out.append(bookOf(url, response));
        }
    }
    // Homes were found but held no books, which gets a different message from having found no home
    // at all.
    if (out.isEmpty())
        return Status::notFound(QStringLiteral("The server has no address book for %1.").arg(login.userName));
    return Status::ok();
}

} // namespace carddav
