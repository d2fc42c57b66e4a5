#pragma once

// A real CardDAV server for one test: Debian's Radicale, started on a free
// loopback port with a temporary storage folder and one user of its own
// (htpasswd, a random password), and stopped when the object goes; it also
// dies with the test process, however that ends. Tests that need it skip,
// with the reason start() gives, where Radicale is not installed or will not
// start.
//
// Radicale gives a card back as it reads it, not byte for byte as it was put
// or seeded: lines end in CR LF and are folded at 75 octets, and the
// properties come as VERSION, UID, then the others sorted by their names (a
// group prefix does not count); compare cards property by property. Its
// answers are HTTP/1.0, one to a connection, and gzip-coded where the client
// accepts it (Qt does, unless a request says Accept-Encoding: identity).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class RadicaleServer final
{
public:
    struct Options
    {
        // Serve https with a self-signed certificate made for the test
        // (openssl), which no client trusts.
        bool tls = false;
        // Keep the storage on a memory file system (/dev/shm) where there is
        // one, so that the server's fsyncs cost nothing (benchmarks).
        bool memoryStorage = false;
    };

    RadicaleServer();
    ~RadicaleServer(); // stops the server
    RadicaleServer(const RadicaleServer &) = delete;
    RadicaleServer &operator=(const RadicaleServer &) = delete;

    // Starts the server and waits until it answers (at most 15 s; a port
    // another program took first is tried again with another); false, with
    // `why` fit for QSKIP (the server's log where it ended), where it cannot
    // run here. A server started before is stopped first.
    bool start(QString &why, const Options &options);
    bool start(QString &why) { return start(why, Options{}); }
    // Stops it (terminate, then kill); nothing when it is not running.
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT/" (https with tls).
    QUrl baseUrl() const;
    QString userName() const { return m_user; }
    QString password() const { return m_password; }

    // Makes the address book /<user>/<name>/ (MKCOL with the addressbook
    // resource type) and gives its URL; an empty URL when the server refused
    // or `name` is not one plain file name.
    QUrl createAddressBook(const QString &name, const QString &displayName = QString());
    // Writes cards straight into the folder of the address book `name`
    // (made first with createAddressBook), each as its resource name and its
    // bytes, replacing a card of that name; the server serves them from its
    // next answer on (as it reads them, above), also in its sync reports.
    // Far faster than uploading thousands of cards one by one: 10 000 take
    // about 6 s, most of it the server reading each once before this returns
    // (so that no request a test times pays for it). False, with nothing
    // written, when a name is not one plain file name (empty, with a '/', or
    // hidden) or the book was not made; false when the server does not
    // answer the read.
    bool seedCards(const QString &name, const QList<QPair<QString, QByteArray>> &cards);
    // The folder the server keeps the address book `name` in.
    QString addressBookFolder(const QString &name) const;
    // The certificate the server presents (tls), PEM.
    QString certificatePath() const;
    // What the server wrote to its error output so far (for a failing test).
    QByteArray log() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_storage;
    quint16 m_port = 0;
    bool m_tls = false;
    QString m_user;
    QString m_password;
};
