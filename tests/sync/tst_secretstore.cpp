// The account password in a real secret service: a private session bus with
// Debian's gnome-keyring in it (PrivateSecretService), and no bus, no service
// or a locked keyring. The calls are made by a child process of the test's
// own (this program with --scenario), so that each setup meets D-Bus
// connections, QtKeychain's and libsecret's, made afresh. The child reads the
// passwords from its standard input and prints one line per call, which never
// holds a password; the test compares those lines and looks for the passwords
// in everything the child and the daemons printed and in every file they left.

#include "sync/Credentials.h"

#include "support/PrivateSecretService.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <functional>

using carddav::SecretStore;

namespace {

const QString Key = carddav::secretKey(QStringLiteral("alice"), QStringLiteral("https://dav.example.org/alice/book/"));

QString codeName(Status::Code code)
{
    switch (code) {
    case Status::Code::Ok: return QStringLiteral("Ok");
    case Status::Code::NotFound: return QStringLiteral("NotFound");
    case Status::Code::Busy: return QStringLiteral("Busy");
    case Status::Code::AccessDenied: return QStringLiteral("AccessDenied");
    case Status::Code::IoError: return QStringLiteral("IoError");
    default: return QStringLiteral("code %1").arg(int(code));
    }
}

// ---- the child: calls the store as the program does ----

// Runs `call` on a thread of its own that ends after it, as a sync in the
// window runs, while this thread's event loop goes on.
Status onItsOwnThread(const std::function<Status()> &call)
{
    Status status;
    QThread *thread = QThread::create([&] { status = call(); });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    return status;
}

class Transcript final
{
public:
    explicit Transcript(QTextStream &out) : m_out(out) {}

    void line(const QString &call, const Status &status, const QString &more = QString())
    {
        QString text = call + QStringLiteral(": ") + codeName(status.code());
        if (!status.message().isEmpty())
            text += u' ' + status.message();
        if (!more.isEmpty())
            text += u' ' + more;
        m_out << text << Qt::endl;
    }
    // A load's line says whether it gave `expected`, never what it gave.
    void load(const QString &call, const Status &status, const QString &loaded, const QString &expected)
    {
        line(call, status, status ? (loaded == expected ? QStringLiteral("(the password kept)")
                                                        : QStringLiteral("(another password)"))
                                  : QString());
    }

private:
    QTextStream &m_out;
};

int runScenario(const char *name)
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    Transcript transcript(out);
    const QString first = in.readLine();
    const QString second = in.readLine();
    QString loaded;
    out << "available: " << (SecretStore::isAvailable() ? "yes" : "no") << Qt::endl;

    if (std::strcmp(name, "keep") == 0) {
        // The first call ever comes from a thread that then ends; later
        // calls from the main thread and from threads of their own.
        transcript.line(QStringLiteral("save on a thread"),
                        onItsOwnThread([&] { return SecretStore::save(Key, first); }));
        transcript.load(QStringLiteral("load on another thread"),
                        onItsOwnThread([&] { return SecretStore::load(Key, loaded); }), loaded, first);
        transcript.line(QStringLiteral("save another"), SecretStore::save(Key, second));
        transcript.load(QStringLiteral("load"), SecretStore::load(Key, loaded), loaded, second);
        transcript.load(QStringLiteral("load on a third thread"),
                        onItsOwnThread([&] { return SecretStore::load(Key, loaded); }), loaded, second);
    } else if (std::strcmp(name, "forget") == 0) {
        // A process of its own finds what the other one kept.
        transcript.load(QStringLiteral("load"), SecretStore::load(Key, loaded), loaded, second);
        transcript.line(QStringLiteral("forget on a thread"),
                        onItsOwnThread([&] { return SecretStore::forget(Key); }));
        transcript.load(QStringLiteral("load"), SecretStore::load(Key, loaded), loaded, second);
        transcript.line(QStringLiteral("forget again"), SecretStore::forget(Key));
    } else if (std::strcmp(name, "refused") == 0) {
        transcript.line(QStringLiteral("save"), SecretStore::save(Key, first));
        transcript.load(QStringLiteral("load"), SecretStore::load(Key, loaded), loaded, first);
        transcript.load(QStringLiteral("load on a thread"),
                        onItsOwnThread([&] { return SecretStore::load(Key, loaded); }), loaded, first);
        transcript.line(QStringLiteral("forget"), SecretStore::forget(Key));
    } else {
        return 2;
    }
    return 0;
}

// ---- the test ----

// A child taking longer than this hangs: every call of every scenario answers
// in a fraction of a second, and a call left waiting on D-Bus's default
// timeout alone would take 25 s.
constexpr int HangBoundMs = 20000;

// A password of the test's own: random, with letters beyond ASCII. `core`
// is its ASCII part, looked for in every file and output.
QString makePassword(QByteArray &core)
{
    core = QByteArray::number(QRandomGenerator::system()->generate64(), 36)
           + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    return QString::fromLatin1(core) + QStringLiteral(" pässwörd ✓");
}

bool holds(const QByteArray &bytes, const QByteArray &core)
{
    const QString text = QString::fromLatin1(core);
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes.contains(core) || bytes.contains(utf16);
}

} // namespace

class SecretStoreTest : public QObject
{
    Q_OBJECT

private:
    // Runs the child `scenario` in `service`'s environment with the two
    // passwords on its standard input; false when it hung or failed.
    bool runChild(PrivateSecretService &service, const char *scenario, const QString &first, const QString &second,
                  QStringList &transcript, QByteArray &printed)
    {
        QProcess child;
        child.setProcessEnvironment(service.environment());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--scenario"), QString::fromLatin1(scenario)});
        if (!child.waitForStarted(10000))
            return false;
        child.write((first + u'\n' + second + u'\n').toUtf8());
        child.closeWriteChannel();
        const bool ended = child.waitForFinished(HangBoundMs);
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        const QByteArray out = child.readAllStandardOutput();
        printed += out + child.readAllStandardError();
        transcript = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            QString told = QString::fromUtf8(printed);
            told.replace(first, QStringLiteral("<password>")).replace(second, QStringLiteral("<password>"));
            qWarning("The child %s %s; it printed:\n%s", scenario, ended ? "failed" : "hung", qPrintable(told));
            return false;
        }
        return true;
    }

    // Every file below `folder` that holds `core`.
    static QStringList filesHolding(const QString &folder, const QByteArray &core)
    {
        QStringList found;
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && holds(file.readAll(), core))
                found << file.fileName();
        }
        return found;
    }

private slots:
    void keepsReplacesAndForgetsInARealService()
    {
        PrivateSecretService service;
        QString why;
        if (!service.start(why, PrivateSecretService::Setup::UnlockedKeyring))
            QSKIP(qPrintable(why));
        QByteArray firstCore;
        QByteArray secondCore;
        const QString first = makePassword(firstCore);
        const QString second = makePassword(secondCore);

        QStringList kept;
        QStringList forgotten;
        QByteArray printed;
        QVERIFY(runChild(service, "keep", first, second, kept, printed));
        QVERIFY(runChild(service, "forget", first, second, forgotten, printed));
        service.stop();
        printed += service.output();

        QCOMPARE(kept, QStringList({
                           QStringLiteral("available: yes"),
                           QStringLiteral("save on a thread: Ok"),
                           QStringLiteral("load on another thread: Ok (the password kept)"),
                           QStringLiteral("save another: Ok"),
                           QStringLiteral("load: Ok (the password kept)"),
                           QStringLiteral("load on a third thread: Ok (the password kept)"),
                       }));
        QCOMPARE(forgotten,
                 QStringList({
                     QStringLiteral("available: yes"),
                     QStringLiteral("load: Ok (the password kept)"),
                     QStringLiteral("forget on a thread: Ok"),
                     QStringLiteral("load: NotFound No password of this account is kept in the secret store."),
                     QStringLiteral("forget again: Ok"),
                 }));

        // The keyring file is where the passwords went, encrypted; neither
        // is in it or in any other file or output, as it is or in UTF-16.
        QVERIFY(QFile(service.folder() + QStringLiteral("/data/keyrings/login.keyring")).size() > 0);
        for (const QByteArray &core : {firstCore, secondCore}) {
            QCOMPARE(filesHolding(service.folder(), core), QStringList());
            QVERIFY2(!holds(printed, core), "a password was printed");
        }
    }

    void failsAtOnceWhereNothingCanBeKept_data()
    {
        QTest::addColumn<PrivateSecretService::Setup>("setup");
        QTest::addColumn<QStringList>("transcript");

        const QString noStore = QStringLiteral("NotFound No secret store is running, so the password cannot be kept.");
        const QStringList refused = {
            QStringLiteral("available: no"),
            QStringLiteral("save: ") + noStore,
            QStringLiteral("load: ") + noStore,
            QStringLiteral("load on a thread: ") + noStore,
            QStringLiteral("forget: ") + noStore,
        };
        QTest::newRow("no session bus") << PrivateSecretService::Setup::NoBus << refused;
        // The bus could start gnome-keyring on demand, which would then have
        // no keyring to keep anything in: the store is not taken as running.
        QTest::newRow("a bus without a secret service") << PrivateSecretService::Setup::BusOnly << refused;
        // Nothing can ask for the keyring's password here (no display for
        // its prompt). What a locked keyring holds cannot be seen, so a load
        // finds none (the password is then asked for) and a forget has
        // nothing to forget.
        const QString noneKept = QStringLiteral("NotFound No password of this account is kept in the secret store.");
        QTest::newRow("a locked keyring")
            << PrivateSecretService::Setup::LockedKeyring
            << QStringList({
                   QStringLiteral("available: yes"),
                   QStringLiteral("save: AccessDenied The secret store's keyring stayed locked, so the password was "
                                  "not kept."),
                   QStringLiteral("load: ") + noneKept,
                   QStringLiteral("load on a thread: ") + noneKept,
                   QStringLiteral("forget: Ok"),
               });
    }

    void failsAtOnceWhereNothingCanBeKept()
    {
        QFETCH(PrivateSecretService::Setup, setup);
        QFETCH(QStringList, transcript);
        PrivateSecretService service;
        QString why;
        if (!service.start(why, setup))
            QSKIP(qPrintable(why));
        QByteArray core;
        const QString password = makePassword(core);

        QStringList told;
        QByteArray printed;
        QVERIFY(runChild(service, "refused", password, password, told, printed));
        service.stop();

        QCOMPARE(told, transcript);
        // Nothing took the password in the store's place: no file of the
        // child's home holds it.
        QCOMPARE(filesHolding(service.folder(), core), QStringList());
        QVERIFY2(!holds(printed + service.output(), core), "the password was printed");
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--scenario") == 0) {
        QCoreApplication app(argc, argv);
        return runScenario(argv[2]);
    }
    QCoreApplication app(argc, argv);
    SecretStoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secretstore.moc"
