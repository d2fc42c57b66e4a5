/*
 * Runs a Radicale server as a child process on a loopback port and gives tests ways to fill it
 * with address books and cards. start() writes the user file, an optional certificate and the
 * configuration into a temporary folder, then launches the server and polls it with an
 * authenticated request until it answers. createAddressBook() goes through the server by HTTP,
 * while seedCards() writes into the storage folder directly and so needs a book that exists
 * already. The folder outlives stop(), which keeps the log and the stored cards readable until the
 * next start() or destruction.
 */
#include "support/RadicaleServer.h"

#include "support/DavTestClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>

#include <chrono>
#include <cstdio>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString RadicaleProgram = QStringLiteral("/usr/bin/radicale");
constexpr int BindAttempts = 5;
constexpr auto StartBound = 15s;

// 24 random bytes are filled as six 32-bit words and become 32 Base64 characters. The URL alphabet
// has neither a colon nor a line break, so the result fits the "user:password" line of the user
// file unescaped.
QString randomSecret()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A short write counts as failure, not just a failed open. Existing content is replaced, which
// start() relies on when it rewrites the configuration for another port.
bool writeText(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

// A loopback port nobody listened on a moment ago. Another program may take
// it before the server binds; start() then tries again.
quint16 freeLoopbackPort()
{
    // Port 0 lets the system choose a free port. The probe stops listening when it goes out of
    // scope, which frees the port for the server; a return of 0 means that none could be had.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A name the server keeps as one folder or file of its own: not empty, no
// slash, not hidden (Radicale ignores names that begin with a dot).
bool isPlainName(const QString &name)
{
    // The NUL check matters because seedCards() hands names to std::rename() as C strings, which
    // would end at that character.
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

RadicaleServer::RadicaleServer() = default;

RadicaleServer::~RadicaleServer()
{
    stop();
}

// Prepares the files once, then makes up to five launches, each with a new port and a rewritten
// configuration. Returns true only after the server has answered with this run's credentials.
bool RadicaleServer::start(QString &why, const Options &options)
{
    // The old server must be down before m_dir is replaced below, since that deletes the folder
    // holding its storage and configuration.
    stop();
    if (!QFileInfo(RadicaleProgram).isExecutable()) {
        why = QStringLiteral("Radicale is not installed (%1; Debian's radicale package)").arg(RadicaleProgram);
        return false;
    }

    // Falls back to the default temporary folder when /dev/shm is missing or not writable, so
    // memoryStorage is a wish and not a condition for starting.
    const bool onMemory = options.memoryStorage && QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    m_dir = onMemory ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/telvane-radicale-XXXXXX"))
                     : std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        why = QStringLiteral("No temporary folder for the server: %1").arg(m_dir->errorString());
        return false;
    }
    // Has to be set before certificatePath() is used below, which returns an empty path while
    // m_tls is false.
    m_tls = options.tls;
    m_user = QStringLiteral("tester");
    m_password = randomSecret();
    m_storage = m_dir->filePath(QStringLiteral("storage"));
    const QString users = m_dir->filePath(QStringLiteral("users"));
    if (!writeText(users, (m_user + u':' + m_password + u'\n').toUtf8(), QFile::ReadOwner | QFile::WriteOwner)) {
        why = QStringLiteral("Could not write the server's user file %1").arg(users);
        return false;
    }

    if (m_tls) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-keyout"), m_dir->filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), certificatePath()});
        // waitForFinished() is also false when openssl could not be started at all; errorString()
        // then carries the reason, while the merged output explains a failed run.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
            || openssl.exitCode() != 0) {
            openssl.kill();
            openssl.waitForFinished(1000);
            why = QStringLiteral("openssl could not make the test's certificate: %1%2")
                      .arg(openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
            return false;
        }
    }

    // Every line a Radicale of this version reads (it reads no other file when
    // given --config). The item cache is keyed by the bytes of each card
    // file, so cards written into a collection's folder are served at once.
    const QString config = m_dir->filePath(QStringLiteral("config"));
    const QByteArray tlsLines = m_tls ? QStringLiteral("ssl = True\ncertificate = %1\nkey = %2\n")
                                            .arg(certificatePath(), m_dir->filePath(QStringLiteral("key.pem")))
                                            .toUtf8()
                                      : QByteArray("ssl = False\n");

    // Taken before the fork, so that the child can compare it with its own parent.
    const pid_t parent = getpid();
    for (int attempt = 0; attempt < BindAttempts; ++attempt) {
        m_port = freeLoopbackPort();
        // htpasswd_encryption = plain matches the clear-text user file written above, and
        // owner_only rights limit the user to the collections below /tester/, which is where
        // createAddressBook() puts its books.
        const QByteArray text = QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n").arg(m_port).toUtf8() + tlsLines
                                + QStringLiteral("[auth]\ntype = htpasswd\nhtpasswd_filename = %1\n"
                                                 "htpasswd_encryption = plain\ndelay = 0\n"
                                                 "[rights]\ntype = owner_only\n"
                                                 "[storage]\nfilesystem_folder = %2\n"
                                                 "[web]\ntype = none\n"
                                                 "[logging]\nlevel = warning\n")
                                      .arg(users, m_storage)
                                      .toUtf8();
        if (m_port == 0 || !writeText(config, text, QFile::ReadOwner | QFile::WriteOwner)) {
            why = QStringLiteral("No loopback port or configuration file for the server");
            return false;
        }

        m_process = std::make_unique<QProcess>();
        m_process->setStandardOutputFile(QProcess::nullDevice());
        // A file, not a pipe: a test that does not run an event loop for a
        // while must not stall a server that logs.
        m_process->setStandardErrorFile(m_dir->filePath(QStringLiteral("log")));
        // The server dies with the test, even when the test is killed.
        m_process->setChildProcessModifier([parent] {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The test may have died between the fork and prctl(), in which case the death signal
            // would never come. A changed parent reveals that, and _exit() leaves without running
            // the exit handlers copied from the test process.
            if (getppid() != parent)
                _exit(127);
        });
        m_process->start(RadicaleProgram, {QStringLiteral("--config"), config});
        // This shows only that the program was launched. Whether it bound its port and serves
        // requests is found out by the polling below.
        if (!m_process->waitForStarted(5000)) {
            why = QStringLiteral("Radicale did not start: %1").arg(m_process->errorString());
            m_process.reset();
            return false;
        }

        // Answering means our server: another program that took the port
        // would not know this run's password.
        DavTestClient probe(m_user, m_password);
        // A short limit for each request lets the loop check the process state and the deadline
        // again, instead of hanging on one connection.
        probe.setTimeout(1000);
        if (m_tls)
            probe.trustCertificate(certificatePath());
        QUrl principal = baseUrl();
        principal.setPath(u'/' + m_user + u'/');
        const QDeadlineTimer deadline(StartBound);
        while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
            // 207 is the WebDAV Multi-Status answer to a successful PROPFIND. Any other outcome,
            // including a refused connection while the server is still starting, leads to another
            // try 50 ms later.
            if (probe.request("PROPFIND", principal, QByteArray(), {{"Depth", "0"}}).status == 207)
                return true;
            QThread::msleep(50);
        }
        // Noted before stop(), which discards m_process and with it the difference between a
        // server that ended by itself and one that hung.
        const bool ended = m_process->state() != QProcess::Running;
        stop();
        // Another port is tried only when the server ended by itself and its log blames the
        // address. A timeout or any other early exit would probably repeat, so it is reported at
        // once. The log can be read after stop() because it is a file in m_dir.
        if (!ended || !log().contains("Address already in use")) {
            const QString what = ended ? QStringLiteral("ended as it started")
                                       : QStringLiteral("did not answer within %1 s")
                                             .arg(std::chrono::seconds(StartBound).count());
            // The log goes in last: each arg() call scans the whole string again, so a "%2" inside
            // the log would otherwise be taken for a placeholder.
            why = QStringLiteral("Radicale %1 on port %2. Its log:\n%3")
                      .arg(what)
                      .arg(m_port)
                      .arg(QString::fromLocal8Bit(log()));
            return false;
        }
    }
    why = QStringLiteral("Radicale found no free loopback port in %1 tries").arg(BindAttempts);
    return false;
}

// Leaves m_dir, the port and the credentials alone, so log() and addressBookFolder() still work
// afterwards. Resetting m_process makes a second call do nothing.
void RadicaleServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

bool RadicaleServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// The port is chosen anew in each start(), so a URL built from an earlier run does not lead to the
// next one.
QUrl RadicaleServer::baseUrl() const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QStringLiteral("/"));
    return url;
}

// Sends an extended MKCOL, which creates the collection and sets its type and display name in one
// request. An empty displayName falls back to `name`; the text is escaped because it is placed
// inside XML.
QUrl RadicaleServer::createAddressBook(const QString &name, const QString &displayName)
{
    if (!isPlainName(name) || !isRunning())
        return {};
    QUrl url = baseUrl();
    url.setPath(u'/' + m_user + u'/' + name + u'/');
    const QByteArray body = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                              "<D:mkcol xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
                                              "<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/>"
                                              "</D:resourcetype><D:displayname>")
                            + (displayName.isEmpty() ? name : displayName).toHtmlEscaped().toUtf8()
                            + QByteArrayLiteral("</D:displayname></D:prop></D:set></D:mkcol>");
    DavTestClient client(m_user, m_password);
    if (m_tls)
        client.trustCertificate(certificatePath());
    const DavTestClient::Reply reply =
        client.request("MKCOL", url, body, {{"Content-Type", "application/xml; charset=utf-8"}});
    // Only 201 Created counts. Any other status, such as a refusal because the book exists
    // already, gives an empty URL.
    return reply.status == 201 ? url : QUrl();
}

// Works in three steps: check the book and every name, put each file in place by renaming, then
// read the book once through the server.
bool RadicaleServer::seedCards(const QString &name, const QList<QPair<QString, QByteArray>> &cards)
{
    const QString folder = addressBookFolder(name);
    // Radicale keeps a collection's properties in .Radicale.props, so that file shows the book was
    // really created and is not just a folder.
    if (!isPlainName(name) || !QFileInfo(folder + QStringLiteral("/.Radicale.props")).isFile())
        return false;
    // A separate pass before the first write, so that one bad name at the end of the list cannot
    // leave the earlier cards behind.
    for (const auto &card : cards) {
        if (!isPlainName(card.first))
            return false;
    }
    for (const auto &[resource, bytes] : cards) {
        // Written under a hidden name, then renamed: the server, which may be
        // answering meanwhile, never reads half a card.
        const QString target = folder + u'/' + resource;
        // For "a.vcf" the bytes go to ".seed-a.vcf" in the same folder. Staying on one file system
        // makes the rename atomic, and std::rename() replaces an existing card, which
        // QFile::rename() would refuse to do.
        const QString partial = folder + QStringLiteral("/.seed-") + resource;
        if (!writeText(partial, bytes, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
            || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
            // Only the unfinished file is removed; cards already renamed into place by earlier
            // rounds stay in the book.
            QFile::remove(partial);
            return false;
        }
    }
    // The server parses a card file the first time it reads it (about half
    // a millisecond a card); one full read now keeps that out of what a test
    // times next.
    QUrl book = baseUrl();
    book.setPath(u'/' + m_user + u'/' + name + u'/');
    DavTestClient client(m_user, m_password);
    if (m_tls)
        client.trustCertificate(certificatePath());
    // An empty list succeeds without a request. Otherwise the read has to bring back at least one
    // card; the number is not compared with the number written.
    return cards.isEmpty() || !client.cards(book).isEmpty();
}

// Builds the path from Radicale's storage layout, for example
// <storage>/collection-root/tester/friends for the book "friends". Neither the name nor the
// folder's existence is checked here, so seedCards() does both itself.
QString RadicaleServer::addressBookFolder(const QString &name) const
{
    return m_storage + QStringLiteral("/collection-root/") + m_user + u'/' + name;
}

// Empty without TLS or before a folder exists. start() also uses this path as openssl's output
// file, which keeps writer and readers on the same name.
QString RadicaleServer::certificatePath() const
{
    return m_tls && m_dir ? m_dir->filePath(QStringLiteral("cert.pem")) : QString();
}

// Reads the file afresh on each call, so it works while the server runs and after it has stopped.
// A missing or unreadable log gives an empty result, not an error.
QByteArray RadicaleServer::log() const
{
    if (!m_dir)
        return {};
    QFile file(m_dir->filePath(QStringLiteral("log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
