// The command line's sync commands, run as a user runs them: the real
// program on a data root of its own against a real server, the password on
// the standard input.

#include "data/DataRoot.h"
#include "data/FieldCatalogue.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "support/DavTestClient.h"
#include "support/RadicaleServer.h"
#include "sync/ResourceName.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifndef TELVANE_EXECUTABLE
#error "TELVANE_EXECUTABLE must name the program under test"
#endif

namespace {

// Drives the sync commands from outside and judges them by exit status, printed text and what ends
// up on the server. One server serves the whole class, while each test gets a fresh data root, so
// accounts and contacts do not carry over but address books do. A test changes the server's side
// through DavTestClient and the device's side through an import or the database itself, then runs
// the program again to see how the two are brought together.
struct Run
{
    // Stays -1 when the program did not start or finish in time, so a check for 0, 1 or 3 fails
    // then too.
    int exitCode = -1;
    QString out;
    QString err;
};

// For "cmd-a", "Adams" and "Acme" the card has N:Adams;Ann;;; and FN:Ann Adams and ORG:Acme. The
// values go in unescaped, so pass plain words without semicolons, commas or line breaks. Versions
// of one contact share the UID and differ in the company.
QByteArray card(const QString &uid, const QString &last, const QString &company)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid.toUtf8() + "\r\nN:" + last.toUtf8() + ";Ann;;;\r\nFN:Ann "
           + last.toUtf8() + "\r\nORG:" + company.toUtf8() + "\r\nEND:VCARD\r\n";
}

} // namespace

class SyncCommandTest : public QObject
{
    Q_OBJECT

private:
    // Address books made by one test are still there in the next. The count of 2 in
    // addSyncAndRemove holds because Qt Test runs the slots in the order they are declared, before
    // "clash" is made.
    RadicaleServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir; // a data root of its own for each test

    // Runs the program once to its end, with `input` as its whole standard input. After two
    // minutes it is killed and an untouched Run comes back, with exit code -1 and no output.
    Run telvane(const QStringList &arguments, const QByteArray &input = QByteArray())
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TELVANE_ROOT"), m_dir->path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:")); // no secret store
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TELVANE_EXECUTABLE), arguments);
        process.write(input);
        // Ends the input after what was written. A run given no input meets the end at once
        // instead of waiting for a password.
        process.closeWriteChannel();
        Run run;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    QByteArray password() const { return m_server.password().toUtf8() + '\n'; }

private slots:
    void initTestCase()
    {
        QString why;
        if (!m_server.start(why))
            QSKIP(qPrintable(why));
    }
    void init()
    {
        // Assigning the new directory deletes the one before it, along with the last test's data.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void addSyncAndRemove()
    {
        // The book's address has to end in a slash: resolved() would otherwise replace its last
        // part with a.vcf instead of adding to it.
        const QUrl book = m_server.createAddressBook(QStringLiteral("work"), QStringLiteral("Work"));
        // A second book, so that --addressbook has a choice to make.
        QVERIFY(!m_server.createAddressBook(QStringLiteral("family"), QStringLiteral("Family")).isEmpty());
        DavTestClient client(m_server.userName(), m_server.password());
        QCOMPARE(client.put(book.resolved(QUrl(QStringLiteral("a.vcf"))),
                            card(QStringLiteral("cmd-a"), QStringLiteral("Adams"), QStringLiteral("Acme")))
                     .status,
                 201);

        // Found from the server's own address; the book named is taken.
        Run run = telvane({QStringLiteral("--sync-add"), m_server.baseUrl().toString(), QStringLiteral("--user"),
                           m_server.userName(), QStringLiteral("--addressbook"), QStringLiteral("Work"),
                           QStringLiteral("--password-stdin")},
                          password());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Found 2 address books:")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Synced 1 account: 1 contact down, 0 up, 0 deleted, 0 conflicts.")),
                 qPrintable(run.out));
        // No secret store runs here: the user is told the password will be asked for.
        QVERIFY2(run.err.contains(QStringLiteral("--password-stdin")), qPrintable(run.err));
        QVERIFY(!run.out.contains(m_server.password()) && !run.err.contains(m_server.password()));

        // Adding the account has already synced it, so with no change on either side this run
        // moves nothing.
        run = telvane({QStringLiteral("--sync"), QStringLiteral("--password-stdin")}, password());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("0 contacts down, 0 up, 0 deleted, 0 conflicts.")), qPrintable(run.out));

        // The same field changed here (by the sqlite3 tool's way in: a plain
        // import) and on the server: a conflict, exit status 3.
        const QUrl url = book.resolved(QUrl(QStringLiteral("a.vcf")));
        // If-Match makes the server replace the card only while it is still the version just read.
        const QByteArray etag = client.get(url).etag;
        const int replaced = client.put(url, card(QStringLiteral("cmd-a"), QStringLiteral("Adams"),
                                                  QStringLiteral("Globex")),
                                        {{"If-Match", etag}}).status;
        QVERIFY(replaced == 201 || replaced == 204);
        QTemporaryDir files;
        QFile edited(files.filePath(QStringLiteral("edited.vcf")));
        QVERIFY(edited.open(QIODevice::WriteOnly));
        edited.write(card(QStringLiteral("cmd-a"), QStringLiteral("Adams"), QStringLiteral("Initech")));
        // Closed first, so that the bytes are out of the buffer before another process reads the
        // file.
        edited.close();
        // An import of the same UID is a second contact of its own: it goes up
        // under a UID of its own, no conflict.
        QCOMPARE(telvane({QStringLiteral("--import"), edited.fileName()}).exitCode, 0);
        run = telvane({QStringLiteral("--sync"), QStringLiteral("--password-stdin")}, password());
        // Globex comes down into the contact synced before, and the imported Initech card goes up
        // as a new one. Exit status 0, not 3, shows that they did not clash.
        QVERIFY2(run.exitCode == 0, qPrintable(run.err + run.out));
        QVERIFY2(run.out.contains(QStringLiteral("1 contact down, 1 up")), qPrintable(run.out));

        run = telvane({QStringLiteral("--sync-accounts")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("Work (%1 at ").arg(m_server.userName())), qPrintable(run.out));

        // A wrong password: told, exit status 1.
        run = telvane({QStringLiteral("--sync"), QStringLiteral("--password-stdin")}, "wrong\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("user name or password")), qPrintable(run.err));
        // No password at all.
        run = telvane({QStringLiteral("--sync")});
        // The input is empty and no secret store can be reached, so the password has no source
        // left.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("--password-stdin")), qPrintable(run.err));

        run = telvane({QStringLiteral("--sync-remove")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("its contacts stay")));
        run = telvane({QStringLiteral("--sync")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("--sync-add")), qPrintable(run.err));
        // The Globex and the Initech contact both outlive the removal of their account.
        QCOMPARE(telvane({QStringLiteral("--export"), QStringLiteral("-")}).out.count(QStringLiteral("BEGIN:VCARD")), 2);
    }

    void conflictsExitWithThree()
    {
        const QUrl book = m_server.createAddressBook(QStringLiteral("clash"), QStringLiteral("Clash"));
        DavTestClient client(m_server.userName(), m_server.password());
        const QUrl url = book.resolved(QUrl(QStringLiteral("c.vcf")));
        QCOMPARE(client.put(url, card(QStringLiteral("cmd-c"), QStringLiteral("Clark"), QStringLiteral("Acme"))).status,
                 201);
        Run run = telvane({QStringLiteral("--sync-add"), book.toString(), QStringLiteral("--user"), m_server.userName(),
                           QStringLiteral("--password-stdin")},
                          password());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The company changed here (as an edit stores it) and on the server.
        {
            // Opens the same data root the program uses. The block closes before the next run, so
            // the device is gone by the time the program opens it.
            device::Device device{DataRoot(m_dir->path())};
            QVERIFY(device.open());
            device::ContactsDatabase &db = *device.database();
            ObjectId oid = 0;
            // Finds the synced contact by its UID, as its object id was given out by the program's
            // run; 0 stands for not found.
            for (int i = 0; i < db.count(); ++i)
                if (ContactRecord(db.oidAt(i), db.storedAt(i)).text(PropId::Uid) == u"cmd-c")
                    oid = db.oidAt(i);
            QVERIFY(oid != 0);
            // The callback decodes the stored bytes, sets the company and puts the new encoding
            // back in their place. The UID and the rest stay, so this is a change to the synced
            // contact and not a new one.
            QVERIFY(db.rewriteWith(oid, [](QByteArray &encoded) {
                ContactRecord record(0, encoded);
                record.setText(PropId::Company, QStringLiteral("Initech"));
                encoded = record.encoded();
                return Status::ok();
            }));
        }
        // Both sides started from Acme; now the device has Initech and the server Globex, in the
        // same field.
        const int replaced = client.put(url, card(QStringLiteral("cmd-c"), QStringLiteral("Clark"), QStringLiteral("Globex")),
                                        {{"If-Match", client.get(url).etag}}).status;
        QVERIFY(replaced == 201 || replaced == 204);
        run = telvane({QStringLiteral("--sync"), QStringLiteral("--password-stdin")}, password());
        QVERIFY2(run.exitCode == 3, qPrintable(run.err + run.out));
        QVERIFY2(run.out.contains(QStringLiteral("1 conflict.")), qPrintable(run.out));
        // Both versions are kept: the server's in the contact, this device's
        // in a copy filed under "Conflict", which went up as well.
        const QString exported = telvane({QStringLiteral("--export"), QStringLiteral("-")}).out;
        QVERIFY(exported.contains(QStringLiteral("ORG:Globex")));
        QVERIFY(exported.contains(QStringLiteral("ORG:Initech")));
        QCOMPARE(telvane({QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--category"),
                          QStringLiteral("Conflict")})
                     .out.count(QStringLiteral("BEGIN:VCARD")),
                 1);
        // The original card and the copy that was sent up.
        QCOMPARE(client.cards(book).size(), 2);
        // The account goes by the name of its address book, though it was added by address alone.
        QCOMPARE(telvane({QStringLiteral("--sync-remove"), QStringLiteral("Clash")}).exitCode, 0);
    }

    // Names under .invalid are reserved and never resolve, so no real host can be reached from
    // here.
    void plainHttpToAnotherMachineIsRefused()
    {
        // Refused before any connection is made (nothing is looked up).
        const Run run = telvane({QStringLiteral("--sync-add"), QStringLiteral("http://contacts.example.invalid/dav/"),
                                 QStringLiteral("--user"), QStringLiteral("ann"), QStringLiteral("--password-stdin")},
                                "secret\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("http")), qPrintable(run.err));
        QVERIFY(!run.err.contains(QStringLiteral("secret")));
    }
};

QTEST_GUILESS_MAIN(SyncCommandTest)
#include "tst_synccommand.moc"
