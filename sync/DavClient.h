#pragma once

// The HTTP beneath the CardDAV session: one QNetworkAccessManager, made on
// and used from the thread that made the client, and the rules every request
// keeps (see sync/CardDav.h for what the session promises on top).
//
// - The login goes preemptively in a Basic Authorization header, and only
//   where checkServerUrl allows: https, http to a loopback host, or http
//   when the account allows plain http. Everything else is refused before a
//   connection is made. No URL carries a user or password: one with a user
//   name alone loses it, one with a password is refused.
// - TLS keeps Qt's default verification and never ignores an error; a
//   certificate that does not verify fails with Qt's reasons. No HTTP/2.
// - Redirects are followed by hand as redirectTarget allows (same origin, at
//   most MaxRedirects), with the same method, body and headers; a PUT or
//   DELETE is never redirected (the card would be stored under another name),
//   it fails instead.
// - 503 with Retry-After waits as told when that is at most MaxRetryWait, at
//   most MaxRetries times a request, and stays cancellable while it waits.
// - 401 fails with the login sentence; a body longer than MaxBodyBytes (by
//   its Content-Length or as it arrives) is cut off and refused; a transfer
//   with no progress for the timeout (60 s) fails.
// - Qt's own network layer sends a request once more when its connection
//   closed before any answer came; nothing else is repeated (every write is
//   conditional, so that one repetition is safe).
// - cancel() may be called from any thread: the waiting loop looks at the
//   flag every 20 ms and aborts what is in flight; that call and every later
//   one end with Code::Cancelled.
//
// No password, header or body is ever logged.

#include "data/Status.h"
#include "sync/CardDav.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace carddav {

inline constexpr int MaxRedirects = 5;
inline constexpr int MaxRetries = 3;
inline constexpr std::chrono::seconds MaxRetryWait{30};

// Whether a login may go to `url`: an http or https URL with a host and no
// password in it, over https, or over http to a loopback host (127.0.0.0/8,
// ::1, "localhost") or with `allowPlainHttp`. The failure
// (Code::InvalidArgument) says how to allow what is refused. No lookup, no
// connection: it reads the URL alone.
Status checkServerUrl(const QUrl &url, bool allowPlainHttp);
bool isLoopbackHost(const QString &host);

// `url` without its user name (checkServerUrl refuses one with a password).
QUrl withoutUserInfo(const QUrl &url);

// Where a redirect of a request to `from` leads: `location` (the answer's
// Location header, absolute or relative) resolved against `from`, when it is
// on the same origin (scheme, host, port), holds no user information and
// `hopsBefore` redirects came before it (fewer than MaxRedirects). Fails
// with a sentence otherwise (Code::Network).
Status redirectTarget(const QUrl &from, const QByteArray &location, int hopsBefore, QUrl &to);

// The wait a Retry-After header asks for (delay-seconds or an HTTP date,
// read against `now`); nothing when it reads as neither. A date in the past
// is no wait.
std::optional<std::chrono::seconds> retryAfter(const QByteArray &value, const QDateTime &now);

struct DavRequest
{
    QByteArray verb; // GET, PUT, DELETE, PROPFIND, REPORT...
    QUrl url;
    QByteArray body;
    QByteArray contentType; // of the body; empty without one
    QList<QPair<QByteArray, QByteArray>> headers; // Depth, If-Match... (no CR, LF or NUL in a value)
};

struct DavReply
{
    int status = 0;    // the HTTP status (after the redirects followed)
    QByteArray reason; // its reason phrase
    QByteArray body;
    QByteArray etag;   // the ETag header, as sent
    QUrl url;          // the URL that gave this answer
};

// "The server answered 500 Internal Server Error." (Code::Network).
Status unexpectedAnswer(const DavReply &reply);

class DavClient final
{
public:
    // Logs in with `login`'s user name and password (login.url is not used).
    explicit DavClient(const ServerLogin &login);
    ~DavClient(); // aborts what is still in flight
    DavClient(const DavClient &) = delete;
    DavClient &operator=(const DavClient &) = delete;

    // One exchange, waited for. Fails with a sentence for the transport,
    // 401, 503 past its retries, a refused body or a cancel; any other status
    // is the caller's to judge (reply.status).
    Status exchange(const DavRequest &request, DavReply &reply);

    // A request started and not yet waited for: several may be in flight,
    // each downloading on Qt's network thread while the caller works.
    class Pending;
    struct PendingDeleter
    {
        void operator()(Pending *pending) const; // aborts it when still running
    };
    using PendingRequest = std::unique_ptr<Pending, PendingDeleter>;
    // Starts `request`; finish() waits for it. A request the rules refuse
    // is started as failed, and finish() gives the reason.
    PendingRequest start(const DavRequest &request);
    // Waits for `pending` as exchange() does (redirects, retries...).
    Status finish(Pending &pending, DavReply &reply);

    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    // The longest time without a byte either way before a request fails.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    void send(Pending &pending);
    void waitUntilSent(Pending &pending);
    bool waitUntilDone(Pending &pending);
    bool pause(std::chrono::milliseconds wait);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QByteArray m_authorization;
    bool m_allowPlainHttp = false;
    std::atomic<bool> m_cancelled{false};
    std::chrono::milliseconds m_timeout{60000};
};

} // namespace carddav
