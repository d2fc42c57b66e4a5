/*
 * Runs a private session bus and, on request, a keyring daemon as child processes of a test, with
 * their state kept in a temporary folder. start() goes up in stages and returns at the one the
 * setup asks for: folders and address, bus, unlocked keyring, then the keyring restarted without
 * its password. Later stages use what earlier ones left: environment() needs the folder and
 * m_address, and startKeyring() needs a bus that keyringAnswers() can ask. Text printed by both
 * daemons gathers in m_output, because reading a process's pipes empties them.
 */
#include "support/PrivateSecretService.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>

namespace {

// A daemon of the test goes with the test process, however that ends.
void stopWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Asks with SIGTERM first and falls back to SIGKILL after 5 seconds, so a call can block for up to
// about 10 seconds. A process that was never started, or has already ended, is left as it is.
void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Drains both pipes, so the same text is not returned twice and callers have to append it to
// m_output. The isOpen() check covers a process that was never started, such as the keyring under
// BusOnly.
QByteArray printedBy(QProcess &process)
{
    return process.isOpen() ? process.readAllStandardOutput() + process.readAllStandardError() : QByteArray();
}

} // namespace

PrivateSecretService::PrivateSecretService() = default;

// The daemons are stopped before the members go. m_folder is declared first and so destroyed last,
// which keeps the folder in place until both processes are gone.
PrivateSecretService::~PrivateSecretService()
{
    stop();
}

// Dereferences m_folder, so start() must have made the folder before this or environment() is
// called.
QString PrivateSecretService::path(const char *name) const
{
    return m_folder->filePath(QString::fromLatin1(name));
}

bool PrivateSecretService::start(QString &why, Setup setup)
{
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/telvane-secrets-XXXXXX"));
    if (!m_folder->isValid()) {
        why = QStringLiteral("No temporary folder: %1").arg(m_folder->errorString());
        return false;
    }
    // Owner-only access matters above all for "runtime", which becomes XDG_RUNTIME_DIR: the XDG
    // base directory specification demands mode 0700 there.
    for (const char *name : {"home", "data", "config", "cache", "runtime"})
        if (!QDir().mkpath(path(name))
            || !QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            why = QStringLiteral("The folder %1 cannot be made.").arg(path(name));
            return false;
        }
    // Set before the NoBus return, so that busAddress() and environment() still name a socket
    // path, one on which nothing listens. startBus() passes it to the daemon and then replaces it
    // with the address the daemon reports.
    m_address = QStringLiteral("unix:path=") + path("runtime/bus");
    if (setup == Setup::NoBus)
        return true;
    if (!startBus(why))
        return false;
    if (setup == Setup::BusOnly)
        return true;
    // The locked setup also begins unlocked, since the login keyring has to be created with a
    // password before it can be found locked by a second daemon.
    if (!startKeyring(why, true))
        return false;
    if (setup == Setup::UnlockedKeyring)
        return true;
    // Its name leaves the bus once the bus has seen it go.
    stopProcess(m_keyring);
    // Collected now because m_keyring is started again below, and a new start discards what was
    // left unread.
    m_output += printedBy(m_keyring);
    const QDeadlineTimer deadline(10000);
    // Without this wait, startKeyring() could see the old daemon's name still on the bus and take
    // the new daemon for ready. After 10 seconds the restart goes ahead regardless.
    while (keyringAnswers() && !deadline.hasExpired())
        QThread::msleep(20);
    return startKeyring(why, false);
}

// Readiness is learned from the daemon itself: it prints its address once it listens, and a
// complete line on standard output ends the wait.
bool PrivateSecretService::startBus(QString &why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        why = QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon).");
        return false;
    }
    m_bus.setProgram(program);
    // With --nofork the daemon stays the direct child of this QProcess, so terminate(), kill() and
    // the parent-death signal reach it. --print-address=1 sends the address to file descriptor 1,
    // the pipe read below.
    m_bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=") + m_address});
    m_bus.setProcessEnvironment(environment());
    m_bus.setChildProcessModifier(stopWithParent);
    m_bus.start();
    QByteArray printed;
    const QDeadlineTimer deadline(10000);
    // One read may bring part of the line, so chunks are joined until a newline appears. The wait
    // also ends when the daemon exits or the shared 10 seconds run out.
    while (!printed.contains('\n') && m_bus.waitForReadyRead(int(deadline.remainingTime())))
        printed += m_bus.readAllStandardOutput();
    if (!printed.contains('\n')) {
        why = QStringLiteral("The session bus did not start: %1 %2")
                  .arg(m_bus.errorString(), QString::fromLocal8Bit(m_bus.readAllStandardError()));
        stopProcess(m_bus);
        return false;
    }
    // The daemon names the address it listens on, with its guid.
    m_address = QString::fromLocal8Bit(printed.left(printed.indexOf('\n'))).trimmed();
    return true;
}

// Starts the daemon and polls the bus until the secrets name has an owner. `unlocked` decides
// whether a password is sent; without one, an existing login keyring stays locked.
bool PrivateSecretService::startKeyring(QString &why, bool unlocked)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty()) {
        why = QStringLiteral("gnome-keyring-daemon or dbus-send is not installed "
                             "(Debian packages gnome-keyring and dbus-bin).");
        return false;
    }
    m_keyring.setProgram(program);
    QStringList arguments = {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
    if (unlocked)
        arguments << QStringLiteral("--unlock");
    m_keyring.setArguments(arguments);
    m_keyring.setProcessEnvironment(environment());
    m_keyring.setChildProcessModifier(stopWithParent);
    m_keyring.start();
    if (!m_keyring.waitForStarted(10000)) {
        why = QStringLiteral("gnome-keyring-daemon did not start: %1").arg(m_keyring.errorString());
        return false;
    }
    // --unlock reads the login keyring's password up to the end of its input;
    // a keyring not there yet is made with it.
    if (unlocked) {
        // The password is a 64-bit random number in hexadecimal, written without a newline because
        // input is read to its end. It is not stored anywhere here, so a restarted daemon cannot
        // be given it again.
        m_keyring.write(QByteArray::number(QRandomGenerator::system()->generate64(), 16));
        m_keyring.waitForBytesWritten(5000);
    }
    // End of input completes the password; with the channel left open the daemon would go on
    // waiting for more. In the locked case it simply gets empty input.
    m_keyring.closeWriteChannel();
    const QDeadlineTimer deadline(10000);
    while (!keyringAnswers()) {
        // An early exit ends the wait at once instead of using up the 10 seconds. The message
        // takes output(), which includes what the bus and an earlier keyring daemon printed.
        if (m_keyring.state() == QProcess::NotRunning || deadline.hasExpired()) {
            why = QStringLiteral("gnome-keyring-daemon did not take its name on the bus: %1")
                      .arg(QString::fromLocal8Bit(output()));
            stopProcess(m_keyring);
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Puts the question to the bus daemon, not to the keyring: NameHasOwner reports on the name
// without starting a service for it. A failed or slow dbus-send counts as "no", the same as a name
// without an owner.
bool PrivateSecretService::keyringAnswers()
{
    QProcess ask;
    ask.setProcessEnvironment(environment());
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
    return ask.waitForFinished(5000) && ask.exitCode() == 0 && ask.readAllStandardOutput().contains("boolean true");
}

void PrivateSecretService::stop()
{
    // The keyring goes first because it is a client of the bus. What both wrote while shutting
    // down is then added to m_output, so output() still has it afterwards.
    stopProcess(m_keyring);
    stopProcess(m_bus);
    m_output += printedBy(m_keyring) + printedBy(m_bus);
}

QString PrivateSecretService::busAddress() const
{
    return m_address;
}

QProcessEnvironment PrivateSecretService::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables would tie a program to the user's desktop session; GNOME_KEYRING_CONTROL,
    // for one, points at the control folder of a keyring daemon already running. The rest of the
    // system environment, PATH included, is kept.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
                             "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                             "GNOME_KEYRING_CONTROL"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), path("home"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return environment;
}

QString PrivateSecretService::folder() const
{
    return m_folder ? m_folder->path() : QString();
}

QByteArray PrivateSecretService::output()
{
    m_output += printedBy(m_keyring) + printedBy(m_bus);
    return m_output;
}
