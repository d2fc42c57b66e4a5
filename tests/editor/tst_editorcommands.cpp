// Add, Edit and Delete through the running program, the prompter playing the
// user in the editor: what is stored is read back from the contacts file by a
// fresh program, the list follows at once, and a store that fails is told and
// loses nothing typed.

#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/BrowserState.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "data/PimAccess.h"
#include "device/Device.h"
#include "data/NoteStream.h"
#include "device/PimService.h"
#include "editor/ui/EditorPage.h"
#include "editor/ui/Page5.h"
#include "editor/ui/Porp.h"
#include "notes/ui/CNotesDlg.h"
#include "res/ids.h"
#include "res/templates/EditorTemplates.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "support/Tmpfs.h"
#include "widgets/TitleRow.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace {

// A contact as a fresh program reads it from the file.
struct Stored
{
    // Same value as record.oid(); storedContacts fills both from one record.
    ObjectId oid = 0;
    ContactRecord record;
    // Text of the categories property, taken out of the record when it is read so that tests can
    // compare it directly.
    QString categories;
};

// Opens a device and a store of its own on `root`, so the answer comes from the file and not from
// what the running program holds in memory. Contacts come in store order, not in the order of the
// list. A store that does not open gives an empty list.
QList<Stored> storedContacts(const DataRoot &root)
{
    device::Device device(root);
    ContactStore store;
    QList<Stored> contacts;
    if (!store.open(device))
        return contacts;
    for (int i = 0; i < store.recordCount(); ++i) {
        // A position that cannot be reached or read is passed over, so the list can be shorter
        // than recordCount().
        if (store.seekToPosition(i) && store.readCurrent()) {
            // Only a reference to the store's current record; append() copies it into the Stored,
            // so moving on to the next position does not alter what was collected.
            const ContactRecord &record = store.currentRecord();
            contacts.append({record.oid(), record, record.text(device::CategoriesPropertyIdent)});
        }
    }
    return contacts;
}

// First contact in store order with exactly this last name, or nullopt. Each call reads the file
// again, so a result taken before a command stays as it was and can be compared with one taken
// after it.
std::optional<Stored> storedNamed(const DataRoot &root, const QString &lastName)
{
    for (const Stored &contact : storedContacts(root)) {
        if (contact.record.text(PropId::LastName) == lastName)
            return contact;
    }
    return std::nullopt;
}

// The text control of `property` on the sheet's pages (the template says which).
QWidget *controlOf(Porp &sheet, std::uint16_t property)
{
    // The order must be that of the tabs: one index picks the template, the tab and the sheet's
    // page.
    const Templates::Dialog *pages[] = {&Templates::Page1, &Templates::Page2, &Templates::Page2A,
                                        &Templates::Page3A, &Templates::Page4, &Templates::Page5};
    for (int index = 0; index < Porp::PageCount; ++index) {
        for (const Templates::Control &row : pages[index]->controls) {
            if (row.property == property) {
                // The page is brought to the front before its control is handed out, and it stays
                // there. Leaving a page makes the sheet read it back, so a caller can fill fields
                // on several pages in any order without losing the earlier ones.
                sheet.tabs()->setCurrentIndex(index);
                return findControl(sheet.page(index), row.id);
            }
        }
    }
    // No template row carries the property. Callers have to check for this.
    return nullptr;
}

// Types `text` into the control of `property`, replacing what it shows.
void type(Porp &sheet, std::uint16_t property, const QString &text)
{
    QWidget *control = controlOf(sheet, property);
    // On failure QVERIFY2 marks the test as failed but returns only from type(); the caller goes
    // on.
    QVERIFY2(control, qPrintable(QString::number(property, 16)));
    // A combo box takes its text through its inner line edit, so the keys go there. In each branch
    // the old text is cleared first and the new one arrives as key events; an empty `text`
    // therefore just leaves the field empty, which the "every field empty" row relies on.
    if (auto *box = qobject_cast<QComboBox *>(control)) {
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->clear();
        QTest::keyClicks(edit, text);
    } else if (auto *lines = qobject_cast<QPlainTextEdit *>(control)) {
        lines->clear();
        QTest::keyClicks(lines, text);
    }
}

// Works for any dialog with a TitleRow, here the editor and the notes dialog. The click is handled
// before mouseClick returns, so dialog.result() can be read straight after.
void confirm(QDialog &dialog) { QTest::mouseClick(dialog.findChild<TitleRow *>()->okButton(), Qt::LeftButton); }

// Plays the user: types `texts` (property -> text) into the editor, then OK.
std::function<int(QDialog &)> typeAndConfirm(const QHash<std::uint16_t, QString> &texts, QString *caption = nullptr)
{
    // The texts are copied into the closure, but `caption` is a bare pointer: the string it points
    // to must live until the command has run. QHash has no fixed order, so the fields may be typed
    // in any sequence.
    return [texts, caption](QDialog &dialog) {
        // The cast is unchecked, so this answer must be queued where the next dialog to open is
        // the editor.
        auto &sheet = static_cast<Porp &>(dialog);
        if (caption)
            *caption = sheet.windowTitle();
        for (auto it = texts.begin(); it != texts.end(); ++it)
            type(sheet, it.key(), it.value());
        confirm(dialog);
        return dialog.result();
    };
}

// Plays the user: Cancel on the first page, answered OK.
std::function<int(QDialog &)> cancelEditor(ScriptedPrompter &prompter)
{
    // Holds the prompter by reference, because the answer to the question is queued only once the
    // editor is open.
    return [&prompter](QDialog &dialog) {
        auto &sheet = static_cast<Porp &>(dialog);
        // The last name is on the first page, so typing it also brings that page, whose Cancel
        // button is clicked below, to the front.
        type(sheet, PropId::LastName, QStringLiteral("Never stored"));
        // Has to be queued before the click: the question is asked, and answered, while mouseClick
        // is still running.
        prompter.buttonAnswers << QMessageBox::Ok;
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(sheet.page(0), Ids::IDCANCEL)), Qt::LeftButton);
        return dialog.result();
    };
}

// Triggers the menu action as a user would. Dialogs and questions are answered from the prompter's
// queues during the call, so the answers must be queued beforehand and the results can be checked
// right after.
void run(TestProgram &program, int command)
{
    findCommand(program.app().mainFrame(), command)->trigger();
}

} // namespace

// Each test gets a program of its own from init(). The usual course is start(), which seeds three
// contacts and opens the view, then queueing the prompter's answers, run(), and a comparison of
// both the list and the file with what is expected.
class TestEditorCommands : public QObject
{
    Q_OBJECT

public:
    explicit TestEditorCommands(bool canMount) : m_canMount(canMount) {}

private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void addStoresItsFileAs_data();
    void addStoresItsFileAs();
    void editMovesTheContactAndStoresIt();
    void editKeepsWhatTheEditorDoesNotShow();
    void cancelledEditChangesNothing();
    void deleteAsks_data();
    void deleteAsks();
    void deletingTheOnlyFilteredContactShowsAll();
    void emptyListEditsNothing();
    void everyValueRoundTrips();
    void failedStoreIsToldAndKeepsTheTyping();
    void editStoresOnlyWhatWasChanged();

private:
    // Returns null when the settings cannot be saved or the program does not start, so tests check
    // the view first. `root` is where the contacts and settings are written; the disk-full test
    // passes its own disk.
    CTelvaneView *start(const DataRoot &root, SortMode sortMode = SortMode::Name);
    CTelvaneView *start() { return start(m_program->dataRoot().root()); }
    void seed(const DataRoot &root);

    // Decided once in main(); only the disk-full test needs it.
    bool m_canMount;
    std::unique_ptr<TestProgram> m_program;
};

// Creates the program without starting it, so that a test can put contacts and settings in place
// first.
void TestEditorCommands::init()
{
    m_program = std::make_unique<TestProgram>();
}

// The three differ on purpose. Ames has no note; Baker has a note, a view preference and a
// property the editor does not show, and is the only one in "Work"; Ames and Cole share
// "Business". They are added in alphabetical order, so store order and name order agree.
void TestEditorCommands::seed(const DataRoot &root)
{
    // Device and store are locals, gone before start() lets the program open the same file.
    device::Device device(root);
    ContactStore store;
    QVERIFY(store.open(device));
    ContactBuilder().last("Ames").first("Ann").fileAs("Ames, Ann").categories("Business").addTo(store);
    ContactBuilder()
        .last("Baker")
        .first("Bob")
        .fileAs("Baker, Bob")
        .categories("Work")
        .viewPreference("1111110")
        .note(encodeNote(NoteContent{QStringLiteral("Bob's note"), {}}))
        .text(0x7E55, QStringLiteral("kept by an import"))
        .addTo(store);
    ContactBuilder().last("Cole").first("Cy").fileAs("Cole, Cy").categories("Business").addTo(store);
}

CTelvaneView *TestEditorCommands::start(const DataRoot &root, SortMode sortMode)
{
    // Contacts and settings must be on disk before m_program->start(), which comes last in the
    // condition below and is not reached if the save fails.
    seed(root);
    AppSettings settings;
    settings.sortMode = sortMode;
    if (!settings.save(root.settingsFile(), ViewMode::Select) || !m_program->start())
        return nullptr;
    return m_program->app().view();
}

void TestEditorCommands::addStoresItsFileAs_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("fileAs");

    QTest::newRow("every field empty") << "" << "" << "";
    // A missing last name still leaves its comma: "" and "John" give ", John".
    QTest::newRow("first name only") << "John" << "" << ", John";
    // With both names empty the company alone is used, without a comma.
    QTest::newRow("company only") << "" << "Acme" << "Acme";
}

void TestEditorCommands::addStoresItsFileAs()
{
    QFETCH(QString, first);
    QFETCH(QString, company);
    QFETCH(QString, fileAs);
    // In store order, where a contact without a name is listed too.
    CTelvaneView *view = start(m_program->dataRoot().root(), SortMode::Default);
    QVERIFY(view);
    // Row 1 and not row 0, so that the last check can tell a kept selection from one reset to the
    // top.
    view->contactList()->setCurrentSelection(1);
    view->LoadSelectedContact();
    const QList<Stored> before = storedContacts(m_program->dataRoot().root());
    QString caption;
    // File As is not typed: the value expected in the file has to be worked out by the program
    // from the name and the company.
    m_program->prompter().dialogAnswers << typeAndConfirm({{PropId::FirstName, first}, {PropId::Company, company}},
                                                          &caption);
    run(*m_program, Ids::ID_ADD);
    QCOMPARE(caption, QStringLiteral("Add Contact"));

    const QList<Stored> after = storedContacts(m_program->dataRoot().root());
    QCOMPARE(after.size(), before.size() + 1);
    // A new contact is the last one in store order.
    const Stored &added = after.last();
    QCOMPARE(added.record.text(PropId::FileAs), fileAs);
    for (const std::uint16_t property : editorTextProperties()) {
        const QString expected = property == PropId::FirstName ? first
                                 : property == PropId::Company ? company
                                 : property == PropId::FileAs  ? fileAs
                                                               : QString();
        // has() tells a property stored as empty text from one not stored at all; text() alone
        // would give an empty string in the first case and could hide the second.
        QVERIFY2(added.record.has(property), qPrintable(QString::number(property, 16)));
        QCOMPARE(added.record.text(property), expected);
    }
    // Likewise an empty note must be present: an absent one would be nullopt and fail the
    // comparison.
    QCOMPARE(added.record.blob(PropId::Note), std::optional<QByteArray>(QByteArray()));
    // A date left unset is stored as the NoDateFileTime value, not left out.
    QCOMPARE(added.record.fileTime(PropId::Birthday), std::optional<std::int64_t>(NoDateFileTime));
    QCOMPARE(added.record.fileTime(PropId::Anniversary), std::optional<std::int64_t>(NoDateFileTime));
    QCOMPARE(added.categories, QString());
    // The list shows it at once; the row position selected before stays selected.
    QCOMPARE(view->rows().size(), size_t(4));
    QCOMPARE(view->contactList()->currentSelection(), 1);
}

// A new last name moves the contact to its sorted place; the selection stays
// on the same row position; the file holds the new values.
void TestEditorCommands::editMovesTheContactAndStoresIt()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    QCOMPARE(lastNames(view), (QStringList{"Ames", "Baker", "Cole"}));
    // Nothing has been selected yet: the program starts with the first row as its current contact,
    // and that is the one Edit opens.
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Ames"));
    QString caption;
    // File As is typed along with the new last name, so this test does not depend on how it is
    // derived.
    m_program->prompter().dialogAnswers << typeAndConfirm(
        {{PropId::LastName, "Zeta"}, {PropId::FileAs, "Zeta, Ann"}, {PropId::HomeTel, "555 0199"}}, &caption);
    run(*m_program, Ids::ID_EDIT);
    QCOMPARE(caption, QStringLiteral("Edit Contact"));

    QCOMPARE(lastNames(view), (QStringList{"Baker", "Cole", "Zeta"}));
    QCOMPARE(view->contactList()->currentSelection(), 0);
    // Row 0 now belongs to Baker, and the contact shown has to follow the row.
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));
    const auto zeta = storedNamed(m_program->dataRoot().root(), "Zeta");
    QVERIFY(zeta.has_value());
    QCOMPARE(zeta->record.text(PropId::FirstName), QStringLiteral("Ann"));
    QCOMPARE(zeta->record.text(PropId::HomeTel), QStringLiteral("555 0199"));
    QCOMPARE(zeta->record.text(PropId::FileAs), QStringLiteral("Zeta, Ann"));
    QCOMPARE(zeta->categories, QStringLiteral("Business"));
    // A contact without a note gets an empty one, never another's.
    QCOMPARE(zeta->record.blob(PropId::Note), std::optional<QByteArray>(QByteArray()));
    // The old name is gone, so the edit replaced the contact and did not add a second one.
    QVERIFY(!storedNamed(m_program->dataRoot().root(), "Ames"));
}

void TestEditorCommands::editKeepsWhatTheEditorDoesNotShow()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    view->contactList()->setCurrentSelection(1);
    view->LoadSelectedContact();
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));
    // One visible field is changed so that the contact is really stored again; the checks below
    // are on values nobody touched.
    m_program->prompter().dialogAnswers << typeAndConfirm({{PropId::JobTitle, "Baker in chief"}});
    run(*m_program, Ids::ID_EDIT);

    const auto baker = storedNamed(m_program->dataRoot().root(), "Baker");
    QVERIFY(baker.has_value());
    QCOMPARE(baker->record.text(PropId::JobTitle), QStringLiteral("Baker in chief"));
    QCOMPARE(baker->record.text(PropId::ViewPreference), QStringLiteral("1111110"));
    QCOMPARE(baker->record.text(0x7E55), QStringLiteral("kept by an import"));
    // value_or turns a lost note into an empty one, so the comparison fails with a message instead
    // of reading an empty optional.
    QCOMPARE(noteTypedText(baker->record.blob(PropId::Note).value_or(QByteArray())), QStringLiteral("Bob's note"));
    QCOMPARE(baker->categories, QStringLiteral("Work"));
}

void TestEditorCommands::cancelledEditChangesNothing()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    const QList<Stored> before = storedContacts(m_program->dataRoot().root());
    m_program->prompter().dialogAnswers << cancelEditor(m_program->prompter());
    run(*m_program, Ids::ID_EDIT);
    const QList<Stored> after = storedContacts(m_program->dataRoot().root());
    QCOMPARE(after.size(), before.size());
    // Compares the encoded records position by position, so a changed property or a changed order
    // would show, not only a changed name.
    for (qsizetype i = 0; i < after.size(); ++i)
        QCOMPARE(after.at(i).record.encoded(), before.at(i).record.encoded());
    QCOMPARE(lastNames(view), (QStringList{"Ames", "Baker", "Cole"}));
}

void TestEditorCommands::deleteAsks_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("left");

    // "No" must leave list and file alone; "yes" takes out Baker, the contact in row 1.
    QTest::newRow("no") << QMessageBox::No << QStringList{"Ames", "Baker", "Cole"};
    QTest::newRow("yes") << QMessageBox::Yes << QStringList{"Ames", "Cole"};
}

void TestEditorCommands::deleteAsks()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, left);
    CTelvaneView *view = start();
    QVERIFY(view);
    view->contactList()->setCurrentSelection(1);
    view->LoadSelectedContact();
    m_program->prompter().buttonAnswers << answer;
    run(*m_program, Ids::ID_DELETE);
    QCOMPARE(m_program->prompter().asked.last().text,
             QStringLiteral("Are You Sure You want to delete this Contact? Press YES or NO!!!"));
    QCOMPARE(m_program->prompter().asked.last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(lastNames(view), left);
    QStringList stored;
    // One expected list serves both the view and the file, because the seed's store order is also
    // its name order.
    for (const Stored &contact : storedContacts(m_program->dataRoot().root()))
        stored << contact.record.text(PropId::LastName);
    QCOMPARE(stored, left);
    // Row 1 stays selected either way: it is still Baker after "no", and Cole, moved up from row
    // 2, after "yes".
    QCOMPARE(view->contactList()->currentSelection(), 1);
}

void TestEditorCommands::deletingTheOnlyFilteredContactShowsAll()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    QComboBox *box = view->categoryBox();
    const int work = box->findText(QStringLiteral("Work"));
    QVERIFY(work >= 0);
    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so it is emitted by hand.
    box->setCurrentIndex(work);
    emit box->activated(work);
    QCOMPARE(lastNames(view), QStringList{"Baker"});
    m_program->prompter().buttonAnswers << QMessageBox::Yes;
    run(*m_program, Ids::ID_DELETE);
    QCOMPARE(lastNames(view), (QStringList{"Ames", "Cole"}));
    // The filter and the box that shows it must both fall back to "ALL", or the list would not
    // match the category displayed.
    QCOMPARE(m_program->app().state().filterText, QStringLiteral("ALL"));
    QCOMPARE(box->currentText(), QStringLiteral("ALL"));
}

// A search without hits empties the list: Edit and Delete do nothing, Add works.
void TestEditorCommands::emptyListEditsNothing()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    // Plays the search dialog: text without a match, then OK.
    m_program->prompter().dialogAnswers << [](QDialog &dialog) {
        QTest::keyClicks(qobject_cast<QLineEdit *>(findControl(&dialog, Ids::IDC_SEARCH_TEXT)), "no such text");
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDOK)), Qt::LeftButton);
        return dialog.result();
    };
    run(*m_program, Ids::ID_SEARCH);
    QCOMPARE(view->contactList()->count(), 0);
    // Counted after the search, so that any question from Edit or Delete would raise it.
    const qsizetype asked = m_program->prompter().asked.size();
    run(*m_program, Ids::ID_EDIT);
    run(*m_program, Ids::ID_DELETE);
    QCOMPARE(m_program->prompter().asked.size(), asked);
    // The search answer has been used up, so the editor's answer queued next is the first in line
    // for Add.
    QVERIFY(m_program->prompter().dialogAnswers.isEmpty());

    m_program->prompter().dialogAnswers << typeAndConfirm({{PropId::LastName, "Dunn"}});
    run(*m_program, Ids::ID_ADD);
    QVERIFY(storedNamed(m_program->dataRoot().root(), "Dunn").has_value());
}

// Every text the editor shows, both dates, the note and the categories, typed
// through the widgets, come back from the file as typed.
void TestEditorCommands::everyValueRoundTrips()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    QHash<std::uint16_t, QString> texts;
    // Each text contains its own property number in hex, so two fields swapped on the way would be
    // noticed: 0x7E55, for instance, would give "t7e55 x".
    for (const std::uint16_t property : editorTextProperties())
        texts.insert(property, QStringLiteral("t%1 x").arg(property, 4, 16, QLatin1Char('0')));
    // The last name stays "Ames", since storedNamed() finds the contact by it afterwards.
    texts.insert(PropId::LastName, QStringLiteral("Ames"));
    // The pickers show the stored date and time as they are, with no zone.
    const QDateTime anniversary(QDate(1999, 9, 9), QTime(9, 30), Qt::UTC);
    const QDateTime birthday(QDate(1970, 1, 31), QTime(0, 0), Qt::UTC);

    // Captures the locals by reference; they outlive the call because the handler runs inside
    // run() below.
    m_program->prompter().dialogAnswers << [&](QDialog &dialog) {
        auto &sheet = static_cast<Porp &>(dialog);
        for (auto it = texts.begin(); it != texts.end(); ++it)
            type(sheet, it.key(), it.value());
        // Tab 5 is the page with the categories, the dates and the notes button. It is opened
        // explicitly because the typing above may have ended on any page.
        sheet.tabs()->setCurrentIndex(5);
        Page5 *misc = sheet.page5();
        auto *categories = qobject_cast<QComboBox *>(findControl(misc, Ids::IDC_CATEGORIES_COMBO));
        categories->lineEdit()->clear();
        QTest::keyClicks(categories->lineEdit(), "Golf, Zoo");
        for (auto [picker, value] : {std::pair{misc->anniversaryPicker(), anniversary},
                                     std::pair{misc->birthdayPicker(), birthday}}) {
            // Focus first, then a turn of the event loop, then the value, so that whatever the
            // picker does on being entered is over before its date is set.
            picker->setFocus();
            QApplication::processEvents();
            picker->setDateTime(value);
        }
        // Opens the notes dialog while this handler is still running. That dialog takes the next
        // queued answer, which is why the notes handler is queued second.
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(misc, Ids::IDC_EDIT_NOTES)), Qt::LeftButton);
        confirm(dialog);
        return dialog.result();
    };
    m_program->prompter().dialogAnswers << [](QDialog &dialog) {
        auto &notes = static_cast<CNotesDlg &>(dialog);
        QTest::keyClicks(notes.inkControl()->textEditor(), "written in the editor");
        confirm(dialog);
        return dialog.result();
    };
    run(*m_program, Ids::ID_EDIT);
    // Both answers were used, so the notes dialog did open.
    QVERIFY(m_program->prompter().dialogAnswers.isEmpty());

    const auto ames = storedNamed(m_program->dataRoot().root(), "Ames");
    QVERIFY(ames.has_value());
    for (auto it = texts.begin(); it != texts.end(); ++it)
        QCOMPARE(ames->record.text(it.key()), it.value());
    QCOMPARE(ames->categories, QStringLiteral("Golf, Zoo"));
    // Calendar fields are compared, not raw file times: 9 September 1999, 9:30 must come back with
    // the same hour and minute.
    QCOMPARE(fileTimeToCalendar(*ames->record.fileTime(PropId::Anniversary)),
             (CalendarDateTime{1999, 9, 9, 9, 30, 0, 0}));
    QCOMPARE(fileTimeToCalendar(*ames->record.fileTime(PropId::Birthday)), (CalendarDateTime{1970, 1, 31, 0, 0, 0, 0}));
    QCOMPARE(noteTypedText(*ames->record.blob(PropId::Note)), QStringLiteral("written in the editor"));
}

// The disk fills while the program runs: the store fails, the user is told,
// the editor opens again with everything typed, and the file keeps the old
// contact.
void TestEditorCommands::failedStoreIsToldAndKeepsTheTyping()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    Tmpfs disk(4096, m_program->dataRoot().path());
    QVERIFY(disk.isMounted());
    CTelvaneView *view = start(disk.root());
    QVERIFY(view);
    // Only now, since seeding, saving the settings and starting the program all need room on the
    // disk.
    disk.fill();

    QString reopenedWith;
    // Two answers for one command: the first types a long company and confirms, the second meets
    // the editor when it opens again after the failed store.
    m_program->prompter().dialogAnswers << typeAndConfirm({{PropId::Company, QString(2000, u'x')}})
                                        << [&reopenedWith](QDialog &dialog) {
                                               auto &sheet = static_cast<Porp &>(dialog);
                                               sheet.tabs()->setCurrentIndex(0);
                                               // Control 1011 on the first page is the company
                                               // edit.
                                               reopenedWith = qobject_cast<QLineEdit *>(
                                                                  findControl(sheet.page(0), 1011))
                                                                  ->text();
                                               // Gives up the second attempt, which ends the
                                               // command.
                                               dialog.reject();
                                               return dialog.result();
                                           };
    // Answers the message about the failed store, which comes between the two editors.
    m_program->prompter().buttonAnswers << QMessageBox::Ok;
    run(*m_program, Ids::ID_EDIT);

    const auto &asked = m_program->prompter().asked;
    QVERIFY(!asked.isEmpty());
    QVERIFY2(asked.first().text.startsWith(QStringLiteral("The contact was not stored.")),
             qPrintable(asked.first().text));
    QCOMPARE(reopenedWith, QString(2000, u'x'));
    QVERIFY(disk.unfill());
    // Ames was seeded without a company, so an empty text here means the old record is still in
    // the file.
    QCOMPARE(storedNamed(disk.root(), "Ames")->record.text(PropId::Company), QString());
}

// Every page visited, one field changed: the record keeps every other value
// byte for byte, also those the pages cannot show as stored (a birthday of
// year 1604, as other address books store one without a year; a web address
// with a CR LF), and a field longer than a line edit's usual limit is stored
// whole.
void TestEditorCommands::editStoresOnlyWhatWasChanged()
{
    // Does not use start(), which would add the three usual contacts; this test writes its single
    // contact and the settings itself, then starts the program.
    const DataRoot root = m_program->dataRoot().root();
    // Longer than the 32 767 characters a QLineEdit takes by default.
    const QString company(40000, u'x');
    const QString web = QStringLiteral("http://a.example/\r\nnext");
    seedContacts(m_program->dataRoot(), {ContactBuilder().last("Dunn").fileAs("Dunn").company(company)
                                             .text(PropId::WebPage, web).birthday({1604, 3, 2, 0, 0, 0, 0})});
    AppSettings settings;
    QVERIFY(settings.save(root.settingsFile(), ViewMode::Select));
    QVERIFY(m_program->start());
    const std::optional<Stored> before = storedNamed(root, "Dunn");
    QVERIFY(before);

    m_program->prompter().dialogAnswers << [](QDialog &dialog) {
        auto &sheet = static_cast<Porp &>(dialog);
        // From the last page to the first, so that each page is shown, and the walk ends on the
        // page that holds the company.
        for (int page = Porp::PageCount - 1; page >= 0; --page)
            sheet.tabs()->setCurrentIndex(page);
        auto *edit = qobject_cast<QLineEdit *>(controlOf(sheet, PropId::Company));
        // Without the control the editor is left unconfirmed. The cast to int gives both returns
        // the same type, as a lambda without a declared return type needs.
        if (!edit)
            return int(QDialog::Rejected);
        // Puts the cursor at the end and selects nothing, so "y" is appended. type() would clear
        // the field first and lose the long text.
        edit->end(false);
        QTest::keyClicks(edit, "y");
        confirm(dialog);
        return dialog.result();
    };
    run(*m_program, Ids::ID_EDIT);

    const std::optional<Stored> after = storedNamed(root, "Dunn");
    QVERIFY(after);
    QCOMPARE(after->record.text(PropId::Company), company + u'y');
    // Goes through the properties of the record as it was before the edit and looks each one up in
    // the new record. The company, the one field typed into, is checked above and skipped here.
    before->record.forEachProperty([&after](const ContactRecord::PropertyView &property) {
        if (property.ident != PropId::Company)
            QCOMPARE(after->record.find(property.ident)->value, property.value);
    });
    QCOMPARE(after->record.text(PropId::WebPage), web);
}

int main(int argc, char **argv)
{
    // Done before QApplication is created; the result is passed to the test object, which skips
    // the disk-full test when it is false.
    const bool canMount = enterOwnMountNamespace();
    QApplication app(argc, argv);
    // QTEST_MAIN would construct the test class without arguments, so main() is written out to
    // hand over `canMount`.
    TestEditorCommands test(canMount);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editorcommands.moc"
