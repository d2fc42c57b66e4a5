// The appointments and tasks dialogs through their real widgets, offscreen,
// over a real SQLite file in a temporary data root: NEW, VIEW MODIFY and
// DELETE with the prompter answering and item editors playing the user, the
// buttons following the selection, what is in the file afterwards, another
// program changing the folder meanwhile, failures told, the contact's items
// found through the subject index exactly as a read of the whole folder
// finds them, and the browser's entry points.

#include "browser/BrowserSession.h"
#include "browser/BrowserState.h"
#include "data/PimAccess.h"
#include "device/Device.h"
#include "pim/AppointmentLists.h"
#include "pim/TaskLists.h"
#include "pim/ui/CAppointmentDlg.h"
#include "pim/ui/CTaskDlg.h"
#include "pim/ui/ItemEditors.h"
#include "pim/ui/PimCommands.h"
#include "res/ids.h"
#include "res/texts.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"
#include "support/UiSupport.h"
#include "widgets/TitleRow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// The fields are first name, an empty middle name, last name, company and the contact's own
// display text. With no company the dialogs offer three subject forms: index 0 is "Smith, John",
// which is preselected, and index 1 is "John Smith". Tests that choose by index rely on this
// order.
const ContactNames JohnSmith{QStringLiteral("John"), {}, QStringLiteral("Smith"), {}, QStringLiteral("Smith, John")};

// Now and some days away from it, as wall-clock values.
OleDate daysFromNow(int days)
{
    // The days are added to local time, so the time of day stays the same when daylight saving
    // changes in between. The clock is read anew at each call, so two calls give different values;
    // a test that compares a start exactly has to keep the value it passed on.
    return OleDate::fromQDateTime(QDateTime::currentDateTime().addDays(days));
}

// A logged-on service over a fresh data root.
struct Fixture
{
    // The order of these members matters: the device is built from the root's path, and the
    // service is logged on to the device. Members are destroyed in reverse, so the temporary
    // directory goes last, after the objects that use it.
    TempDataRoot root;
    device::Device device{root.root()};
    PimAccess pim;
    ScriptedPrompter prompter;

    // A failed QVERIFY records the failure and leaves only the function it stands in, here the
    // constructor.
    Fixture() { QVERIFY(pim.logon(device)); }

    // Stores an appointment of no length and returns the id that saving wrote into the item. A
    // return of 0 means the save failed, so callers can test the result directly. The start alone
    // decides which list it belongs to: past in the upper one, coming in the lower one.
    std::int64_t addAppointment(const QString &subject, OleDate start)
    {
        AppointmentItem item;
        item.subject = subject;
        item.start = start;
        item.end = start;
        if (!pim.saveAppointment(item))
            return 0;
        return item.id;
    }
    // Returns the new id, or 0 when the save failed. Only the completion flag is set, no dates: a
    // completed task belongs in the upper list and an open one in the lower list.
    std::int64_t addTask(const QString &subject, bool complete)
    {
        TaskItem item;
        item.subject = subject;
        item.complete = complete;
        if (!pim.saveTask(item))
            return 0;
        return item.id;
    }
    // Collects the texts of message boxes, questions and information alike. An empty result
    // therefore shows that an operation ran without telling or asking the user anything. Item
    // editors answered through dialogAnswers do not appear here.
    QStringList told() const
    {
        QStringList texts;
        for (const ScriptedPrompter::Asked &asked : prompter.asked)
            texts << asked.text;
        return texts;
    }
};

// The contents of the file as a fresh program reads them.
std::vector<AppointmentItem> appointmentsInFile(const TempDataRoot &root)
{
    // A second device and service are opened over the same root, so the result comes from what was
    // really written and not from anything the dialog's own service holds in memory. A failed
    // logon or read gives an empty list, just like an empty folder.
    device::Device device(root.root());
    PimAccess pim;
    std::vector<AppointmentItem> items;
    if (!pim.logon(device) || !pim.allAppointments(items))
        return {};
    return items;
}

std::vector<TaskItem> tasksInFile(const TempDataRoot &root)
{
    // Reads through its own device and service too, with the same empty result on failure.
    device::Device device(root.root());
    PimAccess pim;
    std::vector<TaskItem> items;
    if (!pim.logon(device) || !pim.allTasks(items))
        return {};
    return items;
}

// `of` applied to every task (or appointment) in the file, in folder order.
template <class Of>
auto inFile(const TempDataRoot &root, bool tasks, Of of)
{
    // The element type is deduced from a call with an AppointmentItem even when tasks are read.
    // `of` must therefore accept both item types and give the same type for both, which a generic
    // lambda returning `item.id` or `item.subject` does.
    QList<decltype(of(AppointmentItem()))> values;
    if (tasks) {
        for (const TaskItem &item : tasksInFile(root))
            values << of(item);
    } else {
        for (const AppointmentItem &item : appointmentsInFile(root))
            values << of(item);
    }
    return values;
}

// The order of the rows is kept, so comparing the result with a list of ids checks the order shown
// as well as the contents.
QList<std::int64_t> idsOf(const QList<ItemRow> &rows)
{
    QList<std::int64_t> ids;
    for (const ItemRow &row : rows)
        ids.append(row.id);
    return ids;
}

QPushButton *button(QWidget *dialog, int id) { return controlAs<QPushButton>(dialog, id); }

// ClearAndSelect makes the row both current and the only one selected in its list. The other list
// of the dialog is left alone, since the two have separate selections.
void selectRow(QListWidget *list, int row) { list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }

} // namespace

// Lets ContactNames travel through the QVariant behind addColumn and QFETCH. The macro specializes
// a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ContactNames)

class PimDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before all the others, so the time zone is set before a test
    // makes a date. A slot ending in _data supplies the rows for the test of the same name, which
    // then runs once per row with a new fixture.
    void initTestCase();
    void appointmentNew_storesChosenSubject_inTheRightList_data();
    void appointmentNew_storesChosenSubject_inTheRightList();
    void taskNew_storesChosenSubject_asOpenTask();
    void new_cancelledInTheEditor_storesNothing_data();
    void new_cancelledInTheEditor_storesNothing();
    void viewModify_movesAppointmentBetweenLists();
    void viewModify_movesTaskBetweenLists();
    void viewModify_editorFollowsTheDateStyle_data();
    void viewModify_editorFollowsTheDateStyle();
    void delete_asksAndDeletesOnlyOnYes_data();
    void delete_asksAndDeletesOnlyOnYes();
    void delete_takesTheRowsItem_afterAnotherProgramChangedTheFolder();
    void lists_holdWhatTheWholeFolderGives_data();
    void lists_holdWhatTheWholeFolderGives();
    void buttons_followTheSelection();
    void failedStore_isTold();
    void noFolder_toldAndNothingOffered();
    void layout_fitsAndEveryCaptionReadable_data();
    void layout_fitsAndEveryCaptionReadable();
    void commands_openForTheCurrentContactOnly();
};

void PimDialogsTest::initTestCase()
{
    // A zone with daylight saving: wall-clock times must come through it unshifted.
    qputenv("TZ", "Europe/Berlin");
    // The C library may already have loaded a zone at start-up; this makes it read the changed TZ
    // variable.
    tzset();
}

void PimDialogsTest::appointmentNew_storesChosenSubject_inTheRightList_data()
{
    QTest::addColumn<int>("editedDays"); // the start the user picks, in days from now
    QTest::addColumn<bool>("past");

    // A whole day on either side of now leaves ample room: the time that passes between picking
    // the start and sorting the lists cannot put the appointment in the other list.
    QTest::newRow("start picked tomorrow: coming") << 1 << false;
    QTest::newRow("start picked yesterday: past") << -1 << true;
}

void PimDialogsTest::appointmentNew_storesChosenSubject_inTheRightList()
{
    QFETCH(int, editedDays);
    QFETCH(bool, past);

    Fixture f;
    // Held in one variable because the stored start is compared with it exactly further down.
    const OleDate picked = daysFromNow(editedDays);
    QString subjectInEditor;
    // The first callback edits appointments and the second edits tasks; the kind a test does not
    // use is left empty. The callback stands in for the user: it notes the subject NEW filled in,
    // changes the item in place and returns true for OK.
    f.pim.setItemEditors({[&](AppointmentItem &item, const QString &) {
                              subjectInEditor = item.subject;
                              item.start = picked;
                              item.location = QStringLiteral("Office");
                              return true;
                          },
                          {}});
    CAppointmentDlg dialog(f.pim, f.prompter);
    dialog.names = JohnSmith;
    dialog.dateStyle = QStringLiteral("EURO");
    dialog.show();
    QCOMPARE(dialog.subjectCombo()->currentIndex(), 0);
    // Index 0 is preselected, so choosing another entry shows that NEW takes the current choice
    // and not the initial one.
    dialog.subjectCombo()->setCurrentIndex(1); // "John Smith"
    // click() returns only after the editor has answered, the item is stored and the lists are
    // filled again, so the checks can follow without waiting for events.
    button(&dialog, Ids::IDC_PIM_NEW)->click();

    QCOMPARE(subjectInEditor, QStringLiteral("John Smith"));
    const std::vector<AppointmentItem> stored = appointmentsInFile(f.root);
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(stored.front().subject, QStringLiteral("John Smith"));
    QCOMPARE(stored.front().location, QStringLiteral("Office"));
    QCOMPARE(stored.front().start, picked);
    const QList<ItemRow> &shown = past ? dialog.upperRows() : dialog.lowerRows();
    QCOMPARE(idsOf(shown), (QList<std::int64_t>{stored.front().id}));
    // The other list has to be empty, which rules out an appointment listed on both sides of now.
    QCOMPARE((past ? dialog.lowerRows() : dialog.upperRows()).size(), 0);
    QListWidget *list = past ? dialog.upperList() : dialog.lowerList();
    QCOMPARE(list->item(0)->text(), shown.first().text);
    // A location is added in brackets with a blank after it, and that blank is part of the text.
    // An appointment without a location ends with its subject, as "03/29/2099 02:30 Smith, John:
    // review" does in a later test.
    QVERIFY(list->item(0)->text().endsWith(QStringLiteral("John Smith (Office) ")));
    QVERIFY(f.told().isEmpty());
}

void PimDialogsTest::taskNew_storesChosenSubject_asOpenTask()
{
    Fixture f;
    // The editor is confirmed without a change: the task is stored as NEW made it.
    f.pim.setItemEditors({{}, [](TaskItem &, const QString &) { return true; }});
    CTaskDlg dialog(f.pim, f.prompter);
    // The company brings the number of subject forms to six. The last field is "Acme" this time,
    // so the company alone is preselected instead of the name.
    dialog.names = {QStringLiteral("John"), {}, QStringLiteral("Smith"), QStringLiteral("Acme"), QStringLiteral("Acme")};
    dialog.show();
    QCOMPARE(dialog.subjectCombo()->currentText(), QStringLiteral("Acme")); // preselected form 6
    // Any entry other than the preselected one would do; it proves that the stored subject comes
    // from the choice made in the combo box.
    dialog.subjectCombo()->setCurrentIndex(3);                           // "Smith, John (Acme)"
    button(&dialog, Ids::IDC_PIM_NEW)->click();

    const std::vector<TaskItem> stored = tasksInFile(f.root);
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(stored.front().subject, QStringLiteral("Smith, John (Acme)"));
    QVERIFY(!stored.front().complete);
    QCOMPARE(idsOf(dialog.lowerRows()), (QList<std::int64_t>{stored.front().id}));
    QVERIFY(dialog.upperRows().isEmpty());
}

void PimDialogsTest::new_cancelledInTheEditor_storesNothing_data()
{
    QTest::addColumn<bool>("tasks");
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("appointment, Escape") << false << false;
    QTest::newRow("appointment, OK untouched") << false << true;
    QTest::newRow("task, Escape") << true << false;
    QTest::newRow("task, OK untouched") << true << true;
}

// NEW opens the real item editor over the new item: cancelled there, nothing
// is stored and the lists stay as they were; confirmed, even untouched, the
// item is stored with the subject chosen.
void PimDialogsTest::new_cancelledInTheEditor_storesNothing()
{
    QFETCH(bool, tasks);
    QFETCH(bool, confirmed);

    Fixture f;
    std::unique_ptr<ContactItemsDlg> dialog;
    if (tasks) {
        // One item is there beforehand, so that unchanged lists can be told from empty ones. An
        // open task and an appointment for tomorrow both belong in the lower list, which lets the
        // checks below serve both dialogs.
        f.addTask(QStringLiteral("Smith, John: earlier"), false);
        dialog = std::make_unique<CTaskDlg>(f.pim, f.prompter);
    } else {
        f.addAppointment(QStringLiteral("Smith, John: earlier"), daysFromNow(1));
        dialog = std::make_unique<CAppointmentDlg>(f.pim, f.prompter);
    }
    // The real editors take the dialog's pointer, so they can be installed only once the dialog
    // exists, and they must be in place before NEW is clicked.
    f.pim.setItemEditors(makeItemEditors(f.prompter, dialog.get()));
    dialog->names = JohnSmith;
    dialog->show();
    const QList<ItemRow> before = dialog->lowerRows();
    QCOMPARE(before.size(), 1);

    // The prompter runs this function when the item editor opens. It presses the editor's own OK
    // button or the Escape key and returns the result the editor then holds, so the editor's
    // handling of both is tested and not just a fixed answer.
    f.prompter.dialogAnswers << [confirmed](QDialog &editor) {
        if (confirmed)
            QTest::mouseClick(editor.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        else
            QTest::keyClick(&editor, Qt::Key_Escape);
        return editor.result();
    };
    button(dialog.get(), Ids::IDC_PIM_NEW)->click();
    // The answer was used up, so the editor did open. Without this check the Escape rows would
    // also pass if NEW did nothing at all.
    QVERIFY(f.prompter.dialogAnswers.isEmpty());

    QStringList expected{QStringLiteral("Smith, John: earlier")};
    if (confirmed)
        expected << QStringLiteral("Smith, John");
    // The new item comes last in folder order, and its subject is the preselected form because the
    // combo box was not touched.
    QCOMPARE(inFile(f.root, tasks, [](const auto &item) { return item.subject; }), expected);
    // An untouched new item belongs in the lower list for both kinds: a new task is open, and a
    // new appointment counts as coming.
    QCOMPARE(dialog->lowerRows().size(), confirmed ? 2 : 1);
    // Whole rows are compared here, so a change in the text or order would be noticed as well as a
    // change in the number.
    if (!confirmed)
        QCOMPARE(dialog->lowerRows(), before);
    QVERIFY(dialog->upperRows().isEmpty());
    QVERIFY(f.told().isEmpty());
}

void PimDialogsTest::viewModify_movesAppointmentBetweenLists()
{
    Fixture f;
    // This appointment is never edited. It must stay in the upper list and in the file, which
    // shows that only the selected one is changed.
    const std::int64_t other = f.addAppointment(QStringLiteral("Smith, John: earlier"), daysFromNow(-3));
    const std::int64_t moved = f.addAppointment(QStringLiteral("Smith, John: review"), daysFromNow(-2));
    // In the spring-forward gap of the test's zone: kept as picked.
    const OleDate gap = OleDate::fromCalendar({2099, 3, 29, 2, 30, 0, 0});
    f.pim.setItemEditors({[&](AppointmentItem &item, const QString &) {
                              item.start = gap;
                              return true;
                          },
                          {}});
    CAppointmentDlg dialog(f.pim, f.prompter);
    dialog.names = JohnSmith;
    dialog.dateStyle = QStringLiteral("USA");
    dialog.show();
    // The earlier start comes first, so row 1, selected next, is the appointment to be moved.
    QCOMPARE(idsOf(dialog.upperRows()), (QList<std::int64_t>{other, moved}));

    selectRow(dialog.upperList(), 1);
    button(&dialog, Ids::IDC_PIM_UPPER_VIEW)->click();
    QCOMPARE(idsOf(dialog.upperRows()), (QList<std::int64_t>{other}));
    QCOMPARE(idsOf(dialog.lowerRows()), (QList<std::int64_t>{moved}));
    // The row has the month first and the time still reads 02:30, so neither storing it nor
    // building the row has moved it out of the gap.
    QCOMPARE(dialog.lowerList()->item(0)->text(), QStringLiteral("03/29/2099 02:30 Smith, John: review"));
    const std::vector<AppointmentItem> stored = appointmentsInFile(f.root);
    QCOMPARE(stored.size(), size_t(2));
    // Modifying keeps the item's id and its place in the folder, so the appointment added second
    // is still the last one read.
    QCOMPARE(stored.back().start, gap);
}

void PimDialogsTest::viewModify_movesTaskBetweenLists()
{
    Fixture f;
    const std::int64_t id = f.addTask(QStringLiteral("Smith, John: report"), false);
    const OleDate done = OleDate::fromCalendar({2004, 4, 12, 0, 0, 0, 0});
    f.pim.setItemEditors({{}, [&](TaskItem &item, const QString &) {
                              // The flag is flipped, so the same callback completes the task on
                              // the first visit and reopens it on the second. The second time it
                              // hands back an open task together with a completion date, and the
                              // row must still return to the lower list.
                              item.complete = !item.complete;
                              item.dateCompleted = done;
                              return true;
                          }});
    CTaskDlg dialog(f.pim, f.prompter);
    dialog.names = JohnSmith;
    dialog.dateStyle = QStringLiteral("EURO");
    dialog.show();
    QCOMPARE(idsOf(dialog.lowerRows()), (QList<std::int64_t>{id}));

    selectRow(dialog.lowerList(), 0);
    button(&dialog, Ids::IDC_PIM_LOWER_VIEW)->click();
    QCOMPARE(idsOf(dialog.upperRows()), (QList<std::int64_t>{id}));
    QVERIFY(dialog.lowerRows().isEmpty());
    // The upper list of tasks shows the day of completion, with the day first in the EURO style.
    QVERIFY(dialog.upperList()->item(0)->text().startsWith(QStringLiteral("12.04.2004 ")));
    QVERIFY(tasksInFile(f.root).front().complete);

    // Marked not complete again: back to the lower list.
    selectRow(dialog.upperList(), 0);
    // The first change filled the lists again and left nothing selected, so the row had to be
    // selected anew before this button could work.
    button(&dialog, Ids::IDC_PIM_UPPER_VIEW)->click();
    QCOMPARE(idsOf(dialog.lowerRows()), (QList<std::int64_t>{id}));
    QVERIFY(!tasksInFile(f.root).front().complete);
}

void PimDialogsTest::viewModify_editorFollowsTheDateStyle_data()
{
    QTest::addColumn<bool>("tasks");
    QTest::addColumn<QString>("dateStyle");
    QTest::addColumn<QString>("shown"); // the editor's start, 5 March 2099

    // Day and month are both 12 or less, so swapping them gives another valid date. Only the text
    // can show it: 03/05 is 5 March in the USA style and 05.03 is the same day in the EURO style.
    QTest::newRow("appointment, USA") << false << "USA" << "03/05/2099 14:07";
    QTest::newRow("appointment, EURO") << false << "EURO" << "05.03.2099 14:07";
    QTest::newRow("task, USA") << true << "USA" << "03/05/2099";
    QTest::newRow("task, EURO") << true << "EURO" << "05.03.2099";
}

// The item editor that VIEW MODIFY opens shows its dates in the dialog's date
// style, as the lists do, and a day typed into the day it shows is stored as
// that day.
void PimDialogsTest::viewModify_editorFollowsTheDateStyle()
{
    QFETCH(bool, tasks);
    QFETCH(QString, dateStyle);
    QFETCH(QString, shown);

    Fixture f;
    std::unique_ptr<ContactItemsDlg> dialog;
    if (tasks) {
        TaskItem item;
        item.subject = QStringLiteral("Smith, John: report");
        // A task's dates have no time of day, so midnight is used here and expected again after
        // the edit.
        item.startDate = OleDate::fromCalendar({2099, 3, 5, 0, 0, 0, 0});
        QVERIFY(f.pim.saveTask(item));
        dialog = std::make_unique<CTaskDlg>(f.pim, f.prompter);
    } else {
        QVERIFY(f.addAppointment(QStringLiteral("Smith, John: review"), OleDate::fromCalendar({2099, 3, 5, 14, 7, 0, 0})));
        dialog = std::make_unique<CAppointmentDlg>(f.pim, f.prompter);
    }
    f.pim.setItemEditors(makeItemEditors(f.prompter, dialog.get()));
    dialog->names = JohnSmith;
    dialog->dateStyle = dateStyle;
    dialog->show();
    selectRow(dialog->lowerList(), 0);

    // The text is only noted inside the callback and compared after the click. A failing QCOMPARE
    // returns without a value, which a function that has to return the dialog's result cannot do.
    QString seen;
    // Reads the date as first shown and then types over the day. The day section is selected by
    // name because it comes second in the USA style and first in the EURO style. As 17 cannot be a
    // month, typing into the wrong section could not give the expected date.
    f.prompter.dialogAnswers << [&seen](QDialog &editor) {
        auto *picker = controlAs<QDateTimeEdit>(&editor, Ids::IDC_ITEM_START);
        seen = picker->text();
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(picker, QStringLiteral("17"));
        QTest::mouseClick(editor.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        return editor.result();
    };
    button(dialog.get(), Ids::IDC_PIM_LOWER_VIEW)->click();

    QCOMPARE(seen, shown);
    const OleDate stored = tasks ? tasksInFile(f.root).front().startDate : appointmentsInFile(f.root).front().start;
    // Only the day may change: 5 March 14:07 becomes 17 March 14:07 for the appointment, and a
    // task stays at midnight.
    QCOMPARE(stored, OleDate::fromCalendar({2099, 3, 17, tasks ? 0 : 14, tasks ? 0 : 7, 0, 0}));
}

void PimDialogsTest::delete_asksAndDeletesOnlyOnYes_data()
{
    QTest::addColumn<bool>("tasks");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");

    // The buttons are kept as int in the table and turned back into StandardButton in the test.
    // NoButton is the answer of a box closed without a choice, which has to count as No.
    QTest::newRow("appointment, No") << false << int(QMessageBox::No) << false;
    QTest::newRow("appointment, Yes") << false << int(QMessageBox::Yes) << true;
    QTest::newRow("appointment, box closed") << false << int(QMessageBox::NoButton) << false;
    QTest::newRow("task, No") << true << int(QMessageBox::No) << false;
    QTest::newRow("task, Yes") << true << int(QMessageBox::Yes) << true;
}

void PimDialogsTest::delete_asksAndDeletesOnlyOnYes()
{
    QFETCH(bool, tasks);
    QFETCH(int, answer);
    QFETCH(bool, deleted);

    Fixture f;
    std::unique_ptr<ContactItemsDlg> dialog;
    std::int64_t kept = 0;
    std::int64_t target = 0;
    // Completed tasks and past appointments both fill the upper list, so one set of buttons serves
    // both kinds. The target is the second row; if the first row were deleted by mistake, the
    // wrong id would be left.
    if (tasks) {
        kept = f.addTask(QStringLiteral("Smith, John: one"), true);
        target = f.addTask(QStringLiteral("Smith, John: two"), true);
        dialog = std::make_unique<CTaskDlg>(f.pim, f.prompter);
    } else {
        kept = f.addAppointment(QStringLiteral("Smith, John: one"), daysFromNow(-2));
        target = f.addAppointment(QStringLiteral("Smith, John: two"), daysFromNow(-1));
        dialog = std::make_unique<CAppointmentDlg>(f.pim, f.prompter);
    }
    dialog->names = JohnSmith;
    dialog->show();
    selectRow(dialog->upperList(), 1);
    // The answer has to be queued before the click, because the question is asked and answered
    // before click() returns.
    f.prompter.buttonAnswers << QMessageBox::StandardButton(answer);
    button(dialog.get(), Ids::IDC_PIM_UPPER_DELETE)->click();

    // There is exactly one box in all cases: after Yes the deletion succeeds without a further
    // message.
    QCOMPARE(f.prompter.asked.size(), 1);
    const ScriptedPrompter::Asked &asked = f.prompter.asked.first();
    QCOMPARE(asked.kind, ScriptedPrompter::Kind::Question);
    QCOMPARE(asked.text, tasks ? Texts::DeleteTaskQuestion : Texts::DeleteAppointmentQuestion);
    QCOMPARE(asked.caption, Texts::AppTitle);
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);

    const QList<std::int64_t> expected = deleted ? QList<std::int64_t>{kept} : QList<std::int64_t>{kept, target};
    QCOMPARE(idsOf(dialog->upperRows()), expected);
    // The list alone could be right while the file is not, so the same ids are expected in both.
    QCOMPARE(inFile(f.root, tasks, [](const auto &item) { return item.id; }), expected);
}

void PimDialogsTest::delete_takesTheRowsItem_afterAnotherProgramChangedTheFolder()
{
    Fixture f;
    const std::int64_t first = f.addAppointment(QStringLiteral("Smith, John: first"), daysFromNow(2));
    const std::int64_t second = f.addAppointment(QStringLiteral("Smith, John: second"), daysFromNow(3));
    const std::int64_t third = f.addAppointment(QStringLiteral("Smith, John: third"), daysFromNow(4));
    CAppointmentDlg dialog(f.pim, f.prompter);
    dialog.names = JohnSmith;
    dialog.show();
    QCOMPARE(idsOf(dialog.lowerRows()), (QList<std::int64_t>{first, second, third}));

    // Another program deletes the first appointment and adds one: the
    // positions of the folder move under the rows.
    std::int64_t added = 0;
    {
        // This device and service are closed at the end of the block, so the other program is done
        // before the dialog acts. The dialog is not refreshed and still shows the old three rows.
        device::Device otherDevice(f.root.root());
        PimAccess other;
        QVERIFY(other.logon(otherDevice));
        QVERIFY(other.removeAppointmentById(first));
        AppointmentItem item;
        item.subject = QStringLiteral("Smith, John: added elsewhere");
        item.start = daysFromNow(5);
        QVERIFY(other.saveAppointment(item));
        added = item.id;
    }

    // The dialog still lists first, second, third, while the folder now holds second, third,
    // added. Row 1 means "second" by its id; taken as a position in the folder it would mean
    // "third", and the wrong appointment would go.
    selectRow(dialog.lowerList(), 1); // "second"
    f.prompter.buttonAnswers << QMessageBox::Yes;
    button(&dialog, Ids::IDC_PIM_LOWER_DELETE)->click();
    QList<std::int64_t> inFile;
    for (const AppointmentItem &item : appointmentsInFile(f.root))
        inFile << item.id;
    QCOMPARE(inFile, (QList<std::int64_t>{third, added}));
    // Deleting also reads the folder again, so the appointment added elsewhere appears and the one
    // deleted there is gone.
    QCOMPARE(idsOf(dialog.lowerRows()), (QList<std::int64_t>{third, added}));

    // A row whose item went meanwhile: told, nothing else deleted.
    selectRow(dialog.lowerList(), 0);
    {
        // The row is selected before its appointment is removed, so the dialog goes on holding an
        // id that is no longer in the file.
        device::Device otherDevice(f.root.root());
        PimAccess other;
        QVERIFY(other.logon(otherDevice));
        QVERIFY(other.removeAppointmentById(third));
    }
    // The question still comes first, because the dialog finds out that the item is missing only
    // when it tries to delete it. The information checked below is therefore the last box.
    f.prompter.buttonAnswers << QMessageBox::Yes;
    button(&dialog, Ids::IDC_PIM_LOWER_DELETE)->click();
    QCOMPARE(f.prompter.asked.last().kind, ScriptedPrompter::Kind::Information);
    QVERIFY(f.prompter.asked.last().text.contains(QStringLiteral("deleted meanwhile")));
    // The lists are refreshed after a failed deletion too, so the stale row disappears.
    QCOMPARE(idsOf(dialog.lowerRows()), (QList<std::int64_t>{added}));
    QCOMPARE(appointmentsInFile(f.root).size(), size_t(1));
}

// The rows rest on one rule: a subject is listed when it begins, byte for byte and in the same
// case, with one of the contact's subject forms. What follows the form does not matter, so
// subjects of other contacts can be listed too. `listed` is written out by hand as a check that
// does not depend on the matching code.
void PimDialogsTest::lists_holdWhatTheWholeFolderGives_data()
{
    QTest::addColumn<ContactNames>("names");
    QTest::addColumn<QStringList>("subjects");
    QTest::addColumn<QStringList>("listed"); // the subjects the dialogs list, in folder order
    QTest::addColumn<bool>("asBlobs");       // written by another program as blobs, not text

    const ContactNames acme{"John", {}, "Smith", "Acme", "Acme"};
    const ContactNames jo{"Jo", {}, "Smith", {}, "Smith, Jo"};
    // Only "Smith, John" and "John Smith" are forms here, and a single letter in another case
    // rules a subject out.
    QTest::newRow("case counts") << JohnSmith
                                 << QStringList{"Smith, John: lunch", "smith, john: lunch", "SMITH, JOHN", "John smith",
                                                "John Smith"}
                                 << QStringList{"Smith, John: lunch", "John Smith"} << false;
    // Form 1 ("Smith, John " without its middle name) loses its trailing blank.
    QTest::newRow("blanks count, a form's trailing ones excepted")
        << JohnSmith
        << QStringList{"Smith, John", "Smith, John ", " Smith, John", "Smith,John", "Smith,  John", "John  Smith",
                       "John Smith\t", ""}
        << QStringList{"Smith, John", "Smith, John ", "John Smith\t"} << false;
    // "Acme Corp: invoice" is listed because the company alone is a form and the subject begins
    // with it. "The Acme" has the name in a later place, and "Smith (Acme)" lacks the first name,
    // so neither begins with a form.
    QTest::newRow("with a company") << acme
                                    << QStringList{"Acme", "Acme (Smith, John)", "Smith, John (Acme)", "Acme Corp: invoice",
                                                   "acme", "The Acme", "Smith (Acme)"}
                                    << QStringList{"Acme", "Acme (Smith, John)", "Smith, John (Acme)", "Acme Corp: invoice"}
                                    << false;
    QTest::newRow("a company alone") << ContactNames{{}, {}, {}, "Acme", {}} << QStringList{"Acme", "Acme (x)", "ACME", "Acm"}
                                     << QStringList{"Acme", "Acme (x)"} << false;
    // "Smiti" tests the upper end of the index range. Subjects beginning with "Smith" lie from
    // "Smith" up to, but not including, "Smiti", where the last letter is one higher. "Smit" lies
    // just below the lower end, and "Smithson, John" inside.
    QTest::newRow("a last name alone") << ContactNames{{}, {}, "Smith", {}, {}}
                                       << QStringList{"Smith", "Smithson, John", "Smit", "smith", "Smiti"}
                                       << QStringList{"Smith", "Smithson, John"} << false;
    // "Smith, Jo" is also the beginning of "Smith, John: call" and "Smith, Joanna", so both are
    // listed. "Smith, Jp" is the excluded upper end of that range, and "Smith, J" is too short to
    // contain the form.
    QTest::newRow("another contact's name begins with this one's")
        << jo << QStringList{"Smith, Jo: call", "Smith, John: call", "Smith, Joanna", "Smith, J", "Jo Smith", "John Smith",
                             "Jo Smithers", "Smith, Jp"}
        << QStringList{"Smith, Jo: call", "Smith, John: call", "Smith, Joanna", "Jo Smith", "Jo Smithers"} << false;
    // The longer name works the other way round: "Smith, Jo" does not contain all of "Smith, John"
    // and is left out. "Smith, Joho" is the first text past the range, n being followed by o.
    QTest::newRow("this one's name begins with another contact's")
        << JohnSmith << QStringList{"Smith, Jo", "Smith, Johnny", "Jo Smith", "John Smithers", "Smith, Joho"}
        << QStringList{"Smith, Johnny", "John Smithers"} << false;
    // The ranges end where the last letter's last byte would be one higher.
    QTest::newRow("letters beyond ASCII")
        << ContactNames{QStringLiteral("José"), {}, QStringLiteral("Gonçalves"), {}, QStringLiteral("Gonçalves, José")}
        << QStringList{QStringLiteral("Gonçalves, José: visit"), QStringLiteral("Gonçalves, Josê"), QStringLiteral("Gonçalves, Jose"), QStringLiteral("José Gonçalves"),
                       QStringLiteral("José Gonçalvet"), QStringLiteral("Gonçalves, Josép")}
        << QStringList{QStringLiteral("Gonçalves, José: visit"), QStringLiteral("José Gonçalves"), QStringLiteral("Gonçalves, Josép")} << false;
    // The range must be formed on UTF-8 bytes. U+2000B ends in the byte 8B and U+2000C in 8C, just
    // as é and ê end in A9 and AA. U+2000C is thus the excluded upper end and U+2000A lies below
    // the lower one. In a QString such a letter takes two code units, so raising the last one is a
    // different operation.
    QTest::newRow("letters beyond the basic plane")
        << ContactNames{QStringLiteral("\U0002000B"), {}, QStringLiteral("Li"), {}, {}}
        << QStringList{QStringLiteral("Li, \U0002000B: call"), QStringLiteral("Li, \U0002000C"), QStringLiteral("\U0002000B Li"), QStringLiteral("\U0002000B Lj"),
                       QStringLiteral("Li, \U0002000A")}
        << QStringList{QStringLiteral("Li, \U0002000B: call"), QStringLiteral("\U0002000B Li")} << false;
    // Without names there must be no form at all. An empty form would be the beginning of any
    // subject and would list the whole folder.
    QTest::newRow("no names: nothing") << ContactNames{} << QStringList{"", "Smith", " "} << QStringList{} << false;
    // SQLite sorts blobs after all text and never treats a blob as equal to a text, so a range
    // between two texts in the index misses them. The dialogs must find these subjects all the
    // same.
    QTest::newRow("subjects stored as blobs") << acme
                                              << QStringList{"Smith, John: lunch", "smith, john", "Acme", "Acm", ""}
                                              << QStringList{"Smith, John: lunch", "Acme"} << true;
}

// Both dialogs list what the whole folder, read and matched against the
// subject forms, gives (how they found them before the subject index), and
// the subjects the table names.
void PimDialogsTest::lists_holdWhatTheWholeFolderGives()
{
    QFETCH(ContactNames, names);
    QFETCH(QStringList, subjects);
    QFETCH(QStringList, listed);
    QFETCH(bool, asBlobs);

    Fixture f;
    // Some past, some coming; some done, some open.
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        // Items at odd positions are past or completed and those at even positions coming or open,
        // so a table with several matches usually fills both lists.
        const bool early = i % 2 == 1;
        if (asBlobs) {
            // Builds an SQL blob literal from the UTF-8 bytes: "Acme" becomes X'41636d65' and an
            // empty subject X''. Hex digits also need no quoting inside the statement.
            const QByteArray blob = "X'" + subjects.at(i).toUtf8().toHex() + "'";
            // Writes straight to the database file, past PimAccess, which stores subjects as text.
            // exec gives back an error text, so an empty string means success.
            const sqltest::Connection plain(f.root.root().databaseFile());
            QCOMPARE(plain.exec(("INSERT INTO appointments(subject, start, finish) VALUES (" + blob + ", "
                                 + QByteArray::number(daysFromNow(early ? -3 : 3).days()) + ", 0)").constData()),
                     QString());
            QCOMPARE(plain.exec(("INSERT INTO tasks(subject, start_date, due_date, date_completed, complete) VALUES ("
                                 + blob + ", 0, 0, 0, " + (early ? "1" : "0") + ")").constData()),
                     QString());
        } else {
            QVERIFY(f.addAppointment(subjects.at(i), daysFromNow(early ? -3 : 3)) != 0);
            QVERIFY(f.addTask(subjects.at(i), early) != 0);
        }
    }
    std::vector<AppointmentItem> appointments;
    std::vector<TaskItem> tasks;
    QVERIFY(f.pim.allAppointments(appointments));
    QVERIFY(f.pim.allTasks(tasks));
    // Makes sure that every subject was stored and read, the empty one included; otherwise two
    // incomplete results could agree with each other.
    QCOMPARE(appointments.size(), size_t(subjects.size()));
    QCOMPARE(tasks.size(), size_t(subjects.size()));
    const QString style = QStringLiteral("EURO");
    // The dialogs read the clock themselves a little later. The small difference is harmless
    // because the appointments lie three days before or after now.
    const CalendarDateTime now = CalendarDateTime::fromQDateTime(QDateTime::currentDateTime());
    // The expected rows come from all items, with the same forms and date style as the dialogs
    // get. ItemRow is compared whole, so ids, texts and order have to agree.
    const AppointmentLists byFolder = buildAppointmentLists(appointments, subjectForms(names), style, now);
    const TaskLists tasksByFolder = buildTaskLists(tasks, subjectForms(names), style);

    // Names and date style have to be set before show(), since the lists read right after it must
    // already reflect them.
    const auto open = [&](ContactItemsDlg &dialog) {
        dialog.names = names;
        dialog.dateStyle = style;
        dialog.show();
    };
    CAppointmentDlg appointmentsDialog(f.pim, f.prompter);
    open(appointmentsDialog);
    QCOMPARE(appointmentsDialog.upperRows(), byFolder.past);
    QCOMPARE(appointmentsDialog.lowerRows(), byFolder.coming);
    CTaskDlg tasksDialog(f.pim, f.prompter);
    open(tasksDialog);
    QCOMPARE(tasksDialog.upperRows(), tasksByFolder.completed);
    QCOMPARE(tasksDialog.lowerRows(), tasksByFolder.open);
    QVERIFY(f.told().isEmpty());

    // The subjects found, in folder order, whichever list holds them.
    const auto subjectsOf = [](const auto &items, const QList<ItemRow> &first, const QList<ItemRow> &second) {
        // The dialogs split the items over two lists, so the ids of both are gathered first and
        // the items are then walked in folder order. That makes the result comparable with
        // `listed` whatever the order inside the lists.
        QSet<std::int64_t> shown;
        for (const ItemRow &row : first + second)
            shown.insert(row.id);
        QStringList found;
        for (const auto &item : items) {
            if (shown.contains(item.id))
                found << item.subject;
        }
        return found;
    };
    // The comparison with the whole folder would not notice a mistake in the subject forms, which
    // both sides share. The subjects written out in the table do.
    QCOMPARE(subjectsOf(appointments, appointmentsDialog.upperRows(), appointmentsDialog.lowerRows()), listed);
    QCOMPARE(subjectsOf(tasks, tasksDialog.upperRows(), tasksDialog.lowerRows()), listed);
}

void PimDialogsTest::buttons_followTheSelection()
{
    Fixture f;
    f.addAppointment(QStringLiteral("Smith, John: past"), daysFromNow(-1));
    f.addAppointment(QStringLiteral("Smith, John: coming"), daysFromNow(1));
    CAppointmentDlg dialog(f.pim, f.prompter);
    dialog.names = JohnSmith;
    dialog.show();
    // The states come in a fixed order: view and delete of the upper list, then view and delete of
    // the lower list.
    auto enabled = [&] {
        QList<bool> states;
        for (int id : {Ids::IDC_PIM_UPPER_VIEW, Ids::IDC_PIM_UPPER_DELETE, Ids::IDC_PIM_LOWER_VIEW,
                       Ids::IDC_PIM_LOWER_DELETE})
            states << button(&dialog, id)->isEnabled();
        return states;
    };
    // Opening the dialog selects nothing although both lists have a row. NEW needs no selection
    // and is enabled from the start.
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false}));
    QVERIFY(button(&dialog, Ids::IDC_PIM_NEW)->isEnabled());

    selectRow(dialog.upperList(), 0);
    QCOMPARE(enabled(), (QList<bool>{true, true, false, false}));
    selectRow(dialog.lowerList(), 0);
    // Selecting in the lower list leaves the upper selection alone, so both pairs are enabled
    // together.
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
    // clearSelection() leaves the current row where it is. The buttons must therefore go by the
    // selection; going by the current row would keep the upper pair enabled.
    dialog.upperList()->clearSelection();
    QCOMPARE(enabled(), (QList<bool>{false, false, true, true}));

    // A refresh leaves no row selected, so all four are disabled again.
    dialog.RefreshLists();
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false}));
    // A click on a disabled button's command does nothing without a selection.
    dialog.OnDeleteLower();
    // The handler was called directly, because click() does nothing on a disabled button. It has
    // to return before asking its question.
    QVERIFY(f.prompter.asked.isEmpty());
}

void PimDialogsTest::failedStore_isTold()
{
    Fixture f;
    const std::int64_t id = f.addAppointment(QStringLiteral("Smith, John: gone while open"), daysFromNow(1));
    // While the user edits, another program deletes the appointment; the
    // changes cannot be stored and the user is told so.
    bool removedMeanwhile = false;
    // The removal runs inside the editor callback, between the dialog reading the item and storing
    // it. Its success is kept in a variable and checked after the click, since QVERIFY cannot be
    // used in a function returning bool.
    f.pim.setItemEditors({[&](AppointmentItem &item, const QString &) {
                              device::Device otherDevice(f.root.root());
                              PimAccess other;
                              removedMeanwhile = other.logon(otherDevice) && other.removeAppointmentById(id);
                              item.subject += QStringLiteral(" (changed)");
                              return true;
                          },
                          {}});
    CAppointmentDlg dialog(f.pim, f.prompter);
    dialog.names = JohnSmith;
    dialog.show();
    selectRow(dialog.lowerList(), 0);
    button(&dialog, Ids::IDC_PIM_LOWER_VIEW)->click();

    QVERIFY(removedMeanwhile);
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.asked.first().kind, ScriptedPrompter::Kind::Information);
    QVERIFY(f.prompter.asked.first().text.contains(QStringLiteral("not stored")));
    // The lists are read again after the failed store, so the row of the vanished appointment
    // goes.
    QVERIFY(dialog.lowerRows().isEmpty());
    // The changed item must not come back as a new one: storing an item whose id is gone fails and
    // does not insert it.
    QVERIFY(appointmentsInFile(f.root).empty());
}

void PimDialogsTest::noFolder_toldAndNothingOffered()
{
    // logon is never called on this service, so it has no folder to offer. Both dialogs share it,
    // and the prompter's record is cleared for each.
    PimAccess notLoggedOn;
    ScriptedPrompter prompter;
    for (bool tasks : {false, true}) {
        prompter.asked.clear();
        std::unique_ptr<ContactItemsDlg> dialog;
        if (tasks)
            dialog = std::make_unique<CTaskDlg>(notLoggedOn, prompter);
        else
            dialog = std::make_unique<CAppointmentDlg>(notLoggedOn, prompter);
        dialog->names = JohnSmith;
        dialog->show();
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked.first().text, Texts::DefaultFolderError);
        QVERIFY(!dialog->hasFolder());
        QCOMPARE(dialog->upperList()->count() + dialog->lowerList()->count(), 0);
        QVERIFY(!button(dialog.get(), Ids::IDC_PIM_NEW)->isEnabled());
        // Called directly to get past the disabled button. The count below stays at 1, so without
        // a folder it neither opens an editor nor repeats the message.
        dialog->OnNew();
        QCOMPARE(prompter.asked.size(), 1);
        // The subject choice is still offered from the names.
        QCOMPARE(dialog->subjectCombo()->count(), 3);
    }
}

void PimDialogsTest::layout_fitsAndEveryCaptionReadable_data()
{
    QTest::addColumn<bool>("tasks");
    QTest::addColumn<QSize>("window"); // the main window's size; empty: none

    // A default QSize is not valid, and the test takes that as no main window and leaves out
    // fitToWindow.
    QTest::newRow("appointments, alone") << false << QSize();
    QTest::newRow("appointments, over a 240 x 320 window") << false << QSize(240, 320);
    QTest::newRow("tasks, alone") << true << QSize();
    QTest::newRow("tasks, over a wide window") << true << QSize(400, 500);
}

void PimDialogsTest::layout_fitsAndEveryCaptionReadable()
{
    QFETCH(bool, tasks);
    QFETCH(QSize, window);

    Fixture f;
    f.addAppointment(QStringLiteral("Smith, John: quarterly review with the board"), daysFromNow(-1));
    f.addAppointment(QStringLiteral("John Smith lunch"), daysFromNow(1));
    f.addTask(QStringLiteral("Smith, John: send the report"), true);
    f.addTask(QStringLiteral("John Smith: call back"), false);
    std::unique_ptr<ContactItemsDlg> dialog;
    if (tasks)
        dialog = std::make_unique<CTaskDlg>(f.pim, f.prompter);
    else
        dialog = std::make_unique<CAppointmentDlg>(f.pim, f.prompter);
    dialog->names = JohnSmith;
    if (window.isValid())
        dialog->fitToWindow(window);
    dialog->show();
    QVERIFY(dialog->width() >= 240);
    if (window.isValid()) {
        // 240 is the least width of the dialog, so a window 400 wide gives 400 and a narrower one
        // than 240 would still give 240.
        QCOMPARE(dialog->width(), std::max(240, window.width()));
        QCOMPARE(dialog->height(), window.height()); // both windows are taller than the template
    }
    QCOMPARE(dialog->palette().color(QPalette::Window),
             tasks ? CTaskDlg::backgroundColour() : CAppointmentDlg::backgroundColour());

    const QRect inside = dialog->rect();
    // Only direct children are visited, because their geometry is in the dialog's own coordinates
    // and can be compared with rect(). The inner parts of lists and combo boxes have other
    // origins.
    for (QWidget *child : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        QVERIFY2(inside.contains(child->geometry()), qPrintable(child->accessibleName()));
        QString text;
        if (auto *label = qobject_cast<QLabel *>(child))
            text = label->text();
        else if (auto *push = qobject_cast<QPushButton *>(child))
            text = push->text();
        if (text.isEmpty())
            continue;
        // Each child is measured with its own font. Captions may have several lines, so the width
        // is checked line by line and the height for all lines together.
        const QFontMetrics metrics(child->font());
        for (const QString &line : text.split(QLatin1Char('\n')))
            QVERIFY2(metrics.horizontalAdvance(line) <= child->width(), qPrintable(line));
        // Two pixels of overlap are allowed: two lines of 12 pixels need 24, so a control 22
        // pixels high still passes.
        QVERIFY2(metrics.height() * int(text.count(QLatin1Char('\n')) + 1) <= child->height() + 2, qPrintable(text));
        // pixelSize() is -1 for a font whose size was set in points, so such a font is let
        // through.
        QVERIFY2(child->font().pixelSize() >= 8 || child->font().pixelSize() == -1, qPrintable(text));
    }
    // Everything below the upper list stays below it, the lists never overlap.
    QVERIFY(dialog->upperList()->geometry().bottom() < dialog->lowerList()->geometry().top());
    // QRect::bottom() is the last row of pixels inside: a list at 20 with a height of 100 ends at
    // 119. A control starting at 120 touches it without overlapping and passes the strict
    // comparison.
    QVERIFY(dialog->lowerList()->geometry().bottom() < dialog->subjectCombo()->geometry().top());
}

void PimDialogsTest::commands_openForTheCurrentContactOnly()
{
    TempDataRoot root;
    // The contact is written before the session opens the database, so that buildList() finds it
    // as row 0.
    seedContacts(root, {ContactBuilder().last("Smith").first("John").company("Acme").fileAs("Smith, John")});
    device::Device device(root.root());
    AppSettings settings;
    settings.dateStyle = QStringLiteral("EURO");
    BrowserState state;
    BrowserSession session(settings, state, device);
    // open() returns an error text, and an empty one means success.
    QVERIFY(session.open().isEmpty());
    session.buildList();
    {
        AppointmentItem item;
        // The subject begins with the form made of company and name, so the appointment must be
        // found although it does not begin with "Smith, John".
        item.subject = QStringLiteral("Acme (Smith, John) visit");
        item.start = OleDate::fromCalendar({2099, 3, 5, 14, 7, 0, 0});
        QVERIFY(session.pim().saveAppointment(item));
    }
    QWidget mainWindow;
    mainWindow.resize(240, 320);
    ScriptedPrompter prompter;

    // No contact selected: nothing opens.
    prompter.dialogAnswers << [](QDialog &) { return int(QDialog::Accepted); };
    ContactScope nobody = session.scope();
    OnAppointmentCommand(nobody, settings.dateStyle, prompter, &mainWindow);
    OnTaskCommand(nobody, settings.dateStyle, prompter, &mainWindow);
    // The queued answer serves as a trap: a dialog opened by either command would have used it up.
    // It is still there, so none was opened.
    QCOMPARE(prompter.dialogAnswers.size(), 1);

    QVERIFY(session.selectRow(0));
    QStringList seen;
    prompter.dialogAnswers.clear();
    // Answers are used in the order queued, the first for appointments and the second for tasks.
    // The cast to a reference throws if another kind of dialog opens, so it checks the type too.
    // The values are collected and compared after both commands.
    prompter.dialogAnswers << [&](QDialog &dialog) {
        auto &shown = dynamic_cast<CAppointmentDlg &>(dialog);
        seen << shown.subjectCombo()->currentText() << QString::number(shown.width())
             << QString::number(shown.height()) << shown.lowerList()->item(0)->text();
        return int(QDialog::Accepted);
    };
    prompter.dialogAnswers << [&](QDialog &dialog) {
        auto &shown = dynamic_cast<CTaskDlg &>(dialog);
        seen << QString::number(shown.subjectCombo()->count());
        return int(QDialog::Accepted);
    };
    // The scope is taken again after selectRow(), because the earlier one was made while no
    // contact was selected.
    ContactScope scope = session.scope();
    OnAppointmentCommand(scope, settings.dateStyle, prompter, &mainWindow);
    OnTaskCommand(scope, settings.dateStyle, prompter, &mainWindow);
    // In order: the preselected subject, the dialog's width and height taken from the main window,
    // the row in the EURO style passed to the command, and the tasks dialog's six subject forms
    // for a contact with a company.
    QCOMPARE(seen, (QStringList{"Smith, John", "240", "320", "05.03.2099 14:07 Acme (Smith, John) visit", "6"}));
    QVERIFY(prompter.asked.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The .moc include follows because
// the test class, with its Q_OBJECT macro, is declared in a source file and not in a header.
QTEST_MAIN(PimDialogsTest)
#include "tst_pimdialogs.moc"
