#pragma once

// A loopback relay of the test's own between a client and a server (HTTP/1.x
// over plain TCP), which passes every exchange through unchanged unless a
// rule says otherwise. It runs on a thread of its own, so a client that
// blocks the test's thread (it waits in a local event loop) still gets its
// answers.
//
// The relay keeps one connection to the server for each client connection,
// and ends the client's connection where the server ends its own (Radicale
// does after every answer). Requests are read whole (Content-Length or
// chunked), answers too (Content-Length, chunked, or up to the server's
// closing).
//
// A rule matches a request by its method and a part of its path (decoded),
// and fires for the matching requests after `skip` of them, `times` times;
// the first rule that matches and has not fired all its times takes the
// request (a rule skipping lets it through unchanged):
//   DropResponse: the request goes to the server, which acts on it; its
//                 answer is read whole and thrown away, and the client's
//                 connection is closed without a byte (the answer was lost).
//   CutBody:      the answer goes back with its head and only half its body
//                 (of the bytes as they came, coded or not), then the
//                 connection closes.
//   Answer500, Answer503, Answer412: the request never reaches the server;
//                 the client gets that status (503 with Retry-After:
//                 retryAfterSeconds) and Connection: close, and the
//                 connection closes.
//   ReplaceBody:  the request goes to the server; the client gets the
//                 server's status and head with `body` as the body (its
//                 Content-Length set to it, no content or transfer coding):
//                 a hostile server's answer.
//
// What a Qt client then sees (Qt 6.4): a connection closed before any byte
// of the answer makes Qt send the request once more by itself, so
// DropResponse with `times` 1 lets that second request through (a PUT with
// If-None-Match: * then meets 412) and the client sees the loss only from
// `times` 2 on. A body cut short shows as an error only where it came
// uncoded: Qt asks for gzip, and a gzip body cut short reads as a shorter
// whole one, without an error; only a request with Accept-Encoding:
// identity sees the cut.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <memory>

class FaultProxyWorker;
class QThread;

class FaultProxy final
{
public:
    enum class Fault { DropResponse, CutBody, Answer500, Answer503, Answer412, ReplaceBody };
    struct Rule
    {
        QByteArray method = {};    // "PUT", "REPORT"...; empty: any
        QString pathContains = {}; // a part of the request's path; empty: any
        Fault fault = Fault::Answer500;
        int skip = 0;           // matching requests let through first
        int times = 1;          // how often it fires then
        int retryAfterSeconds = 1;
        QByteArray body = {};   // ReplaceBody
    };

    // A relay to 127.0.0.1:`targetPort`.
    explicit FaultProxy(quint16 targetPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy &) = delete;
    FaultProxy &operator=(const FaultProxy &) = delete;

    // Listens on a free loopback port; false when it cannot.
    bool start();
    quint16 port() const;
    // "http://127.0.0.1:PORT/".
    QUrl baseUrl() const;

    void addRule(const Rule &rule);
    void clearRules();
    // How many times rules fired so far.
    int faultsFired() const;
    // "METHOD /path" of every request seen, in order.
    QList<QByteArray> requests() const;
    void clearRequests();

private:
    std::unique_ptr<QThread> m_thread;
    FaultProxyWorker *m_worker = nullptr; // lives on m_thread
};
