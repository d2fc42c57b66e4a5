#include "sync/Credentials.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>

namespace carddav {

namespace {

using namespace std::chrono_literals;

// The service name every password of ours is kept under.
const QString Service = QStringLiteral("Telvane");
// The Secret Service, and the wallet QtKeychain takes in its stead in a
// Plasma 5 session.
const QString SecretServiceName = QStringLiteral("org.freedesktop.secrets");
const QString PlasmaWalletName = QStringLiteral("org.kde.kwalletd5");

// The bus daemon says at once whether a name is taken; the bound only keeps a
// bus that stopped answering from holding the caller.
constexpr int LookBoundMs = 2000;
// A job may wait on the user: the secret store may ask for the keyring's
// password before it opens. Long enough for that; a store that has not
// answered by then is reported.
constexpr std::chrono::milliseconds JobBound = 2min;

const QString NoStore = QStringLiteral("No secret store is running, so the password cannot be kept.");

enum class Work { Save, Load, Forget };

// "<sentence>: <reason>." or, without a reason, "<sentence>.".
QString because(const QString &sentence, const QString &reason)
{
    QString told = reason.trimmed();
    if (told.isEmpty())
        return sentence + u'.';
    if (!told.endsWith(u'.'))
        told += u'.';
    return sentence + QStringLiteral(": ") + told;
}

// What a finished job said.
struct Answer
{
    QKeychain::Error error = QKeychain::OtherError;
    QString reason;
    QString password;
};

// A job's answer, handed from the application's thread to the caller. Shared
// by both, so an answer that comes after the caller stopped waiting lands
// here harmlessly.
class Pending final
{
public:
    void give(Answer answer)
    {
        m_answer = std::move(answer);
        m_given.release(); // the release publishes m_answer to the taker
    }
    // True once the answer came, within `bound` at most.
    bool take(std::chrono::milliseconds bound) { return m_given.tryAcquire(1, int(bound.count())); }
    Answer &answer() { return m_answer; }

private:
    QSemaphore m_given;
    Answer m_answer;
};

bool nameIsTaken(const QDBusConnection &bus, const QString &name)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("NameHasOwner"));
    ask << name;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, LookBoundMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().constFirst().toBool();
}

// Makes and starts the job on the calling thread, which must be the
// application's. The job deletes itself once it finished, however long after
// the caller stopped waiting: QtKeychain's callbacks hold it until then.
QKeychain::Job *startJob(Work work, const QString &key, const QString &password, std::shared_ptr<Pending> pending)
{
    QKeychain::Job *job = nullptr;
    switch (work) {
    case Work::Save: {
        auto *write = new QKeychain::WritePasswordJob(Service);
        write->setTextData(password);
        job = write;
        break;
    }
    case Work::Load:
        job = new QKeychain::ReadPasswordJob(Service);
        break;
    case Work::Forget:
        job = new QKeychain::DeletePasswordJob(Service);
        break;
    }
    job->setKey(key);
    job->setAutoDelete(true);
    // Never a plain file or QSettings in the store's place.
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [pending = std::move(pending)](QKeychain::Job *done) {
        Answer answer{done->error(), done->errorString(), QString()};
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done); read && answer.error == QKeychain::NoError)
            answer.password = read->textData();
        pending->give(std::move(answer));
    });
    job->start();
    return job;
}

// Runs one job and waits for its answer. Every job is made, run and answered
// on the application's thread: QtKeychain runs its jobs one at a time through
// a queue that lives on the thread of the first job ever started and hears
// there when a job is done, so a job run on a thread that then ends would
// leave every later job waiting for ever. A caller on another thread waits
// while the application's event loop runs the job; a caller on the
// application's thread runs it in a local event loop that takes no user input.
Status run(Work work, const QString &key, const QString &password, QString *loaded)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return Status::error(Status::Code::InvalidArgument,
                             QStringLiteral("The secret store is reached only while the program runs."));
    if (!SecretStore::isAvailable())
        return Status::notFound(NoStore);

    auto pending = std::make_shared<Pending>();
    bool answered = false;
    if (QThread::currentThread() == application->thread()) {
        QEventLoop wait;
        QKeychain::Job *job = startJob(work, key, password, pending);
        QObject::connect(job, &QKeychain::Job::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(JobBound, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        answered = pending->take(0ms);
    } else {
        QMetaObject::invokeMethod(
            application, [work, key, password, pending] { startJob(work, key, password, pending); },
            Qt::QueuedConnection);
        answered = pending->take(JobBound);
    }
    if (!answered)
        return Status::error(Status::Code::Busy,
                             QStringLiteral("The secret store did not answer within two minutes."));

    Answer &answer = pending->answer();
    switch (answer.error) {
    case QKeychain::NoError:
        if (loaded)
            *loaded = std::move(answer.password);
        return Status::ok();
    case QKeychain::EntryNotFound:
        if (work == Work::Forget)
            return Status::ok();
        if (work == Work::Load)
            return Status::notFound(QStringLiteral("No password of this account is kept in the secret store."));
        // Storing meets this where the store has no keyring to put it in.
        return Status::notFound(
            because(QStringLiteral("The secret store has no keyring to keep the password in"), answer.reason));
    case QKeychain::NoBackendAvailable:
        return Status::notFound(NoStore);
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Status::error(Status::Code::AccessDenied,
                             QStringLiteral("The secret store's keyring stayed locked, so the password was not %1.")
                                 .arg(work == Work::Save ? QStringLiteral("kept")
                                      : work == Work::Load ? QStringLiteral("read")
                                                           : QStringLiteral("forgotten")));
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    return Status::ioError(because(QStringLiteral("The secret store failed"), answer.reason));
}

} // namespace

QString secretKey(const QString &userName, const QString &addressBookUrl)
{
    return userName + u'@' + addressBookUrl;
}

bool SecretStore::isAvailable()
{
    if (!QCoreApplication::instance())
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (nameIsTaken(bus, SecretServiceName))
        return true;
    return qgetenv("KDE_SESSION_VERSION") == "5" && nameIsTaken(bus, PlasmaWalletName);
}

Status SecretStore::save(const QString &key, const QString &password)
{
    return run(Work::Save, key, password, nullptr);
}

Status SecretStore::load(const QString &key, QString &password)
{
    password.clear();
    return run(Work::Load, key, QString(), &password);
}

Status SecretStore::forget(const QString &key)
{
    return run(Work::Forget, key, QString(), nullptr);
}

} // namespace carddav
