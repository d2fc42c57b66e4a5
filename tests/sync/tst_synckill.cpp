// The command line's sync killed at random moments while both sides keep
// changing, then synced to the end: both sides hold the same contacts, none
// twice, and every change made on either side is there.
//
// 50 kills in every test run; TELVANE_LONG_TRIALS=1 makes 500, and
// TELVANE_KILL_SEED=N another series of moments.

#include "data/FieldCatalogue.h"
#include "support/DavTestClient.h"
#include "support/RadicaleServer.h"
#include "support/SyncSide.h"
#include "sync/ResourceName.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#ifndef TELVANE_EXECUTABLE
#error "TELVANE_EXECUTABLE must name the program under test"
#endif

namespace {

constexpr int BookSize = 2000;

QByteArray card(const QString &uid, const QString &last, const QString &tel)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid.toUtf8() + "\r\nN:" + last.toUtf8() + ";Kim;;;\r\nFN:Kim "
           + last.toUtf8() + "\r\nTEL;TYPE=HOME:" + tel.toUtf8() + "\r\nEND:VCARD\r\n";
}

// What every contact must hold at the end: its home telephone by UID.
using Expected = QMap<QString, QString>;

} // namespace

class SyncKillTest : public QObject
{
    Q_OBJECT

private:
    RadicaleServer m_server;

    // Starts `telvane --sync --password-stdin` on the side's root.
    std::unique_ptr<QProcess> startSync(const SyncSide &side)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TELVANE_ROOT"), side.rootPath());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:")); // no secret store
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(TELVANE_EXECUTABLE), {QStringLiteral("--sync"), QStringLiteral("--password-stdin")});
        process->write(m_server.password().toUtf8() + '\n');
        process->closeWriteChannel();
        return process;
    }

private slots:
    void initTestCase()
    {
        QString why;
        RadicaleServer::Options options;
        options.memoryStorage = true;
        if (!m_server.start(why, options))
            QSKIP(qPrintable(why));
    }

    void killedSyncsConverge()
    {
        const bool longTrial = qEnvironmentVariableIntValue("TELVANE_LONG_TRIALS") == 1;
        const int kills = longTrial ? 500 : 50;
        bool seeded = false;
        const quint32 seed = quint32(qEnvironmentVariableIntValue("TELVANE_KILL_SEED", &seeded));
        QRandomGenerator random(seeded ? seed : 20270103u);

        const QUrl book = m_server.createAddressBook(QStringLiteral("kills"));
        QVERIFY(!book.isEmpty());
        QList<QPair<QString, QByteArray>> cards;
        Expected expected;
        for (int i = 0; i < BookSize; ++i) {
            const QString uid = QStringLiteral("kill-%1").arg(i);
            const QString tel = QStringLiteral("555-%1").arg(i, 4, 10, QLatin1Char('0'));
            cards.append({carddav::resourceNameForUid(uid), card(uid, QStringLiteral("Server%1").arg(i), tel)});
            expected.insert(uid, tel);
        }
        QVERIFY(m_server.seedCards(QStringLiteral("kills"), cards));

        SyncSide side;
        side.addAccount(book, m_server.userName(), m_server.password());
        QVERIFY(side.sync()); // the first download, whole
        QCOMPARE(side.count(), BookSize);
        DavTestClient server(m_server.userName(), m_server.password());

        // Each round changes both sides (on different contacts, so that
        // every change has one right outcome), starts a sync and kills it
        // after a random time within what a sync of such changes takes.
        int localAdds = 0;
        int serverAdds = 0;
        int round = 0;
        int killed = 0;
        // ms; follows the syncs that ran to their end, so that one slow sync
        // on a busy machine does not make the kills rare from then on.
        int typical = 1500;
        QElapsedTimer trial;
        trial.start();
        while (killed < kills && round < kills * 8) {
            ++round;
            // Here: a new contact, an edit, a delete (even-numbered seeds).
            const QString newUid = QStringLiteral("local-%1").arg(++localAdds);
            side.add({{PropId::Uid, newUid},
                      {PropId::LastName, QStringLiteral("Local%1").arg(localAdds)},
                      {PropId::HomeTel, QStringLiteral("444-%1").arg(localAdds)}});
            expected.insert(newUid, QStringLiteral("444-%1").arg(localAdds));
            const QMap<QString, ContactRecord> here = side.contactsByUid();
            const int edit = 2 * int(random.bounded(BookSize / 2));
            const QString editUid = QStringLiteral("kill-%1").arg(edit);
            if (here.contains(editUid)) {
                const QString tel = QStringLiteral("666-%1").arg(round);
                side.setText(here.value(editUid).oid(), PropId::HomeTel, tel);
                expected[editUid] = tel;
            }
            const QString gone = QStringLiteral("kill-%1").arg(2 * int(random.bounded(BookSize / 2)));
            if (gone != editUid && here.contains(gone)) {
                side.remove(here.value(gone).oid());
                expected.remove(gone);
            }
            // There: a new card and an edit (odd-numbered seeds).
            const QString serverUid = QStringLiteral("server-%1").arg(++serverAdds);
            QCOMPARE(server.put(book.resolved(QUrl(carddav::resourceNameForUid(serverUid))),
                                card(serverUid, QStringLiteral("There%1").arg(serverAdds), QStringLiteral("777-%1").arg(serverAdds)),
                                {{"If-None-Match", "*"}})
                         .status,
                     201);
            expected.insert(serverUid, QStringLiteral("777-%1").arg(serverAdds));
            const int odd = 2 * int(random.bounded(BookSize / 2)) + 1;
            const QString oddUid = QStringLiteral("kill-%1").arg(odd);
            const QUrl oddUrl = book.resolved(QUrl(carddav::resourceNameForUid(oddUid)));
            const DavTestClient::Reply current = server.get(oddUrl);
            if (current.status == 200) {
                const QString tel = QStringLiteral("888-%1").arg(round);
                const int replaced =
                    server.put(oddUrl, card(oddUid, QStringLiteral("Server%1").arg(odd), tel), {{"If-Match", current.etag}})
                        .status;
                if (replaced == 201 || replaced == 204)
                    expected[oddUid] = tel;
            }

            std::unique_ptr<QProcess> sync = startSync(side);
            QVERIFY(sync->waitForStarted());
            const int wait = int(random.bounded(quint32(typical)));
            QElapsedTimer ran;
            ran.start();
            if (!sync->waitForFinished(wait)) {
                sync->kill();
                sync->waitForFinished();
                ++killed;
            } else {
                typical = (3 * typical + int(ran.elapsed()) + 200) / 4;
            }
        }
        QCOMPARE(killed, kills);
        qInfo("%d kills in %d rounds, %lld s", killed, round, static_cast<long long>(trial.elapsed() / 1000));

        // Synced to the end, twice (the second finds nothing to do).
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<QProcess> sync = startSync(side);
            QVERIFY(sync->waitForFinished(300000));
            QVERIFY2(sync->exitCode() == 0, sync->readAllStandardError().constData());
        }
        const QMap<QString, ContactRecord> here = side.contactsByUid();
        const QMap<QString, ContactRecord> there = serverContactsByUid(book, m_server.userName(), m_server.password());
        QString why;
        QVERIFY2(sameContacts(here, there, why), qPrintable(why));
        QCOMPARE(side.count(), here.size()); // no UID twice here
        QCOMPARE(here.size(), expected.size());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            QVERIFY2(here.contains(it.key()), qPrintable(QStringLiteral("lost: ") + it.key()));
            QCOMPARE(here.value(it.key()).text(PropId::HomeTel), it.value());
        }
    }
};

QTEST_GUILESS_MAIN(SyncKillTest)
#include "tst_synckill.moc"
