// The sync in the window, against a real server: an account added through
// the dialogs (typed into the real widgets) and synced through the File
// menu, the server's contacts in the list with the selected contact still
// selected; the next sync asking for the password where no secret store
// runs, with a change on each side; a sync of a large book stopped with
// Cancel and then completed by the next; and every dialog named, in the
// window's width, answering to the keyboard.

#include "support/DavTestClient.h"
#include "support/RadicaleServer.h"
#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "device/SyncLedger.h"
#include "res/ids.h"
#include "support/ContactBuilder.h"
#include "sync/SyncAccounts.h"
#include "sync/SyncRun.h"
#include "sync/ui/CSyncAccountsDlg.h"
#include "sync/ui/CSyncAddDlg.h"
#include "sync/ui/CSyncPasswordDlg.h"
#include "sync/ui/CSyncProgressDlg.h"
#include "widgets/CommandMap.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTest>

namespace {

// The tests drive the real program through its menu commands, while the prompter stands in for the
// user. Each dialog the program opens takes the next function from dialogAnswers, so the answers
// must be queued before dispatch() and in the order in which the dialogs will open. One server
// serves the whole run and each test that needs a book makes its own there; the program and its
// data root are made anew by start() and dropped by cleanup(). Results are then compared in up to
// three places: the view, the stored file and the server's cards.
constexpr int SyncBound = 120000; // ms a sync of the tests may take

// Without a telephone the TEL line is left out altogether: "Fox" and "Flo" give N:Fox;Flo;;; and
// FN:Flo Fox and nothing more.
QByteArray card(const QString &uid, const QString &last, const QString &first, const QString &tel = QString())
{
    QStringList lines{QStringLiteral("N:%1;%2;;;").arg(last, first), QStringLiteral("FN:%1 %2").arg(first, last)};
    if (!tel.isEmpty())
        lines << QStringLiteral("TEL;TYPE=HOME:") + tel;
    return thirdClientCard(uid, lines);
}

// Every contact's UID in the contacts file of `root`; a UID held twice
// counts once, so the size tells doubles.
QSet<QString> storedUids(const DataRoot &root, int &contacts)
{
    // A device and store of its own, so that the answer comes from the file and not from what the
    // running window has in memory.
    device::Device device(root);
    ContactStore store;
    QSet<QString> uids;
    // Set before the store is opened, so that a failed open reports 0 contacts with an empty set
    // and not the caller's old number.
    contacts = 0;
    if (!store.open(device))
        return uids;
    contacts = store.recordCount();
    for (int i = 0; i < contacts; ++i)
        uids.insert(store.recordAt(i).text(PropId::Uid));
    return uids;
}

std::vector<device::SyncAccount> storedAccounts(const DataRoot &root)
{
    device::Device device(root);
    std::vector<device::SyncAccount> accounts;
    // The status is dropped because the callers check the number of accounts, where a failed read
    // shows as well.
    if (device.open())
        static_cast<void>(device::SyncLedger(*device.database()).accounts(accounts));
    return accounts;
}

// The texts of the information boxes asked so far.
QStringList told(ScriptedPrompter &prompter)
{
    // The prompter's list goes on growing, so a test with several syncs clears `asked` between
    // them to see the messages of the latest one alone.
    QStringList texts;
    for (const ScriptedPrompter::Asked &asked : prompter.asked)
        if (asked.kind == ScriptedPrompter::Kind::Information)
            texts << asked.text;
    return texts;
}

} // namespace

class SyncWindowTest : public QObject
{
    Q_OBJECT

private:
    // A fresh address book of the server, named `name` there, holding `cards`.
    QUrl newBook(const QString &name, const QList<QPair<QString, QByteArray>> &cards = {})
    {
        // Numbered folders (book1, book2 and so on) keep the tests apart on the server they share.
        const QString folder = QStringLiteral("book%1").arg(++m_books);
        const QUrl url = m_server.createAddressBook(folder, name);
        // A failure prints the server's log here, so that the check which fails later in the test
        // has its cause beside it.
        if (url.isEmpty() || (!cards.isEmpty() && !m_server.seedCards(folder, cards)))
            qWarning("%s", m_server.log().constData());
        return url;
    }
    DavTestClient client() { return DavTestClient(m_server.userName(), m_server.password()); }

    // The program on a fresh data root holding `lastNames` (sorted by name),
    // with an account of `book` already there when `book` is given.
    CTelvaneView *start(const QStringList &lastNames, const QUrl &book = QUrl())
    {
        // cleanup() has dropped the program of the test before, so two of them do not exist side
        // by side.
        m_program = std::make_unique<TestProgram>();
        {
            // The block ends the life of this device and store before the program is started on
            // the same data root. The store is declared last and therefore goes first.
            device::Device device(m_program->dataRoot().root());
            ContactStore store;
            if (!store.open(device))
                return nullptr;
            for (const QString &last : lastNames)
                ContactBuilder().last(last).first(QStringLiteral("Jo")).fileAs(last + QStringLiteral(", Jo")).addTo(store);
            // The default, an empty URL, leaves the data root without an account, which the tests
            // of the accounts dialog and of the offer to add one rely on.
            if (!book.isEmpty()) {
                const carddav::ServerLogin login{book, m_server.userName(), m_server.password(), false};
                device::SyncAccount account;
                if (!carddav::addAccount(*device.database(), login, {book, QStringLiteral("Book"), true}, account))
                    return nullptr;
            }
        }
        return startSortedByName(*m_program);
    }
    bool dispatch(int id) { return m_program->app().mainFrame()->commandMap().dispatch(id); }
    ScriptedPrompter &prompter() { return m_program->prompter(); }
    void select(CTelvaneView *view, const QString &lastName)
    {
        // indexOf() gives -1 for a name that is not in the list. QVERIFY then leaves this helper
        // only; the calling test is marked as failed but runs on.
        const int row = int(lastNames(view).indexOf(lastName));
        QVERIFY(row >= 0);
        view->contactList()->setCurrentSelection(row);
        view->LoadSelectedContact();
    }

    // The user's parts in the dialogs, queued as the prompter's answers.
    void answerPassword(const QString &password)
    {
        // The password is captured by value because the function runs later, when the command
        // opens the dialog. The checks stand in playPassword() since QCOMPARE and QVERIFY return
        // without a value, which a function returning int does not allow.
        prompter().dialogAnswers << [this, password](QDialog &dialog) {
            playPassword(dialog, password);
            return dialog.result();
        };
    }
    void playPassword(QDialog &dialog, const QString &password)
    {
        QCOMPARE(dialog.property("dialogId").toInt(), Ids::IDD_SYNC_PASSWORD);
        auto *edit = controlAs<QLineEdit>(&dialog, Ids::IDC_SYNC_PASSWORD);
        QVERIFY(edit);
        // NoEcho shows nothing at all, so not even the length of the password can be read off.
        QCOMPARE(edit->echoMode(), QLineEdit::NoEcho);
        QVERIFY(controlAs<QLabel>(&dialog, Ids::IDC_SYNC_PASSWORD_ACCOUNT)->text().contains(m_server.userName()));
        QTest::keyClicks(edit, password);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The dialog is closed but still exists here, so its edit can be examined.
        QVERIFY(edit->text().isEmpty()); // nothing left in the widget
    }
    // Waits for the progress dialog to close by itself as its sync ends.
    void answerProgress()
    {
        prompter().dialogAnswers << [](QDialog &dialog) {
            // The inner function is called on the spot. It returns void, as the checking macros
            // need, while the outer one returns the dialog's result.
            [&dialog] {
                QCOMPARE(dialog.property("dialogId").toInt(), Ids::IDD_SYNC_PROGRESS);
                // The waiting macro keeps the event loop running, so the dialog can follow the
                // sync and close. Nothing is clicked here.
                QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), SyncBound);
            }();
            return dialog.result();
        };
    }
    void playAdd(QDialog &dialog, const QString &bookName)
    {
        QCOMPARE(dialog.property("dialogId").toInt(), Ids::IDD_SYNC_ADD);
        auto *password = controlAs<QLineEdit>(&dialog, Ids::IDC_SYNC_ADD_PASSWORD);
        auto *books = controlAs<QListWidget>(&dialog, Ids::IDC_SYNC_BOOKS);
        auto *add = controlAs<QPushButton>(&dialog, Ids::IDOK);
        QVERIFY(password && books && add);
        QCOMPARE(password->echoMode(), QLineEdit::NoEcho);
        // Add is disabled until a book has been chosen, which leaves Return free to start the
        // search.
        QVERIFY(!add->isEnabled());
        QTest::keyClicks(controlAs<QLineEdit>(&dialog, Ids::IDC_SYNC_SERVER), m_server.baseUrl().toString());
        QTest::keyClicks(controlAs<QLineEdit>(&dialog, Ids::IDC_SYNC_USER), m_server.userName());
        QTest::keyClicks(password, m_server.password());
        // Return finds while nothing is found yet.
        QTest::keyClick(&dialog, Qt::Key_Return);
        // Return with an empty list must not accept the dialog.
        QVERIFY(dialog.isVisible());
        // The search answers through the event loop some time after the key, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(books->count() > 0, 30000);
        // The server also lists the books of the other tests, so the name must match exactly and
        // belong to one book alone.
        const QList<QListWidgetItem *> named = books->findItems(bookName, Qt::MatchExactly);
        QCOMPARE(named.size(), 1);
        // visualItemRect() is in the viewport's coordinates, so the click has to go to the
        // viewport and not to the list itself.
        QTest::mouseClick(books->viewport(), Qt::LeftButton, {}, books->visualItemRect(named.first()).center());
        QCOMPARE(books->currentItem(), named.first());
        QVERIFY(add->isEnabled());
        // Now Return adds.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(password->text().isEmpty());
    }
    void playAccounts(QDialog &dialog, const QString &bookName)
    {
        QCOMPARE(dialog.property("dialogId").toInt(), Ids::IDD_SYNC_ACCOUNTS);
        auto *list = controlAs<QListWidget>(&dialog, Ids::IDC_SYNC_ACCOUNT_LIST);
        auto *every = controlAs<QCheckBox>(&dialog, Ids::IDC_SYNC_EVERY);
        auto *minutes = controlAs<QSpinBox>(&dialog, Ids::IDC_SYNC_MINUTES);
        auto *atStart = controlAs<QCheckBox>(&dialog, Ids::IDC_SYNC_AT_START);
        QVERIFY(list && every && minutes && atStart);
        QCOMPARE(list->count(), 0);
        // With no account in the list there is nothing to remove and nothing to set a schedule
        // for.
        QVERIFY(!controlAs<QPushButton>(&dialog, Ids::IDC_SYNC_ACCOUNT_REMOVE)->isEnabled());
        QVERIFY(!every->isEnabled());

        // Add... runs the add dialog and the first sync (answered next).
        QTest::mouseClick(controlAs<QPushButton>(&dialog, Ids::IDC_SYNC_ACCOUNT_ADD), Qt::LeftButton);
        // The click comes back only after the add dialog and the first sync have been answered
        // from the queue, so the new account can be looked for without waiting.
        QCOMPARE(list->count(), 1);
        QVERIFY2(list->item(0)->text().startsWith(bookName + QStringLiteral(" (") + m_server.userName()),
                 qPrintable(list->item(0)->text()));
        // Both off until the user turns them on.
        QVERIFY(every->isEnabled() && !every->isChecked() && !minutes->isEnabled());
        QVERIFY(!atStart->isChecked());
        QCOMPARE(minutes->minimum(), 5);
        QCOMPARE(minutes->maximum(), 1440);

        QTest::mouseClick(every, Qt::LeftButton);
        QVERIFY(minutes->isEnabled());
        // Without the selection the typed digits would join the number already in the box instead
        // of replacing it.
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("45"));
        // Return takes the number and confirms the dialog.
        QTest::keyClick(minutes, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
    }

    RadicaleServer m_server;
    int m_books = 0;
    std::unique_ptr<TestProgram> m_program;

private slots:
    void initTestCase()
    {
        // No secret store: the session bus leads nowhere.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/telvane-test-bus");
        QString why;
        // A skip in initTestCase() skips the tests of the whole class, so a machine without the
        // server reports no failures.
        if (!m_server.start(why))
            QSKIP(qPrintable(why));
    }
    // Runs after a failed test too, so the next one does not meet a window left over from it.
    void cleanup() { m_program.reset(); }

    void anAccountAddedThroughTheDialogsSyncs()
    {
        newBook(QStringLiteral("Friends"),
                {{QStringLiteral("adams.vcf"), card(QStringLiteral("uid-adams"), QStringLiteral("Adams"), QStringLiteral("Al"))},
                 {QStringLiteral("carter.vcf"), card(QStringLiteral("uid-carter"), QStringLiteral("Carter"), QStringLiteral("Cy"))},
                 {QStringLiteral("evans.vcf"), card(QStringLiteral("uid-evans"), QStringLiteral("Evans"), QStringLiteral("Eve"))}});
        CTelvaneView *view = start({QStringLiteral("Baker"), QStringLiteral("Young")});
        QVERIFY(view);
        select(view, QStringLiteral("Young"));
        // Three answers for nested dialogs: the accounts dialog takes the first and is still open
        // while the add dialog and the progress dialog take the others. No password prompt is
        // queued, because the first sync uses the password typed into the add dialog.
        prompter().dialogAnswers << [this](QDialog &dialog) {
            playAccounts(dialog, QStringLiteral("Friends"));
            return dialog.result();
        };
        prompter().dialogAnswers << [this](QDialog &dialog) {
            playAdd(dialog, QStringLiteral("Friends"));
            return dialog.result();
        };
        answerProgress();

        QVERIFY(dispatch(Ids::ID_SYNC_ACCOUNTS));

        QVERIFY(prompter().dialogAnswers.isEmpty());
        const QStringList messages = told(prompter());
        // First the note that the password will be asked for, then the outcome: 3 down are the
        // server's cards, 2 up are Baker and Young.
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages[0].contains(QStringLiteral("asked for at each sync")), qPrintable(messages[0]));
        QCOMPARE(messages[1], QStringLiteral("Sync: 3 contacts down, 2 up, 0 deleted, 0 conflicts."));
        // The server's contacts in the list, the same contact selected.
        QCOMPARE(lastNames(view), (QStringList{"Adams", "Baker", "Carter", "Evans", "Young"}));
        QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Young"));
        // Young was in row 1 of two and is now in row 4 of five. The selection has to follow the
        // contact, not the row number.
        QCOMPARE(view->contactList()->currentSelection(), 4);
        const std::vector<device::SyncAccount> accounts = storedAccounts(m_program->dataRoot().root());
        QCOMPARE(accounts.size(), std::size_t(1));
        QCOMPARE(accounts[0].displayName, QStringLiteral("Friends"));
        QCOMPARE(accounts[0].intervalMinutes, 45);
        QVERIFY(!accounts[0].syncAtStart);
        // The 3 cards seeded plus the 2 sent up.
        QCOMPARE(client().cards(QUrl(accounts[0].addressBookUrl)).size(), 5);
    }

    void eachSyncAsksForThePasswordAndTakesChangesBothWays()
    {
        const QUrl book = newBook(QStringLiteral("Book"),
                                  {{QStringLiteral("adams.vcf"),
                                    card(QStringLiteral("uid-adams"), QStringLiteral("Adams"), QStringLiteral("Al"),
                                         QStringLiteral("555-0100"))}});
        // The account is put in place beforehand, so a sync opens just two dialogs: the password
        // prompt and the progress.
        CTelvaneView *view = start({QStringLiteral("Baker")}, book);
        QVERIFY(view);
        select(view, QStringLiteral("Baker"));
        answerPassword(m_server.password());
        answerProgress();
        QVERIFY(dispatch(Ids::ID_SYNC));
        QCOMPARE(told(prompter()), QStringList{"Sync: 1 contact down, 1 up, 0 deleted, 0 conflicts."});
        QCOMPARE(lastNames(view), (QStringList{"Adams", "Baker"}));
        QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));

        // A change on each side: the server gets a new card and a changed
        // one, this device a new contact.
        const QUrl adams = book.resolved(QUrl(QStringLiteral("adams.vcf")));
        // Read for its ETag: the If-Match below lets the server replace the card only while it is
        // still this version.
        const DavTestClient::Reply before = client().get(adams);
        QCOMPARE(before.status, 200);
        const int changed = client()
                                .put(adams,
                                     card(QStringLiteral("uid-adams"), QStringLiteral("Adams"), QStringLiteral("Al"),
                                          QStringLiteral("555-0199")),
                                     {{"If-Match", before.etag}})
                                .status;
        // A replaced card may be answered with either status. The new card below must give 201,
        // since If-None-Match with * allows creation only.
        QVERIFY2(changed == 201 || changed == 204, qPrintable(QString::number(changed)));
        QCOMPARE(client()
                     .put(book.resolved(QUrl(QStringLiteral("fox.vcf"))),
                          card(QStringLiteral("uid-fox"), QStringLiteral("Fox"), QStringLiteral("Flo")),
                          {{"If-None-Match", "*"}})
                     .status,
                 201);
        // Added through the view's own store, so the window and the sync work from the same
        // contacts.
        QVERIFY(ContactBuilder().last(QStringLiteral("Gray")).fileAs(QStringLiteral("Gray, Jo")).addTo(view->store()));
        prompter().asked.clear();
        answerPassword(m_server.password());
        answerProgress();

        QVERIFY(dispatch(Ids::ID_SYNC));

        // Down are the changed Adams and the new Fox, up is Gray. Baker was settled by the first
        // sync and is not counted again.
        QCOMPARE(told(prompter()), QStringList{"Sync: 2 contacts down, 1 up, 0 deleted, 0 conflicts."});
        QCOMPARE(lastNames(view), (QStringList{"Adams", "Baker", "Fox", "Gray"}));
        QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));
        select(view, QStringLiteral("Adams"));
        QCOMPARE(view->currentContact().text(PropId::HomeTel), QStringLiteral("555-0199"));
        const QMap<QString, QByteArray> cards = client().cards(book);
        QCOMPARE(cards.size(), 4);
        QVERIFY(std::any_of(cards.begin(), cards.end(), [](const QByteArray &c) { return c.contains("N:Gray;"); }));

        // A prompt cancelled skips the account: no sync, nothing told.
        prompter().asked.clear();
        prompter().dialogAnswers << [](QDialog &dialog) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        };
        // If a progress dialog did open, it would take this answer and the count below would be 0
        // instead of 1.
        answerProgress(); // must stay unasked
        QVERIFY(dispatch(Ids::ID_SYNC));
        QCOMPARE(prompter().dialogAnswers.size(), 1);
        prompter().dialogAnswers.clear();
        QVERIFY(told(prompter()).isEmpty());
    }

    void aCancelledSyncLeavesWhatTheNextCompletes()
    {
        // Large enough that the sync is still receiving when Cancel is clicked. Should it finish
        // first, the check for fewer than this many stored contacts fails.
        constexpr int Cards = 2000;
        QList<QPair<QString, QByteArray>> cards;
        for (int i = 0; i < Cards; ++i) {
            const QString uid = QStringLiteral("uid-%1").arg(i);
            cards.append({uid + QStringLiteral(".vcf"), card(uid, QStringLiteral("Name%1").arg(i), QStringLiteral("Jo"))});
        }
        const QUrl book = newBook(QStringLiteral("Large"), cards);
        // An empty list to begin with: the sync's contacts are all it shows.
        CTelvaneView *view = start({}, book);
        QVERIFY(view);
        answerPassword(m_server.password());
        prompter().dialogAnswers << [](QDialog &dialog) {
            [&dialog] {
                auto *text = controlAs<QLabel>(&dialog, Ids::IDC_SYNC_PROGRESS_TEXT);
                auto *cancel = controlAs<QPushButton>(&dialog, Ids::IDCANCEL);
                QVERIFY(text && cancel);
                // Once a batch is stored.
                const QRegularExpression received(QStringLiteral("Receiving ([1-9][0-9]*) of"));
                QTRY_VERIFY_WITH_TIMEOUT(received.match(text->text()).hasMatch(), SyncBound);
                // The click only asks the sync to stop. The checks after it come before the event
                // loop runs again in the wait below, so they see the dialog in its stopping state.
                QTest::mouseClick(cancel, Qt::LeftButton);
                // Closed only once the sync has ended.
                QVERIFY(dialog.isVisible());
                QCOMPARE(text->text(), CSyncProgressDlg::stoppingText());
                // A second click has nothing more to ask for.
                QVERIFY(!cancel->isEnabled());
                QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), SyncBound);
            }();
            return dialog.result();
        };

        QVERIFY(dispatch(Ids::ID_SYNC));

        QStringList messages = told(prompter());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("The sync was stopped;")), qPrintable(messages[0]));
        int contacts = 0;
        // storedUids() also fills `contacts`. A UID stored twice would make the set smaller than
        // that number.
        const int partly = int(storedUids(m_program->dataRoot().root(), contacts).size());
        QCOMPARE(partly, contacts);
        // Neither bound may be reached: 0 would mean that nothing was kept, and the full number
        // that the sync was not interrupted.
        QVERIFY2(contacts > 0 && contacts < Cards, qPrintable(QString::number(contacts)));
        QCOMPARE(int(view->rows().size()), contacts);

        prompter().asked.clear();
        answerPassword(m_server.password());
        answerProgress();
        QVERIFY(dispatch(Ids::ID_SYNC));

        messages = told(prompter());
        QCOMPARE(messages.size(), 1);
        // Only the rest comes down: with 300 stored before the stop this reads "Sync: 1700
        // contacts down, 0 up,". The 0 shows that the contacts already stored are not taken for
        // local changes and sent back.
        QVERIFY2(messages[0].startsWith(QStringLiteral("Sync: %1 contacts down, 0 up,").arg(Cards - contacts)),
                 qPrintable(messages[0]));
        // Read again only now, because the expected message above needed the number from before
        // this sync.
        const QSet<QString> uids = storedUids(m_program->dataRoot().root(), contacts);
        QCOMPARE(contacts, Cards);
        QCOMPARE(int(uids.size()), contacts); // no contact twice
        QCOMPARE(int(view->rows().size()), contacts);
        QCOMPARE(client().cards(book).size(), Cards);
    }

    // Every dialog: a name for it and for each of its controls, inside the
    // window's 240 pixels; Escape and Return do what they say.
    void everyDialogIsNamedAndAnswersTheKeyboard()
    {
        CTelvaneView *view = start({});
        QVERIFY(view);
        CMainFrame *frame = m_program->app().mainFrame();
        QCOMPARE(frame->commandAction(Ids::ID_SYNC)->text(), QStringLiteral("Sync"));
        QCOMPARE(frame->commandAction(Ids::ID_SYNC_ACCOUNTS)->text(), QStringLiteral("Sync Accounts..."));
        device::SyncAccount account;
        account.userName = QStringLiteral("anna");
        account.addressBookUrl = QStringLiteral("https://dav.example.org/anna/book/");
        account.displayName = QStringLiteral("Book");
        // Built but not started, so that Escape can be tried before the sync runs. It is declared
        // ahead of the progress dialog, which is given a reference to it, and so outlives it.
        carddav::SyncRun run(m_program->dataRoot().root(), {});
        CSyncPasswordDlg password(account, view);
        CSyncAccountsDlg accounts(view);
        CSyncAddDlg add(view);
        CSyncProgressDlg progress(run, view);
        // The list type is spelled out because the four pointers have different types and none
        // could be deduced. show() does not block, so all four can be open together.
        for (QDialog *dialog : std::initializer_list<QDialog *>{&password, &accounts, &add, &progress}) {
            dialog->show();
            QVERIFY(!dialog->accessibleName().isEmpty());
            QVERIFY2(dialog->width() <= 240, qPrintable(dialog->accessibleName()));
            int controls = 0;
            for (QWidget *child : dialog->findChildren<QWidget *>()) {
                // The property marks the dialog's own controls. Inner parts that Qt creates, such
                // as the line edit within a spin box, lack it and are passed over.
                if (!child->property("controlId").isValid())
                    continue;
                const QString what = dialog->accessibleName() + QStringLiteral(": ") + child->metaObject()->className();
                // A control may sit inside another widget, so its corner is translated to the
                // dialog's coordinates before the comparison.
                const QRect place(child->mapTo(dialog, QPoint(0, 0)), child->size());
                QVERIFY2(dialog->rect().contains(place), qPrintable(what + ' ' + child->accessibleName()));
                if (qobject_cast<QLabel *>(child))
                    continue; // a text speaks for itself
                QVERIFY2(!child->accessibleName().isEmpty(), qPrintable(what));
                ++controls;
            }
            // Guards the loop itself: if no child carried the property, every check above would be
            // passed over without a failure.
            QVERIFY(controls >= 2);
        }
        QTest::keyClick(&password, Qt::Key_Escape);
        QVERIFY(!password.isVisible());
        QCOMPARE(password.result(), int(QDialog::Rejected));
        // The add dialog finds nothing without an address, and says so.
        QTest::keyClick(&add, Qt::Key_Return);
        QVERIFY(add.isVisible());
        QVERIFY(!controlAs<QLabel>(&add, Ids::IDC_SYNC_ADD_STATUS)->text().isEmpty());
        QTest::keyClick(&add, Qt::Key_Escape);
        QVERIFY(!add.isVisible());
        // The progress dialog stops its sync on Escape, and closes only when
        // the sync has ended.
        QTest::keyClick(&progress, Qt::Key_Escape);
        QVERIFY(progress.isVisible());
        // Escape has only set the cancel mark. The dialog stays open because no run has ended yet.
        QVERIFY(run.isCancelled());
        QCOMPARE(controlAs<QLabel>(&progress, Ids::IDC_SYNC_PROGRESS_TEXT)->text(), CSyncProgressDlg::stoppingText());
        // Started while already cancelled, the run comes to its end, and that end closes the
        // dialog. The result is Accepted even so, because the dialog closes in the same way
        // whether a sync was stopped or completed.
        run.start();
        QTRY_VERIFY(!progress.isVisible());
        QCOMPARE(progress.result(), int(QDialog::Accepted));
    }

    void syncWithoutAnAccountOffersOne()
    {
        CTelvaneView *view = start({QStringLiteral("Baker")});
        QVERIFY(view);
        prompter().buttonAnswers << QMessageBox::Yes;
        int shown = 0;
        // Only the id is kept, for the check after dispatch(). Rejecting at once leaves the
        // program without an account.
        prompter().dialogAnswers << [&shown](QDialog &dialog) {
            shown = dialog.property("dialogId").toInt();
            return int(QDialog::Rejected);
        };
        QVERIFY(dispatch(Ids::ID_SYNC));
        // One entry, the question: after the rejected dialog no sync is tried and no outcome is
        // told.
        QCOMPARE(prompter().asked.size(), 1);
        QCOMPARE(prompter().asked[0].kind, ScriptedPrompter::Kind::Question);
        QVERIFY(prompter().asked[0].text.startsWith(QStringLiteral("There is no sync account")));
        QCOMPARE(shown, Ids::IDD_SYNC_ACCOUNTS);
    }
};

// Widgets need a QApplication, which this macro creates and the guiless one does not.
QTEST_MAIN(SyncWindowTest)
#include "tst_syncwindow.moc"
