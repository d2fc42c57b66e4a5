// Another program writes the contacts file while Telvane is open: the whole
// program runs on a temporary data root while a second connection deletes,
// changes or adds contacts, with a dialog open or just before a command on the
// selected contact. Whatever happened, the command acts on the contact the
// user chose (by its object id), the other program's change survives, nothing
// deleted is made again, and the list shows the file as it is within a second.

#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactChange.h"
#include "data/ContactStore.h"
#include "data/PimAccess.h"
#include "device/Device.h"
#include "editor/ui/EditorPage.h"
#include "editor/ui/Porp.h"
#include "notes/ui/CNotesDlg.h"
#include "pim/ui/CAppointmentDlg.h"
#include "res/ids.h"
#include "res/templates/EditorTemplates.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "widgets/TitleRow.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <map>

namespace {

// Baker is the selected contact, at row 1 of Adams, Baker, Carter, Dunn. Deleting Adams moves him
// to row 0 and adding Aaron moves him to row 2, so a command that trusted the row number would hit
// Carter in the first case and Adams in the second.
enum class Outside { DeleteOther, DeleteSelected, ChangeSelected, AddBefore };
// Notes, Edit and Appointment are run with the outside change made while their dialog is open. The
// other four get the change just before the command starts.
enum class Command { Notes, Set, Unset, Edit, Delete, SendIR, Appointment };

// One contact as the file holds it.
struct Stored
{
    // Kept beside the record so that a check can tell Baker himself from another contact that has
    // taken his place. It is 0 until filled from the file.
    ObjectId oid = 0;
    ContactRecord record;
};

// Every contact in the file, by last name, as a fresh connection reads it.
std::map<QString, Stored> storedContacts(const DataRoot &root)
{
    // A device and store of its own make sure that the result comes from the file and not from
    // what the running program remembers. Both are closed when the function returns.
    device::Device device(root);
    ContactStore store;
    std::map<QString, Stored> contacts;
    // A file that cannot be opened gives an empty map, which the callers notice because the names
    // they look up are missing.
    if (!store.open(device))
        return contacts;
    for (int i = 0; i < store.recordCount(); ++i) {
        // The last name is the key, so two contacts sharing one would leave a single entry; the
        // seeded names must differ. The map also sorts by that key, which the final list check
        // relies on.
        if (store.seekToPosition(i) && store.readCurrent())
            contacts[store.currentRecord().text(PropId::LastName)] = {store.currentRecord().oid(),
                                                                      store.currentRecord()};
    }
    return contacts;
}

// The other program: a connection of its own to the same file.
void changeFromOutside(const DataRoot &root, Outside outside)
{
    device::Device device(root);
    ContactStore store;
    QVERIFY(store.open(device));
    // The ids are looked up in the file by name, independently of the running program, so the
    // outside change does not depend on what the view has loaded.
    const std::map<QString, Stored> contacts = storedContacts(root);
    switch (outside) {
    case Outside::DeleteOther:
        QVERIFY(store.remove(contacts.at("Adams").oid));
        break;
    case Outside::DeleteSelected:
        QVERIFY(store.remove(contacts.at("Baker").oid));
        break;
    case Outside::ChangeSelected: {
        // The change lists the home telephone alone. Baker starts with 555-0002, so finding
        // 555-9999 at the end proves that the command did not write an old copy back over it.
        ContactChange change;
        change.texts.emplace_back(PropId::HomeTel, QStringLiteral("555-9999"));
        QVERIFY(store.rewriteById(contacts.at("Baker").oid, change));
        break;
    }
    case Outside::AddBefore:
        // "Aaron" sorts ahead of "Adams", which pushes each seeded contact down one row in a list
        // sorted by name.
        ContactBuilder().last("Aaron").first("Ab").fileAs("Aaron, Ab").homeTel("555-0000").addTo(store);
        break;
    }
}

// Whether `record` shows what `command` does to the contact it acts on.
bool showsTheCommand(Command command, const ContactRecord &record)
{
    // Three commands leave a mark in the contact record itself. For the others the answer is
    // false, and the test looks at their effects separately: a missing contact, an emptied
    // preference, a card file or an appointment.
    switch (command) {
    case Command::Notes:
        // A contact without a note counts as an empty one. Comparing the beginning is enough,
        // whatever the stored note holds after the typed word.
        return record.blob(PropId::Note).value_or(QByteArray()).startsWith("Noted");
    case Command::Set:
        // The seeded contacts have no view preference, so a non-empty one can only come from the
        // Set command.
        return !record.text(PropId::ViewPreference).isEmpty();
    case Command::Edit:
        return record.text(PropId::JobTitle) == QLatin1String("Chief");
    default:
        return false;
    }
}

} // namespace

// Qt Test passes column values through QVariant, so both enums must be known to the meta-type
// system before they can be columns.
Q_DECLARE_METATYPE(Outside)
Q_DECLARE_METATYPE(Command)

class TestSecondWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, so each combination gets a new program
    // on a new data root and finds none of the changes made by the one before.
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup() { m_program.reset(); }

    void commandActsOnTheChosenContact_data();
    void commandActsOnTheChosenContact();

private:
    std::unique_ptr<TestProgram> m_program;
};

void TestSecondWriter::commandActsOnTheChosenContact_data()
{
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<Command>("command");
    const std::pair<Outside, const char *> changes[] = {{Outside::DeleteOther, "another deleted"},
                                                        {Outside::DeleteSelected, "the selected deleted"},
                                                        {Outside::ChangeSelected, "the selected changed"},
                                                        {Outside::AddBefore, "one added before"}};
    const std::pair<Command, const char *> commands[] = {
        {Command::Notes, "Notes OK"}, {Command::Set, "Set"},         {Command::Unset, "Un Set"},
        {Command::Edit, "Edit OK"},   {Command::Delete, "Delete"},   {Command::SendIR, "Send IR"},
        {Command::Appointment, "appointment saved"}};
    // Each change is paired with each command: 4 times 7 gives 28 rows, named for example "another
    // deleted, Set".
    for (const auto &[outside, changeName] : changes) {
        for (const auto &[command, commandName] : commands)
            QTest::addRow("%s, %s", changeName, commandName) << outside << command;
    }
}

void TestSecondWriter::commandActsOnTheChosenContact()
{
    QFETCH(Outside, outside);
    QFETCH(Command, command);
    const DataRoot root = m_program->dataRoot().root();
    // The contacts go in before the program starts, so it reads them as an existing file. The
    // order is alphabetical, with Baker second.
    seedContacts(m_program->dataRoot(),
                 {ContactBuilder().last("Adams").first("Al").fileAs("Adams, Al").homeTel("555-0001"),
                  ContactBuilder().last("Baker").first("Bo").fileAs("Baker, Bo").homeTel("555-0002")
                      .businessTel("555-0202"),
                  ContactBuilder().last("Carter").first("Cy").fileAs("Carter, Cy").homeTel("555-0003"),
                  ContactBuilder().last("Dunn").first("Di").fileAs("Dunn, Di").homeTel("555-0004")});
    AppSettings settings;
    // Saved before the start so that the program comes up sorted by name. Both the selection of
    // row 1 and the expected list at the end depend on that order.
    settings.sortMode = SortMode::Name;
    QVERIFY(settings.save(root.settingsFile(), ViewMode::Select));
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    ScriptedPrompter &prompter = m_program->prompter();
    QWidget *frame = m_program->app().mainFrame();
    const auto run = [frame](int id) { findCommand(frame, id)->trigger(); };

    view->contactList()->setCurrentSelection(1);
    view->LoadSelectedContact();
    // The id is noted before anything is changed. It is the measure for all later checks, since
    // rows and positions may shift.
    const ObjectId baker = view->currentContact().oid;
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));
    // Un Set needs a preference to remove. Setting one first, and checking that it reached the
    // file, keeps the later check for an empty preference from passing without any work done.
    if (command == Command::Unset) {
        run(Ids::ID_SET);
        QVERIFY(!storedContacts(root).at("Baker").record.text(PropId::ViewPreference).isEmpty());
    }
    // Wrapped as a function so that each command can decide when the other program strikes: inside
    // an open dialog or right before the command.
    const auto meanwhile = [&] { changeFromOutside(root, outside); };

    switch (command) {
    case Command::Notes:
        // The answer is queued before the command, because the prompter runs it when the dialog
        // opens. By then the contact has been chosen, and the change lands between opening the
        // dialog and pressing OK. Returning the dialog's own result lets the program see a normal
        // close.
        prompter.dialogAnswers << [&](QDialog &dialog) {
            meanwhile();
            auto &notes = static_cast<CNotesDlg &>(dialog);
            QTest::keyClicks(notes.inkControl()->textEditor(), "Noted");
            QTest::mouseClick(notes.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
            return dialog.result();
        };
        view->OnNotes(); // the "Notes" button
        break;
    case Command::Edit:
        prompter.dialogAnswers << [&](QDialog &dialog) {
            meanwhile();
            auto &sheet = static_cast<Porp &>(dialog);
            // The field is found through the page template by its property, so the test does not
            // depend on a fixed control number.
            QLineEdit *jobTitle = nullptr;
            for (const Templates::Control &control : Templates::Page1.controls) {
                if (control.property == PropId::JobTitle)
                    jobTitle = qobject_cast<QLineEdit *>(findControl(sheet.page(0), control.id));
            }
            // Cancelling leaves the job title unwritten, and the later check for "Chief" then
            // fails for a contact that still exists.
            if (!jobTitle)
                return int(QDialog::Rejected);
            QTest::keyClicks(jobTitle, "Chief");
            QTest::mouseClick(sheet.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
            return dialog.result();
        };
        run(Ids::ID_EDIT);
        break;
    case Command::Appointment:
        // Two answers are queued because two dialogs follow one another: the first presses New,
        // and the second accepts the editor which that opens.
        prompter.dialogAnswers << [&](QDialog &dialog) {
            meanwhile();
            qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDC_PIM_NEW))->click();
            dialog.accept();
            return dialog.result();
        };
        prompter.dialogAnswers << [](QDialog &editor) {
            editor.accept();
            return editor.result();
        };
        view->OnAppointment(); // from the list's hold menu

        break;
    case Command::Set:
    case Command::Unset:
    case Command::Delete:
    case Command::SendIR:
        // The list is open and has not looked at the file since.
        meanwhile();
        // Delete asks for confirmation, so the Yes must be waiting before the command is
        // triggered.
        if (command == Command::Delete)
            prompter.buttonAnswers << QMessageBox::Yes;
        run(command == Command::Set ? Ids::ID_SET
            : command == Command::Unset ? Ids::ID_UNSET
            : command == Command::Delete ? Ids::ID_DELETE
                                         : Ids::ID_SEND_IR);
        break;
    }

    // Read afresh after the command, so the checks below judge what both writers together left in
    // the file.
    const std::map<QString, Stored> stored = storedContacts(root);
    // Baker may have been removed by either side, and the checks on his record make sense only
    // when neither did so.
    const bool bakerGone = outside == Outside::DeleteSelected || command == Command::Delete;
    // Nothing deleted is made again, and the command deleted nobody else.
    QCOMPARE(stored.count("Baker"), size_t(bakerGone ? 0 : 1));
    QCOMPARE(stored.count("Adams"), size_t(outside == Outside::DeleteOther ? 0 : 1));
    QCOMPARE(stored.count("Aaron"), size_t(outside == Outside::AddBefore ? 1 : 0));
    QVERIFY(stored.count("Carter") && stored.count("Dunn"));
    // The other program's change survives.
    if (outside == Outside::ChangeSelected && !bakerGone)
        QCOMPARE(stored.at("Baker").record.text(PropId::HomeTel), QStringLiteral("555-9999"));
    // The command acted on Baker alone, or, with Baker gone, said so.
    for (const auto &[last, contact] : stored)
        QVERIFY2(!showsTheCommand(command, contact.record) || contact.oid == baker, qPrintable(last));
    // Baker must carry the mark of Notes, Set or Edit and must be free of it after Send IR and
    // Appointment. Together with the loop above, this proves that the mark is there and that
    // nobody else has it.
    if (!bakerGone && command != Command::Unset)
        QCOMPARE(showsTheCommand(command, stored.at("Baker").record),
                 command == Command::Notes || command == Command::Set || command == Command::Edit);
    if (command == Command::Unset && !bakerGone)
        QCOMPARE(stored.at("Baker").record.text(PropId::ViewPreference), QString());
    // The card is named after the file-as text, "Baker, Bo". With Baker deleted from outside the
    // outbox must stay empty, so no card is sent from the copy in memory.
    if (command == Command::SendIR) {
        const QStringList sent = QDir(root.outboxDir()).entryList({QStringLiteral("*.vcf")}, QDir::Files);
        QCOMPARE(sent, outside == Outside::DeleteSelected ? QStringList() : QStringList{"Baker, Bo.vcf"});
    }
    if (command == Command::Appointment) {
        std::vector<AppointmentItem> appointments;
        QVERIFY(view->pim().allAppointments(appointments));
        // This holds for all four outside changes, even with Baker deleted: an appointment can be
        // saved without his record, and it still names him.
        QCOMPARE(appointments.size(), size_t(1));
        QVERIFY2(appointments.front().subject.contains(QLatin1String("Baker")),
                 qPrintable(appointments.front().subject));
    }
    // All messages are searched, since the command may have asked something else as well, such as
    // the question before deleting.
    const bool toldDeleted = std::any_of(prompter.asked.begin(), prompter.asked.end(), [](const auto &asked) {
        return asked.text.contains(QLatin1String("deleted meanwhile"));
    });
    // The appointment does not need the contact in the file, so no message about a deletion is
    // expected for it. For the other six commands the message must appear when Baker was deleted
    // from outside, and must be absent otherwise.
    const bool acts = command != Command::Appointment;
    QCOMPARE(toldDeleted, outside == Outside::DeleteSelected && acts);

    // Within a second the list shows the file as it is, and the selected row
    // is the contact shown: Baker wherever he now is, or, with him gone, the
    // same position.
    QStringList expected;
    // The map runs by last name, the same order as the list, so the names can be compared
    // directly.
    for (const auto &[last, contact] : stored)
        expected << last;
    // The list catches up by itself while events are processed, so the comparison is repeated
    // until it holds or a second has passed.
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(view), expected, 1000);
    const int row = view->contactList()->currentSelection();
    QVERIFY(row >= 0);
    // Row and shown contact must agree by id. If another program deleted Baker and nothing else
    // changed, row 1 now holds Carter, and Carter must be the contact shown.
    QCOMPARE(view->rows().at(static_cast<size_t>(row)).oid, view->currentContact().oid);
    if (!bakerGone)
        QCOMPARE(view->currentContact().oid, baker);
}

QTEST_MAIN(TestSecondWriter)
#include "tst_secondwriter.moc"
