#pragma once

// A real CardDAV server for one test: Debian's Radicale, started on a free
// loopback port with a temporary storage folder and one user of its own
// (htpasswd, a random password), and stopped when the object goes. Tests
// that need it skip, with the reason start() gives, where Radicale is not
// installed or will not start.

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

    // Starts the server and waits until it answers; false, with `why` fit
    // for QSKIP, where it cannot run here.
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
    // resource type) and gives its URL; an empty URL when the server refused.
    QUrl createAddressBook(const QString &name, const QString &displayName = QString());
    // Writes cards straight into the folder of the address book `name`
    // (made first with createAddressBook), each as its resource name and its
    // bytes; Radicale serves them as they are. Far faster than uploading
    // thousands of cards one by one.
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
