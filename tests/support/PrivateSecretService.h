#pragma once

// A secret service of one test's own: a private D-Bus session bus
// (dbus-daemon) listening in a temporary folder and, when asked, Debian's
// gnome-keyring-daemon on it, with a login keyring made and unlocked by a
// random password written to its standard input (or made so, and then
// locked: the daemon started again without it). The folder is the home of
// the programs the test starts in it (environment()), so the user's own
// keyring and session are never touched. Both daemons stop when the object
// goes, and with the test process should it die. Tests skip, with the reason
// start() gives, where the daemons cannot run here.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PrivateSecretService final
{
public:
    enum class Setup {
        NoBus,          // no bus at all: the address leads to nothing
        BusOnly,        // a session bus where no secret service runs
        UnlockedKeyring, // a session bus with gnome-keyring, its login keyring unlocked
        LockedKeyring    // the same with the login keyring locked; nothing can ask for its password
    };

    PrivateSecretService();
    ~PrivateSecretService(); // stops the daemons
    PrivateSecretService(const PrivateSecretService &) = delete;
    PrivateSecretService &operator=(const PrivateSecretService &) = delete;

    // Makes the folder and starts what `setup` names, waiting until the
    // keyring's service has its name on the bus; false, with `why` fit for
    // QSKIP, where that cannot be done here. Takes a few hundred
    // milliseconds with the keyring.
    bool start(QString &why, Setup setup);
    // Stops the keyring daemon, then the bus (terminate, then kill); nothing
    // for what is not running.
    void stop();

    // The session bus's address ("unix:path=..."), also under NoBus.
    QString busAddress() const;
    // The system's environment for a program of the test: no desktop session
    // or display named, HOME and the XDG folders inside folder(), and
    // DBUS_SESSION_BUS_ADDRESS leading to busAddress().
    QProcessEnvironment environment() const;
    // The temporary folder; the keyrings are kept in its data/keyrings.
    QString folder() const;
    // Everything the daemons printed so far.
    QByteArray output();

private:
    QString path(const char *name) const;
    bool startBus(QString &why);
    bool startKeyring(QString &why, bool unlocked);
    bool keyringAnswers();

    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    QByteArray m_output;
};
