/*
 * Relays HTTP between a client and a loopback server and applies the faults that rules ask for.
 * FaultProxy, used from the test's thread, runs a worker on a second thread, which accepts
 * connections and gives each one a Relay. A Relay cuts whole requests from its buffer, asks
 * ProxyLog::take() about each, then answers it itself or forwards it and treats the server's
 * answer by the fault taken. The two threads share the mutex-guarded ProxyLog and the atomic port.
 * Clients can connect only after start(), while rules may be added before or after it.
 */
#include "support/FaultProxy.h"

#include <QAtomicInteger>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <optional>
#include <utility>

namespace {

// A head larger than this is no request a test sends; the relay hangs up.
constexpr qsizetype MaxHead = 1 << 20;

// A rule with its own counters: `seen` counts the requests it matched before it was used up,
// skipped ones included, and `fired` those it acted on.
struct RuleState
{
    FaultProxy::Rule rule;
    int seen = 0;
    int fired = 0;
};

// Size of the message head at the start of `buffer`, through its blank line;
// 0 while it has not all come.
qsizetype headSize(const QByteArray &buffer)
{
    // "GET / HTTP/1.1\r\n\r\n" has its blank line at 14, so its size is 18. A complete head has at
    // least 4 bytes, which leaves 0 free to mean incomplete.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    return end < 0 ? 0 : end + 4;
}

QByteArray headerValue(const QByteArray &head, QByteArrayView name)
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Length of the chunked body at `from`, through the blank line after its
// trailers; -1 while it has not all come, -2 when it is no chunked body.
qsizetype chunkedLength(const QByteArray &buffer, qsizetype from)
{
    // For "5\r\nhello\r\n0\r\n\r\n" the first size line moves `at` to 3, the data and its CR LF to
    // 10, the zero chunk's line to 13 and the blank line to 15, which is the length returned.
    qsizetype at = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return -1;
        // The size is hexadecimal, so "1a" means 26 bytes, and anything after a semicolon is a
        // chunk extension.
        QByteArray size = buffer.mid(at, lineEnd - at);
        if (const qsizetype semicolon = size.indexOf(';'); semicolon >= 0)
            size.truncate(semicolon);
        bool ok = false;
        const qlonglong chunk = size.trimmed().toLongLong(&ok, 16);
        if (!ok || chunk < 0)
            return -2;
        at = lineEnd + 2;
        if (chunk == 0) {
            // After the zero chunk come optional trailer lines; the body ends only with the blank
            // one.
            for (;;) {
                const qsizetype end = buffer.indexOf("\r\n", at);
                if (end < 0)
                    return -1;
                const bool blank = end == at;
                at = end + 2;
                if (blank)
                    return at - from;
            }
        }
        if (buffer.size() < at + chunk + 2)
            return -1;
        at += chunk + 2;
    }
}

// The body's length after a head (-1: not all here, -2: it ends where the
// connection does, -3: unreadable framing).
qsizetype bodyLength(const QByteArray &buffer, qsizetype head, bool untilCloseAllowed)
{
    const QByteArray headBytes = buffer.first(head);
    // Chunked coding takes precedence over a Content-Length, as HTTP demands. The -2 of
    // chunkedLength() becomes -3 because -2 has another meaning here.
    if (headerValue(headBytes, "Transfer-Encoding").toLower().contains("chunked")) {
        const qsizetype length = chunkedLength(buffer, head);
        return length == -2 ? -3 : length;
    }
    const QByteArray contentLength = headerValue(headBytes, "Content-Length");
    // A request without either header has no body, so its length is 0; an answer without them runs
    // until the server closes.
    if (contentLength.isEmpty())
        return untilCloseAllowed ? -2 : 0;
    bool ok = false;
    const qlonglong length = contentLength.toLongLong(&ok);
    if (!ok || length < 0)
        return -3;
    return buffer.size() - head >= length ? length : -1;
}

// The head for a plain body of `length` bytes in place of the one it came
// with: that Content-Length, and no transfer or content coding.
QByteArray headForBody(const QByteArray &head, qsizetype length)
{
    QByteArray out;
    // Dropping the last two bytes takes off the blank line, so the new header can follow the
    // others. The split then leaves an empty last piece, which is skipped; the other lines still
    // have their CR, and adding LF restores the line end.
    const QList<QByteArray> lines = head.first(head.size() - 2).split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        if (!line.isEmpty() && name != "content-length" && name != "transfer-encoding" && name != "content-encoding")
            out += line + '\n';
    }
    return out + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

QByteArray cannedAnswer(const FaultProxy::Rule &rule)
{
    QByteArray status;
    QByteArray extra;
    switch (rule.fault) {
    case FaultProxy::Fault::Answer503:
        status = "503 Service Unavailable";
        extra = "Retry-After: " + QByteArray::number(rule.retryAfterSeconds) + "\r\n";
        break;
    case FaultProxy::Fault::Answer412:
        status = "412 Precondition Failed";
        break;
    default:
        status = "500 Internal Server Error";
        break;
    }
    // The length is taken from the finished body: "500 Internal Server Error" and its line feed
    // make 26 bytes.
    const QByteArray body = status + '\n';
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

// These faults need nothing from the server; the others are applied in Relay::answer() once its
// answer is there.
bool answersItself(FaultProxy::Fault fault)
{
    return fault == FaultProxy::Fault::Answer500 || fault == FaultProxy::Fault::Answer503
           || fault == FaultProxy::Fault::Answer412;
}

// What the relay's thread and the test's thread share.
class ProxyLog final
{
public:
    void addRule(const FaultProxy::Rule &rule)
    {
        QMutexLocker lock(&m_mutex);
        m_rules.append({rule});
    }
    void clearRules()
    {
        QMutexLocker lock(&m_mutex);
        // The count of fired faults is kept, and a fault a Relay has already taken still applies,
        // since take() returned a copy.
        m_rules.clear();
    }
    int fired() const
    {
        QMutexLocker lock(&m_mutex);
        return m_fired;
    }
    QList<QByteArray> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    void clearRequests()
    {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
    }

    // Records the request; the rule that fires for it, if one does.
    std::optional<FaultProxy::Rule> take(const QByteArray &method, const QByteArray &target)
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(method + ' ' + target);
        // Only the match uses the decoded path: a rule with "a b" matches "/al/a%20b.vcf", while
        // the log keeps the target as sent.
        const QString path = QUrl::fromPercentEncoding(target);
        for (RuleState &state : m_rules) {
            const FaultProxy::Rule &rule = state.rule;
            // A rule that has fired all its times is passed over, so a later rule can take the
            // request.
            if ((!rule.method.isEmpty() && rule.method != method) || !path.contains(rule.pathContains)
                || state.fired >= rule.times)
                continue;
            // With skip 1 and times 2 the first match passes unchanged, the second and third fire,
            // and the fourth goes on to the next rule. Returning here keeps later rules from
            // acting on a skipped request.
            if (++state.seen <= rule.skip)
                return std::nullopt;
            ++state.fired;
            ++m_fired;
            return rule;
        }
        return std::nullopt;
    }

private:
    mutable QMutex m_mutex;
    QList<RuleState> m_rules;
    QList<QByteArray> m_requests;
    int m_fired = 0;
};

// One client connection and its connection to the server. Requests are
// handled one at a time; the server's closing ends the client's connection
// too, as it would without the relay.
class Relay final : public QObject
{
public:
    Relay(QTcpSocket *client, quint16 target, ProxyLog &log, QObject *parent)
        : QObject(parent)
        , m_client(client)
        , m_target(target)
        , m_log(log)
    {
        // The socket came as a child of the QTcpServer; as a child of the relay it is deleted
        // together with it.
        m_client->setParent(this);
        connect(m_client, &QTcpSocket::readyRead, this, &Relay::readClient);
        connect(m_client, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    void readClient()
    {
        // A read may bring part of a request or several at once, so the bytes collect here until
        // nextRequest() finds a whole one.
        m_fromClient += m_client->readAll();
        nextRequest();
    }

    void nextRequest()
    {
        // While an answer is outstanding, further requests stay in the buffer; answer() calls this
        // again for them.
        if (m_waiting || m_closing)
            return;
        const qsizetype head = headSize(m_fromClient);
        if (head == 0) {
            if (m_fromClient.size() > MaxHead)
                hangUp();
            return;
        }
        const qsizetype body = bodyLength(m_fromClient, head, false);
        if (body == -1)
            return;
        if (body < 0) {
            hangUp();
            return;
        }
        const QByteArray request = m_fromClient.first(head + body);
        m_fromClient.remove(0, head + body);
        // value() gives an empty text where the request line has too few parts.
        const QList<QByteArray> requestLine = request.first(request.indexOf("\r\n")).split(' ');
        m_method = requestLine.value(0);
        m_fault = m_log.take(m_method, requestLine.value(1));
        if (m_fault && answersItself(m_fault->fault)) {
            m_client->write(cannedAnswer(*m_fault));
            hangUp();
            return;
        }
        // This is reached when serverGone() delivers the last answer and the client has already
        // sent another request: m_serverGone is set then, m_closing not yet.
        if (m_serverGone) { // the server ended the connection after its last answer
            hangUp();
            return;
        }
        // The first forwarded request opens the connection and later ones reuse it.
        if (!m_server) {
            m_server = new QTcpSocket(this);
            connect(m_server, &QTcpSocket::readyRead, this, &Relay::readServer);
            connect(m_server, &QTcpSocket::disconnected, this, &Relay::serverGone);
            // A refused connection signals only an error, while a close by the server signals an
            // error and then a disconnect. Both lead to serverGone(), which acts once.
            connect(m_server, &QTcpSocket::errorOccurred, this, &Relay::serverGone);
            m_server->connectToHost(QHostAddress::LocalHost, m_target);
        }
        m_waiting = true;
        // The connection may not stand yet; QTcpSocket buffers the bytes until it does.
        m_server->write(request);
    }

    void readServer()
    {
        m_fromServer += m_server->readAll();
        takeAnswers();
    }

    // Hands on every whole answer that has come.
    void takeAnswers()
    {
        while (m_waiting && !m_closing) {
            const qsizetype head = headSize(m_fromServer);
            if (head == 0)
                return;
            const int status = m_fromServer.first(head).split(' ').value(1).toInt();
            // With a fault pending the interim answer is dropped, since DropResponse must not let
            // a single byte reach the client. 101 is no interim answer and counts as final.
            if (status >= 100 && status < 200 && status != 101) { // an interim answer: the real one follows
                if (!m_fault)
                    m_client->write(m_fromServer.first(head));
                m_fromServer.remove(0, head);
                continue;
            }
            // A HEAD or 304 answer may state a Content-Length without sending a body; waiting for
            // those bytes would never end.
            const bool noBody = m_method == "HEAD" || status == 204 || status == 304;
            const qsizetype body = noBody ? 0 : bodyLength(m_fromServer, head, true);
            if (body == -1 || body == -2) // -2: all of it once the server closes
                return;
            if (body < 0) {
                hangUp();
                return;
            }
            const QByteArray answerHead = m_fromServer.first(head);
            const QByteArray answerBody = m_fromServer.mid(head, body);
            // Removed before answer() runs, because that may forward the next request, whose
            // answer must start at the front of the buffer.
            m_fromServer.remove(0, head + body);
            answer(answerHead, answerBody);
        }
    }

    void serverGone()
    {
        if (m_serverGone)
            return;
        m_serverGone = true;
        // The last bytes can arrive together with the close, so they are read and parsed before
        // the connection is judged.
        m_fromServer += m_server->readAll();
        takeAnswers();
        // Still waiting means no answer was complete by its own framing. One that runs until the
        // close is complete now and goes through answer(), so its fault applies; a cut one is
        // passed on only without a fault.
        if (m_waiting && !m_closing) {
            const qsizetype head = headSize(m_fromServer);
            if (head > 0 && bodyLength(m_fromServer, head, true) == -2)
                answer(m_fromServer.first(head), m_fromServer.mid(head));
            else if (!m_fault) // what came of a cut answer, as it came
                m_client->write(m_fromServer);
        }
        hangUp();
    }

    void answer(const QByteArray &head, const QByteArray &body)
    {
        // Cleared first, or nextRequest() at the end would return at once. The exchange likewise
        // uses up the fault, so it applies to this answer alone.
        m_waiting = false;
        const std::optional<FaultProxy::Rule> fault = std::exchange(m_fault, std::nullopt);
        if (!fault) {
            m_client->write(head + body);
        } else if (fault->fault == FaultProxy::Fault::ReplaceBody) {
            m_client->write(headForBody(head, fault->body.size()) + fault->body);
        } else {
            // A body of 9 bytes is cut to 4 while the head still promises 9. DropResponse comes
            // through here too and writes nothing.
            if (fault->fault == FaultProxy::Fault::CutBody)
                m_client->write(head + body.first(body.size() / 2));
            hangUp();
            return;
        }
        nextRequest();
    }

    // Closes the client's connection once what was written to it has gone.
    void hangUp()
    {
        // Both flags are set before abort(), which can emit disconnected at once and so call
        // serverGone() again; m_serverGone makes that call return, and m_closing stops any further
        // request or answer.
        m_closing = true;
        if (m_server && !m_serverGone) {
            m_serverGone = true;
            m_server->abort();
        }
        // An unconnected socket emits no further disconnected signal, so the relay has to schedule
        // its own deletion. Otherwise disconnectFromHost() sends the pending bytes first, and the
        // signal then deletes the relay.
        if (m_client->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
        else
            m_client->disconnectFromHost();
    }

    QTcpSocket *m_client;
    QTcpSocket *m_server = nullptr;
    quint16 m_target;
    ProxyLog &m_log;
    QByteArray m_fromClient;
    QByteArray m_fromServer;
    QByteArray m_method;                     // of the request at the server
    std::optional<FaultProxy::Rule> m_fault; // what becomes of its answer
    // True from the moment a request is written to the server until answer() has its reply.
    bool m_waiting = false;
    bool m_closing = false;
    bool m_serverGone = false;
};

} // namespace

class FaultProxyWorker final : public QObject
{
public:
    explicit FaultProxyWorker(quint16 target)
        : m_target(target)
    {
    }

    // Called directly from both threads, without going through the event loop, as its methods lock
    // for themselves.
    ProxyLog log;

    quint16 port() const { return m_port.loadAcquire(); }

    // On the relay's thread.
    bool listen()
    {
        // Created here and not in the constructor, so that the server and its sockets belong to
        // the relay's thread.
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server->nextPendingConnection())
                new Relay(client, m_target, log, this);
        });
        // Port 0 lets the system pick a free one, which serverPort() then tells. Until it is
        // stored, port() gives 0.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return false;
        m_port.storeRelease(m_server->serverPort());
        return true;
    }

    // On the relay's thread: closes every connection and hands the worker
    // back to `home`, where it is deleted.
    void shutdown(QThread *home)
    {
        qDeleteAll(children());
        m_server = nullptr;
        // A QObject can be moved only from the thread it lives on, which is why this runs here and
        // not in the destructor of FaultProxy.
        moveToThread(home);
    }

private:
    quint16 m_target;
    QTcpServer *m_server = nullptr;
    QAtomicInteger<quint16> m_port;
};

// The worker has no parent, because moveToThread() refuses an object that has one; the destructor
// deletes it.
FaultProxy::FaultProxy(quint16 targetPort)
    : m_thread(std::make_unique<QThread>())
    , m_worker(new FaultProxyWorker(targetPort))
{
}

FaultProxy::~FaultProxy()
{
    // Without a running thread nothing would serve the blocking call and it would wait forever.
    // Blocking also ensures that the worker is back on this thread before quit() ends the other's
    // event loop.
    if (m_thread->isRunning()) {
        QThread *home = QThread::currentThread();
        QMetaObject::invokeMethod(
            m_worker, [this, home] { m_worker->shutdown(home); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }
    delete m_worker;
}

bool FaultProxy::start()
{
    // A second call starts nothing and reports how the first one went: if listening failed then,
    // the port is still 0 and the result is false.
    if (m_thread->isRunning())
        return port() != 0;
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    bool listening = false;
    // The lambda writes to a local variable, which is still alive because the call blocks until
    // listen() has returned.
    QMetaObject::invokeMethod(
        m_worker, [this, &listening] { listening = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    return listening;
}

quint16 FaultProxy::port() const
{
    return m_worker->port();
}

QUrl FaultProxy::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port()));
}

void FaultProxy::addRule(const Rule &rule)
{
    // Takes effect with the next request a Relay takes up; one already at the server keeps the
    // decision made for it.
    m_worker->log.addRule(rule);
}

void FaultProxy::clearRules()
{
    m_worker->log.clearRules();
}

int FaultProxy::faultsFired() const
{
    return m_worker->log.fired();
}

QList<QByteArray> FaultProxy::requests() const
{
    return m_worker->log.requests();
}

void FaultProxy::clearRequests()
{
    m_worker->log.clearRequests();
}
