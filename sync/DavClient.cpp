/*
 * Sends HTTP requests with Basic authentication and turns the outcome into a DavReply or a Status
 * with a sentence to show. start() checks a request and puts it in flight; finish() waits for the
 * answer, follows redirects on the same server and repeats after a 503, so the caller can work
 * between the two. What one request has met so far sits in a Pending, filled by the signal
 * handlers send() connects and read by finish(). Waiting is done in local event loops on the
 * calling thread, which watch the cancel flag and the timeout.
 */
#include "sync/DavClient.h"

#include "sync/DavXml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include <utility>

namespace carddav {

namespace {

// How often a wait looks at the cancel flag and the transfer timeout.
constexpr std::chrono::milliseconds Tick{20};
// What Qt's network thread may hold of an answer the caller has not read yet
// (while it works on another): the rest waits in the socket.
constexpr qint64 ReadBuffer = 8 * 1024 * 1024;

// For messages: both user name and password are cut out, so an address that checkServerUrl()
// refuses for its password can still be named.
QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

Status cancelled()
{
    return Status::error(Status::Code::Cancelled, QStringLiteral("The sync was stopped."));
}

Status network(const QString &sentence)
{
    return Status::error(Status::Code::Network, sentence);
}

// Other 3xx codes, such as 304, are not followed and reach the caller as ordinary answers.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A failure of the connection itself, not an HTTP answer Qt calls an error
// (404 is ContentNotFoundError, with the status there to read).
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt numbers the connection and proxy errors below the content errors, so the range takes
    // those in; the two protocol errors lie above it and are named singly. Errors Qt makes of a
    // 4xx or 5xx answer fall outside, so finish() goes by their status.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
           || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// A line break inside a name or value would end the header line and start another one in the
// request; start() refuses such a request before anything is sent.
bool headerValueSafe(const QByteArray &value)
{
    for (const char c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

} // namespace

// ---- the rules ----------------------------------------------------------------

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl withoutUserInfo(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo);
}

// Run before the first send and again on each redirect target. Plain http passes for a loopback
// host, where the password does not leave the machine, or where the account allows it. A user name
// alone in the address is accepted, since start() strips it.
Status checkServerUrl(const QUrl &url, bool allowPlainHttp)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || url.host().isEmpty())
        return Status::error(Status::Code::InvalidArgument,
                             QStringLiteral("\"%1\" is not an http or https address.").arg(shown(url)));
    if (!url.password().isEmpty())
        return Status::error(Status::Code::InvalidArgument,
                             QStringLiteral("The address holds a password. Give the password on its own (Telvane "
                                            "asks for it, or reads it with --password-stdin), not in the address."));
    if (scheme == u"https" || isLoopbackHost(url.host()) || allowPlainHttp)
        return Status::ok();
    return Status::error(Status::Code::InvalidArgument,
                         QStringLiteral("The address %1 uses plain http, which would send the password to %2 "
                                        "unencrypted. Use an https address, or allow plain http for this account "
                                        "(--allow-http on the command line) if you trust every network between.")
                             .arg(shown(url), url.host()));
}

Status redirectTarget(const QUrl &from, const QByteArray &location, int hopsBefore, QUrl &to)
{
    to.clear();
    // hopsBefore counts the redirects already followed, so the first comes with 0 and exactly
    // MaxRedirects of them can be followed before this refuses.
    if (hopsBefore >= MaxRedirects)
        return network(QStringLiteral("The server redirected the request more than %1 times.").arg(MaxRedirects));
    const QUrl relative(QString::fromLatin1(location.trimmed()), QUrl::StrictMode);
    const QUrl target = from.resolved(relative);
    if (location.trimmed().isEmpty() || !relative.isValid() || !target.isValid())
        return network(QStringLiteral("The server redirected the request to an address that is not valid."));
    // `from` must carry no user info itself, as a relative target would inherit it and be refused
    // here; start() has removed it.
    if (!target.userInfo().isEmpty())
        return network(QStringLiteral("The server redirected the request to an address with a user name in it, "
                                      "which Telvane does not follow."));
    // send() puts the Authorization header on each request, so following a redirect to another
    // server would hand that server the password.
    if (!sameOrigin(from, target))
        return network(QStringLiteral("The server redirected the request to another server (%1); Telvane follows "
                                      "redirects only on the same server.")
                           .arg(target.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                    .toDisplayString()));
    to = target.adjusted(QUrl::RemoveFragment);
    return Status::ok();
}

// Reads both forms of Retry-After, a number of seconds or a date. "120" gives 120 s; a date 7 s
// after `now` gives 7 s, and one already past gives 0. Empty or unreadable text gives no value,
// which finish() takes as no leave to retry.
std::optional<std::chrono::seconds> retryAfter(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool digits = true;
    for (const char c : text)
        digits = digits && c >= '0' && c <= '9';
    if (digits) {
        bool ok = false;
        // More than 12 digits are not converted at all: `ok` stays false and the wait becomes 2^40
        // seconds, so finish() gives up rather than taking the header for a missing one.
        const qlonglong seconds = text.size() > 12 ? -1 : text.toLongLong(&ok);
        if (!ok || seconds < 0)
            return std::chrono::seconds(qlonglong(1) << 40); // some eternity: longer than any wait
        return std::chrono::seconds(seconds);
    }
    // IMF-fixdate, the form every server sends: "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return std::nullopt;
    // The quoted GMT in the format is matched as plain text, so the parsed time counts as local.
    // This relabels it as UTC without moving the clock reading; otherwise the wait would be off by
    // the local offset.
    when.setTimeSpec(Qt::UTC);
    return std::chrono::seconds(std::max<qint64>(0, now.secsTo(when)));
}

Status unexpectedAnswer(const DavReply &reply)
{
    if (reply.reason.isEmpty())
        return network(QStringLiteral("The server answered %1.").arg(reply.status));
    return network(QStringLiteral("The server answered %1 %2.").arg(reply.status).arg(QString::fromLatin1(reply.reason)));
}

// ---- one request in flight ----------------------------------------------------

class DavClient::Pending final
{
public:
    Pending() = default;
    ~Pending() { drop(); }
    Pending(const Pending &) = delete;
    Pending &operator=(const Pending &) = delete;

    // Forgets the reply; aborts it when it is still running.
    void drop()
    {
        // Makes a second call harmless, as when finish() has dropped the reply and the destructor
        // follows.
        if (!reply)
            return;
        // The disconnect must come before abort(), which emits finished() at once: the handlers
        // hold a bare pointer to this Pending, which may be in its destructor. It also means that
        // a dropped reply can no longer change the flags or the body.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }

    // Kept whole while the exchange lasts, because a redirect or a retry sends it again; a
    // redirect replaces only its url.
    DavRequest request;
    std::optional<Status> failure; // refused before a connection
    QNetworkReply *reply = nullptr;
    QByteArray body;
    QList<QSslError> sslErrors;
    // Restarted by each piece sent or received, so the timeout measures silence, not the length of
    // the whole transfer.
    QElapsedTimer sinceProgress;
    bool done = false;
    bool tooLarge = false;
    bool timedOut = false;
    // hops and retries count over the whole exchange, so send() leaves them alone when it resets
    // the rest; resetting them there would let a server redirect or delay without end.
    int hops = 0;
    int retries = 0;
};

// ---- the client ---------------------------------------------------------------

DavClient::DavClient(const ServerLogin &login)
    : m_manager(std::make_unique<QNetworkAccessManager>()), m_allowPlainHttp(login.allowPlainHttp)
{
    // Redirects come back as plain answers, so that finish() can check each target before the
    // password goes there. With strict transport security off, the manager does not turn an http
    // address into https by itself.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager->setStrictTransportSecurityEnabled(false);
    m_authorization = "Basic " + (login.userName + u':' + login.password).toUtf8().toBase64();
}

DavClient::~DavClient() = default;

// Only raises the flag. A running wait sees it at its next tick, within about 20 ms, and finish()
// then aborts the reply and returns Cancelled.
void DavClient::cancel()
{
    m_cancelled.store(true);
}

// Pending is defined in this file alone, so it has to be deleted here, where the type is complete;
// elsewhere a PendingRequest can be held with just the declaration.
void DavClient::PendingDeleter::operator()(Pending *pending) const
{
    delete pending;
}

Status DavClient::exchange(const DavRequest &request, DavReply &reply)
{
    const PendingRequest pending = start(request);
    return finish(*pending, reply);
}

// Never reports a failure itself: the reason is stored in the Pending and finish() returns it, so
// the caller handles one result per request. Let go of the result before the client is destroyed,
// since the reply belongs to the client's network manager.
DavClient::PendingRequest DavClient::start(const DavRequest &request)
{
    PendingRequest pending(new Pending);
    pending->request = request;
    pending->request.url = withoutUserInfo(request.url);
    if (isCancelled()) {
        pending->failure = cancelled();
        return pending;
    }
    // Looks at the address as given, not the stripped copy, or a password in it would go
    // unnoticed.
    if (Status status = checkServerUrl(request.url, m_allowPlainHttp); !status) {
        pending->failure = status;
        return pending;
    }
    for (const auto &[name, value] : std::as_const(request.headers))
        if (!headerValueSafe(value) || !headerValueSafe(name)) {
            pending->failure = Status::error(Status::Code::Refused,
                                             QStringLiteral("The request to %1 was not sent: the server's value for "
                                                            "%2 holds a line break.")
                                                 .arg(shown(pending->request.url), QString::fromLatin1(name)));
            return pending;
        }
    send(*pending);
    waitUntilSent(*pending);
    return pending;
}

// Puts the request on its way, first or again. Whatever an earlier round left is cleared, so
// finish() judges only the new answer.
void DavClient::send(Pending &p)
{
    p.drop();
    p.body.clear();
    p.sslErrors.clear();
    p.done = p.tooLarge = p.timedOut = false;

    QNetworkRequest request(p.request.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Telvane/1.0"));
    request.setRawHeader("Authorization", m_authorization);
    if (!p.request.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, p.request.contentType);
    // Set last, so a header given with the request replaces one of the same name set above.
    for (const auto &[name, value] : std::as_const(p.request.headers))
        request.setRawHeader(name, value);

    // A PUT goes out with a body even when that is empty, since empty content is still content.
    // waitUntilSent() makes the same test to know whether an upload is to be waited for; the two
    // must stay in step.
    QNetworkReply *reply = p.request.body.isEmpty() && p.request.verb != "PUT"
                               ? m_manager->sendCustomRequest(request, p.request.verb)
                               : m_manager->sendCustomRequest(request, p.request.verb, p.request.body);
    p.reply = reply;
    reply->setReadBufferSize(ReadBuffer);
    p.sinceProgress.start();
    Pending *pending = &p;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [pending, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxBodyBytes) {
            // Set before abort(), which runs the finished handler at once; that handler reads the
            // flag to decide whether to take the remaining bytes. The announced length lets an
            // oversized answer be refused before its body is read.
            pending->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [pending, reply] {
        pending->sinceProgress.start();
        pending->body += reply->readAll();
        // Catches an answer that announced no length or a wrong one; what was gathered is freed
        // straight away.
        if (pending->body.size() > MaxBodyBytes) {
            pending->tooLarge = true;
            pending->body.clear();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [pending] { pending->sinceProgress.start(); });
    // The errors are only noted for the message. Nothing tells Qt to ignore them, so the handshake
    // still fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [pending](const QList<QSslError> &errors) { pending->sslErrors += errors; });
    QObject::connect(reply, &QNetworkReply::finished, reply, [pending, reply] {
        // Bytes still unread in the reply are counted before they are taken, so the last piece
        // cannot carry the body over the limit.
        if (pending->body.size() + reply->bytesAvailable() > MaxBodyBytes)
            pending->tooLarge = true;
        if (!pending->tooLarge)
            pending->body += reply->readAll();
        pending->done = true;
    });
}

// False means cancelled and nothing else: a timeout returns true with timedOut set, which finish()
// must check before it touches the answer. A request that is already done skips the loop.
bool DavClient::waitUntilDone(Pending &p)
{
    if (!p.done && !p.timedOut) {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(Tick);
        // Queued, so the loop ends only after the other finished handlers have run and `done` and
        // the body are complete.
        QObject::connect(p.reply, &QNetworkReply::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (p.done || isCancelled())
                loop.quit();
            else if (p.sinceProgress.elapsed() > m_timeout.count()) {
                p.timedOut = true;
                loop.quit();
            }
        });
        tick.start();
        p.sinceProgress.start(); // what came while the caller worked is not this wait's
        // User input is held back, so that a click cannot start other work in the middle of this
        // wait; network events and timers still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Asked again after the loop, so a cancel wins even over an answer that has fully arrived.
    return !isCancelled();
}

void DavClient::waitUntilSent(Pending &p)
{
    // Qt's network thread takes a request, and then its body piece by piece,
    // from this thread's event loop: the loop runs until the whole request
    // is out, so that the answer travels while the caller works.
    if (!p.reply || p.done)
        return;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(Tick);
    bool sent = false;
    // The loop is the context object, so the connection ends with it; the reply lives on after
    // this function, while `sent` and `loop` do not. A negative total means the size is not known
    // and proves nothing sent.
    QObject::connect(p.reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 done, qint64 total) {
        if (total >= 0 && done >= total) {
            sent = true;
            loop.quit();
        }
    });
    QObject::connect(p.reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        p.timedOut = p.sinceProgress.elapsed() > m_timeout.count();
        // Cancel and timeout only end the wait here; finish() finds them afterwards and makes the
        // Status.
        if (p.done || isCancelled() || p.timedOut)
            loop.quit();
    });
    // Without a body there is no upload to wait for. Delivering the calls already queued for the
    // reply is enough, and start() returns without running a loop.
    if (p.request.body.isEmpty() && p.request.verb != "PUT") {
        QCoreApplication::sendPostedEvents(p.reply, QEvent::MetaCall);
        return;
    }
    tick.start();
    if (!sent && !p.done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Waits in short ticks instead of one long timer, so a cancel is heard during a long Retry-After.
// A wait of 0 runs no loop. False means cancelled.
bool DavClient::pause(std::chrono::milliseconds wait)
{
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (isCancelled() || waited.elapsed() >= wait.count())
            loop.quit();
    });
    tick.start(Tick);
    if (wait.count() > 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !isCancelled();
}

// Each pass judges one reply and either returns or sends again and goes round. 401, the redirects
// and 503 are handled here; any other status, 404 or 500 included, returns ok with out.status for
// the caller to judge. `out` stays empty on failure.
Status DavClient::finish(Pending &p, DavReply &out)
{
    out = DavReply();
    for (;;) {
        if (p.failure)
            return *p.failure;
        if (!waitUntilDone(p)) {
            p.drop();
            return cancelled();
        }
        const QString host = p.request.url.host();
        if (p.timedOut) {
            p.drop();
            // Cut to whole seconds for the message: 1500 ms reads as "a second".
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count();
            return network(QStringLiteral("The server %1 sent nothing for %2.")
                               .arg(host, seconds == 1 ? QStringLiteral("a second")
                                                       : QStringLiteral("%1 seconds").arg(seconds)));
        }
        // Must come before the error checks: the abort that stopped the answer leaves an error on
        // the reply that would read as a broken connection.
        if (p.tooLarge) {
            p.drop();
            return Status::error(Status::Code::Refused,
                                 QStringLiteral("The server's answer to %1 was larger than %2 MiB; it was not taken.")
                                     .arg(shown(p.request.url))
                                     .arg(MaxBodyBytes / (1024 * 1024)));
        }
        QNetworkReply *reply = p.reply;
        const QNetworkReply::NetworkError error = reply->error();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Also ahead of the transport check, whose range includes the failed handshake and would
        // hide the certificate's reasons. The same reason may come for several certificates, so
        // each text is listed once.
        if (error == QNetworkReply::SslHandshakeFailedError || !p.sslErrors.isEmpty()) {
            QStringList reasons;
            for (const QSslError &e : std::as_const(p.sslErrors))
                if (!reasons.contains(e.errorString()))
                    reasons.append(e.errorString());
            if (reasons.isEmpty())
                reasons.append(reply->errorString());
            p.drop();
            return network(QStringLiteral("The server's certificate could not be verified: %1.")
                               .arg(reasons.join(QStringLiteral("; "))));
        }
        // Without a status line the attribute is empty and toInt() gives 0. A transport error with
        // a status means that the answer had begun and then broke off.
        if (isTransportError(error) || status == 0) {
            const QString why = reply->errorString();
            p.drop();
            if (status != 0)
                return network(QStringLiteral("The answer of the server %1 broke off: %2.").arg(host, why));
            if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError)
                return network(QStringLiteral("The server %1 could not be reached: %2.").arg(host, why));
            return network(QStringLiteral("The server %1 did not answer: %2.").arg(host, why));
        }
        if (status == 401) {
            p.drop();
            return network(QStringLiteral("The server refused the user name or password."));
        }
        if (isRedirect(status)) {
            const QByteArray location = reply->rawHeader("Location");
            p.drop();
            // A change is not repeated at another address; the other verbs are sent again with the
            // same verb, headers and body, whichever redirect code came.
            if (p.request.verb == "PUT" || p.request.verb == "DELETE")
                return network(QStringLiteral("The server moved %1 elsewhere (%2 redirect), which Telvane does not "
                                              "follow for a change.")
                                   .arg(shown(p.request.url))
                                   .arg(status));
            QUrl target;
            if (Status s = redirectTarget(p.request.url, location, p.hops, target); !s)
                return s;
            ++p.hops;
            // Kept in the request, so the next Location resolves against the new address and
            // out.url names the one that finally answered.
            p.request.url = target;
            if (Status s = checkServerUrl(target, m_allowPlainHttp); !s)
                return s;
            send(p);
            continue;
        }
        if (status == 503) {
            const std::optional<std::chrono::seconds> wait =
                retryAfter(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
            const QByteArray reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
            p.drop();
            // Retried only when the server named a wait, it is no longer than MaxRetryWait and
            // retries are left; otherwise the 503 is reported. A date already past gives a wait of
            // 0 and an immediate retry.
            if (wait && *wait <= MaxRetryWait && p.retries < MaxRetries) {
                ++p.retries;
                if (!pause(*wait))
                    return cancelled();
                send(p);
                continue;
            }
            DavReply busy;
            busy.status = status;
            busy.reason = reason;
            return unexpectedAnswer(busy);
        }
        out.status = status;
        out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        out.etag = reply->rawHeader("ETag");
        out.url = p.request.url;
        // Moved out of the Pending, which is spent from here on: drop() leaves it without a reply,
        // so finish() is called once per request.
        out.body = std::move(p.body);
        p.drop();
        return Status::ok();
    }
}

} // namespace carddav
