#pragma once

// Plain HTTP requests from a test to a CardDAV server: a third client that
// edits the address book directly, and the test's way to look at what the
// server holds. Blocking (a local event loop, bounded in time); Basic
// authentication; redirects are not followed (the test sees them); no proxy.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

class DavTestClient final
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Reply
    {
        int status = 0;     // 0: no answer (the error says why)
        QByteArray body;
        QByteArray etag;
        QString error;
        Headers headers;    // every header of the answer, as it came
    };

    DavTestClient(QString userName, QString password);
    ~DavTestClient();
    DavTestClient(const DavTestClient &) = delete;
    DavTestClient &operator=(const DavTestClient &) = delete;

    // How long a request may take before it counts as unanswered (status 0);
    // 60 s unless set.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // Trusts the certificate in the PEM file `path` (the test server's own,
    // RadicaleServer::certificatePath()) and no other for https.
    void trustCertificate(const QString &path);

    Reply request(const QByteArray &verb, const QUrl &url, const QByteArray &body = QByteArray(),
                  const Headers &headers = Headers());
    Reply get(const QUrl &url);
    Reply put(const QUrl &url, const QByteArray &card, const Headers &headers = Headers());
    Reply remove(const QUrl &url, const Headers &headers = Headers());

    // Every card of the address book at `book`: resource name (the last path
    // segment, as the server writes it) to the card's bytes as GET gives them
    // (with CR LF line ends, which the XML of the answer cannot carry). One
    // addressbook-query REPORT: about a second for 10 000 cards, where a
    // PROPFIND listing of them takes Radicale half a minute. Where the server
    // does not answer, the running test fails with the reason (a warning
    // outside a test) and the map is empty.
    QMap<QString, QByteArray> cards(const QUrl &book);

private:
    QString m_user;
    QString m_password;
    int m_timeoutMs = 60000;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QByteArray m_trusted; // PEM
};

// A vCard 3.0 as a third client writes it: the UID, then `lines` ("N:Adams;Al;;;",
// "TEL;TYPE=HOME:555-0100"), each ended by CR LF.
QByteArray thirdClientCard(const QString &uid, const QStringList &lines);
