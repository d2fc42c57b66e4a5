#pragma once

// Plain HTTP requests from a test to a CardDAV server: a third client that
// edits the address book directly, and the test's way to look at what the
// server holds. Blocking (a local event loop); Basic authentication.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>

class DavTestClient final
{
public:
    struct Reply
    {
        int status = 0;     // 0: no answer (the error says why)
        QByteArray body;
        QByteArray etag;
        QString error;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    DavTestClient(QString userName, QString password);

    Reply request(const QByteArray &verb, const QUrl &url, const QByteArray &body = QByteArray(),
                  const Headers &headers = Headers());
    Reply get(const QUrl &url);
    Reply put(const QUrl &url, const QByteArray &card, const Headers &headers = Headers());
    Reply remove(const QUrl &url, const Headers &headers = Headers());

    // Every card of the address book at `book`: resource name (the last path
    // segment, as the server writes it) to the card's bytes.
    QMap<QString, QByteArray> cards(const QUrl &book);

private:
    QString m_user;
    QString m_password;
};
