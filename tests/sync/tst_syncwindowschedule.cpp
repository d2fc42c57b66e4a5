// The syncs the window starts by itself, with a real secret store (a private
// session bus with gnome-keyring) and a real server: an account that syncs
// at start is synced once the window is up, in the background, with the
// password the store keeps and no dialog; while it runs, the Sync command
// says that a sync is running and starts no second one; the list then shows
// the server's contacts, the same contact selected. An account whose
// password the store does not keep is never synced by itself and never asks.
// Closing the window stops its sync.
//
// A process of its own: the session bus a process speaks to is the one it
// first met, and the other window tests run with none.

#include "support/DavTestClient.h"
#include "support/PrivateSecretService.h"
#include "support/RadicaleServer.h"
#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "res/ids.h"
#include "support/ContactBuilder.h"
#include "sync/Credentials.h"
#include "sync/SyncAccounts.h"
#include "sync/SyncSchedule.h"
#include "sync/ui/SyncRunner.h"
#include "widgets/CommandMap.h"

#include <QTest>

namespace {

QByteArray card(int i)
{
    const QString name = QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0'));
    return thirdClientCard(QStringLiteral("uid-%1").arg(i), {QStringLiteral("N:%1;Jo;;;").arg(name), "FN:Jo " + name});
}

} // namespace

class SyncWindowScheduleTest : public QObject
{
    Q_OBJECT

private:
    // The program on a fresh data root holding Baker, with an account of a
    // new address book of `cards` cards that syncs at start; its password
    // kept in the secret store when `keep`.
    CTelvaneView *start(int cards, bool keep)
    {
        const QString folder = QStringLiteral("book%1").arg(++m_books);
        const QUrl book = m_server.createAddressBook(folder, QStringLiteral("Book"));
        QList<QPair<QString, QByteArray>> seeded;
        for (int i = 0; i < cards; ++i)
            seeded.append({QStringLiteral("c%1.vcf").arg(i), card(i)});
        if (book.isEmpty() || !m_server.seedCards(folder, seeded))
            return nullptr;
        m_book = book;
        m_program = std::make_unique<TestProgram>();
        {
            device::Device device(m_program->dataRoot().root());
            ContactStore store;
            if (!store.open(device))
                return nullptr;
            ContactBuilder().last(QStringLiteral("Baker")).fileAs(QStringLiteral("Baker, Jo")).addTo(store);
            const carddav::ServerLogin login{book, m_server.userName(), m_server.password(), false};
            device::SyncAccount account;
            if (!carddav::addAccount(*device.database(), login, {book, QStringLiteral("Book"), true}, account)
                || !carddav::storeSchedule(*device.database(), account.id, 0, true))
                return nullptr;
            if (keep && !carddav::keepPassword(account, m_server.password()))
                return nullptr;
        }
        return startSortedByName(*m_program);
    }
    bool dispatch(int id) { return m_program->app().mainFrame()->commandMap().dispatch(id); }

    PrivateSecretService m_secrets;
    RadicaleServer m_server;
    int m_books = 0;
    QUrl m_book;
    std::unique_ptr<TestProgram> m_program;

private slots:
    void initTestCase()
    {
        QString why;
        if (!m_secrets.start(why, PrivateSecretService::Setup::UnlockedKeyring))
            QSKIP(qPrintable(why));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_secrets.busAddress().toUtf8());
        if (!carddav::SecretStore::isAvailable())
            QSKIP("The private secret service does not answer this process.");
        if (!m_server.start(why))
            QSKIP(qPrintable(why));
    }
    void cleanup() { m_program.reset(); }

    void anAccountSyncsAtStartInTheBackground()
    {
        constexpr int Cards = 1500;
        CTelvaneView *view = start(Cards, true);
        QVERIFY(view);
        QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));
        // Unasked, once the window looks.
        QTRY_VERIFY_WITH_TIMEOUT(view->syncRunner().isBusy(), 10000);
        // Never a second sync beside it.
        QVERIFY(dispatch(Ids::ID_SYNC));
        QCOMPARE(m_program->prompter().asked.size(), 1);
        QCOMPARE(m_program->prompter().asked[0].text,
                 QStringLiteral("A sync is running already; try again when it has ended."));

        QTRY_VERIFY_WITH_TIMEOUT(!view->syncRunner().isBusy(), 120000);
        QTRY_COMPARE_WITH_TIMEOUT(int(view->rows().size()), Cards + 1, 5000);
        // Nothing to tell of a sync that went well, and the same contact selected.
        QCOMPARE(m_program->prompter().asked.size(), 1);
        QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));
        QCOMPARE(lastNames(view).at(view->contactList()->currentSelection()), QStringLiteral("Baker"));
        QCOMPARE(DavTestClient(m_server.userName(), m_server.password()).cards(m_book).size(), Cards + 1);
        // Once only.
        QTest::qWait(2500);
        QVERIFY(!view->syncRunner().isBusy());
    }

    // The window closes while its sync runs: the sync is stopped and waited
    // for, and nothing of the window is touched after it went.
    void closingTheWindowStopsItsSync()
    {
        CTelvaneView *view = start(1500, true);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->syncRunner().isBusy(), 10000);
        m_program->app().mainFrame()->close();
        m_program.reset();
    }

    void withoutAKeptPasswordNothingSyncsOrAsks()
    {
        CTelvaneView *view = start(3, false);
        QVERIFY(view);
        QTest::qWait(2500); // two looks of the window
        QVERIFY(!view->syncRunner().isBusy());
        QCOMPARE(int(view->rows().size()), 1);
        QVERIFY(m_program->prompter().asked.isEmpty());
    }
};

QTEST_MAIN(SyncWindowScheduleTest)
#include "tst_syncwindowschedule.moc"
