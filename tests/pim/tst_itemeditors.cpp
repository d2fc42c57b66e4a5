// The appointment and task item editors driven through their real widgets,
// opened as the personal-information service's Display opens them: confirmed
// edits come back in the item, cancelled ones leave it as it was, "None"
// dates in and out, wall-clock times in a daylight-saving gap kept as picked,
// and the edited items stored in the SQLite file and read by a fresh program.

#include "support/UiSupport.h"

#include "data/PimAccess.h"
#include "device/Device.h"
#include "pim/ui/AppointmentEditor.h"
#include "pim/ui/ItemEditors.h"
#include "pim/ui/TaskEditor.h"
#include "res/ids.h"
#include "widgets/TitleRow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <ctime>

namespace {

OleDate at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return OleDate::fromCalendar({year, month, day, hour, minute, 0, 0});
}

template <class W>
W *control(QDialog &dialog, int id)
{
    W *found = controlAs<W>(&dialog, id);
    if (!found)
        qWarning("control %d missing", id);
    return found;
}

// Replaces the text of a one-line edit or a text box by typing.
void retype(QDialog &dialog, int id, const QString &text)
{
    if (auto *edit = controlAs<QLineEdit>(&dialog, id)) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    } else if (auto *box = controlAs<QPlainTextEdit>(&dialog, id)) {
        box->setFocus();
        box->selectAll();
        // Return inside the notes breaks the line; it does not confirm.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines.at(i));
        }
    }
}

// Types a date (and time) into a picker, its box checked first when needed.
void pick(QDialog &dialog, int setId, int pickerId, const QString &typed)
{
    auto *set = control<QCheckBox>(dialog, setId);
    if (!set->isChecked())
        QTest::mouseClick(set, Qt::LeftButton, {}, QPoint(6, set->height() / 2));
    auto *picker = control<QDateTimeEdit>(dialog, pickerId);
    picker->setFocus();
    // Each number typed over its own section, as a user taps a section and
    // types.
    const QStringList numbers = typed.split(QRegularExpression(QStringLiteral("\\D")));
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        picker->setSelectedSection(picker->sectionAt(int(i)));
        QTest::keyClicks(picker, numbers.at(i));
    }
    QCOMPARE(picker->text(), typed);
}

void clickBox(QDialog &dialog, int id)
{
    auto *box = control<QCheckBox>(dialog, id);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

int confirm(QDialog &dialog)
{
    QTest::mouseClick(dialog.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
    return dialog.result();
}

// The dialog's result after the user's last step, once it has closed.
int closed(QDialog &dialog)
{
    return dialog.isVisible() ? -1 : dialog.result();
}

// Plays every edit on an appointment editor: new texts, start and end typed.
void editAppointment(QDialog &dialog)
{
    retype(dialog, Ids::IDC_ITEM_SUBJECT, QStringLiteral("Review"));
    retype(dialog, Ids::IDC_ITEM_LOCATION, QStringLiteral("Room 4"));
    pick(dialog, Ids::IDC_ITEM_START_SET, Ids::IDC_ITEM_START, QStringLiteral("06/02/2025 09:15"));
    pick(dialog, Ids::IDC_ITEM_END_SET, Ids::IDC_ITEM_END, QStringLiteral("06/02/2025 10:45"));
    retype(dialog, Ids::IDC_ITEM_BODY, QStringLiteral("Bring the figures\nand the plan"));
}

AppointmentItem editedAppointment(AppointmentItem item)
{
    item.subject = QStringLiteral("Review");
    item.location = QStringLiteral("Room 4");
    item.start = at(2025, 6, 2, 9, 15);
    item.end = at(2025, 6, 2, 10, 45);
    item.body = QStringLiteral("Bring the figures\nand the plan");
    return item;
}

// Plays every edit on a task editor: new texts, three dates typed, the
// complete flag turned, importance one step down the list.
void editTask(QDialog &dialog)
{
    retype(dialog, Ids::IDC_ITEM_SUBJECT, QStringLiteral("File the report"));
    pick(dialog, Ids::IDC_ITEM_START_SET, Ids::IDC_ITEM_START, QStringLiteral("01/06/2025"));
    pick(dialog, Ids::IDC_ITEM_DUE_SET, Ids::IDC_ITEM_DUE, QStringLiteral("01/31/2025"));
    clickBox(dialog, Ids::IDC_ITEM_COMPLETE);
    pick(dialog, Ids::IDC_ITEM_DONE_SET, Ids::IDC_ITEM_DONE, QStringLiteral("01/29/2025"));
    auto *importance = control<QComboBox>(dialog, Ids::IDC_ITEM_IMPORTANCE);
    importance->setFocus();
    QTest::keyClick(importance, Qt::Key_Down);
    retype(dialog, Ids::IDC_ITEM_BODY, QStringLiteral("Two copies\nsigned"));
}

TaskItem editedTask(TaskItem item)
{
    item.subject = QStringLiteral("File the report");
    item.startDate = at(2025, 1, 6);
    item.dueDate = at(2025, 1, 31);
    item.complete = !item.complete;
    item.dateCompleted = at(2025, 1, 29);
    item.importance = std::min(item.importance + 1, 2);
    item.body = QStringLiteral("Two copies\nsigned");
    return item;
}

AppointmentItem someAppointment()
{
    AppointmentItem item;
    item.id = 7;
    item.subject = QStringLiteral("Lunch");
    item.location = QStringLiteral("Cafe");
    item.start = at(2024, 11, 5, 12, 30);
    item.end = at(2024, 11, 5, 13, 30);
    item.body = QStringLiteral("Table by the window");
    return item;
}

TaskItem someTask()
{
    TaskItem item;
    item.id = 9;
    item.subject = QStringLiteral("Call back");
    item.startDate = at(2024, 11, 4);
    item.dueDate = at(2024, 11, 8);
    item.importance = 0;
    item.body = QStringLiteral("About the invoice");
    return item;
}

// Editors installed as the program installs them, with the user's steps;
// their dates in the date style "USA".
struct Editors
{
    ScriptedPrompter prompter;
    ItemEditors editors = makeItemEditors(prompter, nullptr);
    const QString dateStyle = QStringLiteral("USA");

    bool appointment(AppointmentItem &item) const { return editors.appointment(item, dateStyle); }
    bool task(TaskItem &item) const { return editors.task(item, dateStyle); }

    // The next editor opened is shown, played by `user`, and closed with the
    // result `user` returns.
    void play(std::function<int(QDialog &)> user)
    {
        prompter.dialogAnswers.append([user](QDialog &dialog) {
            if (!QTest::qWaitForWindowExposed(&dialog))
                return -1;
            return user(dialog);
        });
    }
};

enum class Close { Ok, ReturnInSubject, Escape, CloseButton };

// Closes the editor as `how` says; returns its result.
int closeBy(QDialog &dialog, Close how)
{
    switch (how) {
    case Close::Ok:
        return confirm(dialog);
    case Close::ReturnInSubject:
        QTest::keyClick(control<QLineEdit>(dialog, Ids::IDC_ITEM_SUBJECT), Qt::Key_Return);
        return closed(dialog);
    case Close::Escape:
        QTest::keyClick(control<QLineEdit>(dialog, Ids::IDC_ITEM_SUBJECT), Qt::Key_Escape);
        return closed(dialog);
    case Close::CloseButton:
        dialog.close();
        return closed(dialog);
    }
    return -1;
}

} // namespace

// Items as failed comparisons print them.
namespace device {

QString dateText(OleDate date)
{
    return date.isNoDate() ? QStringLiteral("none")
                           : date.toCalendar().toQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

char *toString(const AppointmentData &item)
{
    return qstrdup(qPrintable(QStringLiteral("{%1 '%2' '%3' %4 %5 '%6'}")
                                  .arg(item.id)
                                  .arg(item.subject.left(40), item.location, dateText(item.start),
                                       dateText(item.end), item.body)));
}

char *toString(const TaskData &item)
{
    return qstrdup(qPrintable(QStringLiteral("{%1 '%2' %3 %4 %5 %6 %7 '%8'}")
                                  .arg(item.id)
                                  .arg(item.subject.left(40), dateText(item.startDate), dateText(item.dueDate))
                                  .arg(item.complete)
                                  .arg(dateText(item.dateCompleted))
                                  .arg(item.importance)
                                  .arg(item.body)));
}

} // namespace device

Q_DECLARE_METATYPE(Close)
Q_DECLARE_METATYPE(AppointmentItem)
Q_DECLARE_METATYPE(TaskItem)

class TestItemEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void editsComeBackOnlyWhenConfirmed_data();
    void editsComeBackOnlyWhenConfirmed();
    void returnInTheNotesBreaksTheLine();
    void aLongSubjectIsNotCut();
    void confirmingUntouchedKeepsTheItem_data();
    void confirmingUntouchedKeepsTheItem();
    void noDate_setAndCleared_data();
    void noDate_setAndCleared();
    void timeInADaylightSavingGapIsKeptAsPicked();
    void editedItemsAreStoredAndReadBack();
    void editorsFitTheWindowAndNameEveryControl();
};

// A local clock with summer time, so that a time that moved with the local
// time zone would show.
void TestItemEditors::initTestCase()
{
    qputenv("TZ", "America/New_York");
    tzset();
}

void TestItemEditors::editsComeBackOnlyWhenConfirmed_data()
{
    QTest::addColumn<bool>("task");
    QTest::addColumn<Close>("how");
    QTest::addColumn<bool>("kept");

    for (bool task : {false, true}) {
        const char *kind = task ? "task" : "appointment";
        QTest::addRow("%s, OK", kind) << task << Close::Ok << true;
        QTest::addRow("%s, Return in the subject", kind) << task << Close::ReturnInSubject << true;
        QTest::addRow("%s, Escape", kind) << task << Close::Escape << false;
        QTest::addRow("%s, close button", kind) << task << Close::CloseButton << false;
    }
}

// Every field edited through its control comes back in the item when the user
// confirms, and the editor says so; cancelled, the item is exactly as it was.
void TestItemEditors::editsComeBackOnlyWhenConfirmed()
{
    QFETCH(bool, task);
    QFETCH(Close, how);
    QFETCH(bool, kept);

    Editors editors;
    editors.play([task, how](QDialog &dialog) {
        task ? editTask(dialog) : editAppointment(dialog);
        return closeBy(dialog, how);
    });
    if (task) {
        const TaskItem given = someTask();
        TaskItem item = given;
        QCOMPARE(editors.task(item), kept);
        QCOMPARE(item, kept ? editedTask(given) : given);
    } else {
        const AppointmentItem given = someAppointment();
        AppointmentItem item = given;
        QCOMPARE(editors.appointment(item), kept);
        QCOMPARE(item, kept ? editedAppointment(given) : given);
    }
    QVERIFY(editors.prompter.dialogAnswers.isEmpty());
}

void TestItemEditors::returnInTheNotesBreaksTheLine()
{
    Editors editors;
    bool stayedOpen = false;
    editors.play([&stayedOpen](QDialog &dialog) {
        auto *notes = control<QPlainTextEdit>(dialog, Ids::IDC_ITEM_BODY);
        notes->setFocus();
        notes->moveCursor(QTextCursor::End);
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, QStringLiteral("more"));
        stayedOpen = dialog.isVisible();
        return confirm(dialog);
    });
    AppointmentItem item = someAppointment();
    editors.appointment(item);
    QVERIFY(stayedOpen);
    QCOMPARE(item.body, someAppointment().body + QStringLiteral("\nmore"));
}

// A one-line edit cuts its text at 32 767 characters unless told otherwise: a
// longer subject, edited, comes back whole.
void TestItemEditors::aLongSubjectIsNotCut()
{
    Editors editors;
    editors.play([](QDialog &dialog) {
        auto *subject = control<QLineEdit>(dialog, Ids::IDC_ITEM_SUBJECT);
        subject->setFocus();
        subject->end(false);
        QTest::keyClicks(subject, QStringLiteral("!"));
        return confirm(dialog);
    });
    TaskItem item = someTask();
    item.subject = QString(40000, QLatin1Char('s'));
    editors.task(item);
    QCOMPARE(item.subject, QString(40000, QLatin1Char('s')) + QLatin1Char('!'));
}

void TestItemEditors::confirmingUntouchedKeepsTheItem_data()
{
    QTest::addColumn<AppointmentItem>("appointment");
    QTest::addColumn<TaskItem>("task");

    const AppointmentItem appointment = someAppointment();
    const TaskItem task = someTask();
    QTest::newRow("ordinary items") << appointment << task;

    AppointmentItem noDates = appointment;
    noDates.start = noDates.end = OleDate::noDate();
    TaskItem noTaskDates = task;
    noTaskDates.startDate = noTaskDates.dueDate = noTaskDates.dateCompleted = OleDate::noDate();
    QTest::newRow("no dates at all") << noDates << noTaskDates;

    // Values the controls cannot show as they are: still stored as they were.
    AppointmentItem odd = appointment;
    odd.start = OleDate(at(2024, 11, 5, 12, 30).days() + 1e-9); // below a millisecond
    odd.end = OleDate(NoDateOle + 180.5); // a day of 4501: no date as well
    odd.subject = QString(40000, QLatin1Char('s'));
    odd.body = QStringLiteral("first\r\nsecond\r\n");
    TaskItem oddTask = task;
    oddTask.importance = 7;
    oddTask.dueDate = OleDate(-700000.0); // before any year a picker shows
    oddTask.body = QStringLiteral("a\rb");
    QTest::newRow("values the controls show otherwise") << odd << oddTask;
}

// OK on an editor the user did not touch gives back the very item given,
// "None" dates and values the controls cannot show as they are included.
void TestItemEditors::confirmingUntouchedKeepsTheItem()
{
    QFETCH(AppointmentItem, appointment);
    QFETCH(TaskItem, task);

    Editors editors;
    editors.play(confirm);
    editors.play(confirm);
    AppointmentItem appointmentOut = appointment;
    editors.appointment(appointmentOut);
    TaskItem taskOut = task;
    editors.task(taskOut);

    QCOMPARE(appointmentOut, appointment);
    QCOMPARE(taskOut, task);
    QVERIFY(editors.prompter.dialogAnswers.isEmpty());
}

void TestItemEditors::noDate_setAndCleared_data()
{
    QTest::addColumn<bool>("task");
    QTest::addColumn<int>("setId");
    QTest::addColumn<int>("pickerId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("picked"); // calendar value, carried in UTC

    const QDateTime morning(QDate(2026, 2, 3), QTime(8, 5), Qt::UTC);
    const QDateTime day(QDate(2026, 2, 3), QTime(0, 0), Qt::UTC);
    QTest::newRow("appointment start") << false << Ids::IDC_ITEM_START_SET << Ids::IDC_ITEM_START
                                       << "02/03/2026 08:05" << morning;
    QTest::newRow("appointment end") << false << Ids::IDC_ITEM_END_SET << Ids::IDC_ITEM_END << "02/03/2026 08:05"
                                     << morning;
    QTest::newRow("task start") << true << Ids::IDC_ITEM_START_SET << Ids::IDC_ITEM_START << "02/03/2026" << day;
    QTest::newRow("task due") << true << Ids::IDC_ITEM_DUE_SET << Ids::IDC_ITEM_DUE << "02/03/2026" << day;
    QTest::newRow("task completed") << true << Ids::IDC_ITEM_DONE_SET << Ids::IDC_ITEM_DONE << "02/03/2026" << day;
}

// A date shows "None" when the item has none; checking its box gives a date
// to pick, which is stored; unchecking it goes back to no date, and checking
// it again brings back the date last shown.
void TestItemEditors::noDate_setAndCleared()
{
    QFETCH(bool, task);
    QFETCH(int, setId);
    QFETCH(int, pickerId);
    QFETCH(QString, typed);
    QFETCH(QDateTime, picked);

    const auto dateOf = [&](const AppointmentItem &appointment, const TaskItem &taskItem) {
        if (!task)
            return setId == Ids::IDC_ITEM_START_SET ? appointment.start : appointment.end;
        if (setId == Ids::IDC_ITEM_START_SET)
            return taskItem.startDate;
        return setId == Ids::IDC_ITEM_DUE_SET ? taskItem.dueDate : taskItem.dateCompleted;
    };
    // Opens the item's editor with `user` playing it; returns the date after.
    const auto run = [&](OleDate given, std::function<int(QDialog &)> user) {
        Editors editors;
        editors.play(std::move(user));
        AppointmentItem appointment = someAppointment();
        TaskItem taskItem = someTask();
        appointment.start = appointment.end = given;
        taskItem.startDate = taskItem.dueDate = taskItem.dateCompleted = given;
        task ? editors.task(taskItem) : editors.appointment(appointment);
        return dateOf(appointment, taskItem);
    };

    // No date in: "None", the picker out of reach; a date picked is stored.
    QString shownFirst;
    bool reachable = true;
    const OleDate set = run(OleDate::noDate(), [&](QDialog &dialog) {
        auto *picker = control<QDateTimeEdit>(dialog, pickerId);
        shownFirst = picker->text();
        reachable = picker->isEnabled();
        pick(dialog, setId, pickerId, typed);
        return confirm(dialog);
    });
    QCOMPARE(shownFirst, QStringLiteral("None"));
    QVERIFY(!reachable);
    QCOMPARE(set.toCalendar(), CalendarDateTime::fromQDateTime(picked));

    // A date in: unchecked it is no date; checked again, the same date.
    const OleDate given = OleDate::fromQDateTime(picked);
    QString shownCleared;
    const OleDate cleared = run(given, [&](QDialog &dialog) {
        clickBox(dialog, setId);
        shownCleared = control<QDateTimeEdit>(dialog, pickerId)->text();
        return confirm(dialog);
    });
    QCOMPARE(shownCleared, QStringLiteral("None"));
    QVERIFY(cleared.isNoDate());

    const OleDate back = run(given, [&](QDialog &dialog) {
        clickBox(dialog, setId);
        clickBox(dialog, setId);
        return confirm(dialog);
    });
    QCOMPARE(back, given);
}

// 02:30 on 10 March 2024 does not exist on a New York clock (it jumps from
// 02:00 to 03:00): given or typed, the time is shown and stored as it is.
void TestItemEditors::timeInADaylightSavingGapIsKeptAsPicked()
{
    AppointmentItem item = someAppointment();
    item.start = at(2024, 3, 10, 2, 30);
    item.end = at(2024, 3, 10, 4, 0);

    Editors editors;
    QString shown;
    editors.play([&shown](QDialog &dialog) {
        shown = control<QDateTimeEdit>(dialog, Ids::IDC_ITEM_START)->text();
        pick(dialog, Ids::IDC_ITEM_END_SET, Ids::IDC_ITEM_END, QStringLiteral("03/10/2024 02:45"));
        return confirm(dialog);
    });
    editors.appointment(item);

    QCOMPARE(shown, QStringLiteral("03/10/2024 02:30"));
    QCOMPARE(item.start, at(2024, 3, 10, 2, 30));
    QCOMPARE(item.end.toCalendar(), at(2024, 3, 10, 2, 45).toCalendar());
}

// Display through PimAccess with the editors installed, then a store: a
// fresh program reading the SQLite file finds the edited values.
void TestItemEditors::editedItemsAreStoredAndReadBack()
{
    TempDataRoot root;
    AppointmentItem appointment = someAppointment();
    TaskItem task = someTask();
    {
        device::Device device(root.root());
        PimAccess pim;
        QVERIFY(pim.logon(device));
        Editors editors;
        pim.setItemEditors(editors.editors);
        appointment.id = 0;
        task.id = 0;
        QVERIFY(pim.saveAppointment(appointment));
        QVERIFY(pim.saveTask(task));

        editors.play([](QDialog &dialog) {
            editAppointment(dialog);
            // The start in the gap of the local clock, too.
            pick(dialog, Ids::IDC_ITEM_START_SET, Ids::IDC_ITEM_START, QStringLiteral("03/10/2024 02:30"));
            return confirm(dialog);
        });
        editors.play([](QDialog &dialog) {
            editTask(dialog);
            return confirm(dialog);
        });
        const AppointmentItem storedAppointment = appointment;
        pim.displayAppointment(appointment, editors.dateStyle);
        pim.displayTask(task, editors.dateStyle);
        QCOMPARE(appointment.id, storedAppointment.id);
        QVERIFY(pim.saveAppointment(appointment));
        QVERIFY(pim.saveTask(task));
    }

    AppointmentItem expectedAppointment = editedAppointment(appointment);
    expectedAppointment.start = at(2024, 3, 10, 2, 30);
    QCOMPARE(appointment, expectedAppointment);

    device::Device device(root.root());
    PimAccess pim;
    QVERIFY(pim.logon(device));
    int count = 0;
    QVERIFY(pim.appointmentCount(count));
    QCOMPARE(count, 1);
    AppointmentItem readAppointment;
    QVERIFY(pim.appointment(1, readAppointment));
    QCOMPARE(readAppointment, expectedAppointment);
    QVERIFY(pim.taskCount(count));
    QCOMPARE(count, 1);
    TaskItem readTask;
    QVERIFY(pim.task(1, readTask));
    TaskItem expectedTask = editedTask(someTask());
    expectedTask.id = task.id;
    QCOMPARE(task, expectedTask);
    QCOMPARE(readTask, expectedTask);
}

// Both editors are 240 pixels wide, keep every control inside the window,
// show every caption whole and give every control an accessible name.
void TestItemEditors::editorsFitTheWindowAndNameEveryControl()
{
    AppointmentEditor appointment(someAppointment(), QStringLiteral("USA"));
    TaskEditor task(someTask(), QStringLiteral("USA"));
    for (QDialog *dialog : {static_cast<QDialog *>(&appointment), static_cast<QDialog *>(&task)}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->width(), 240);
        const QList<QWidget *> children = dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            const QString what = child->accessibleName() + QLatin1Char(' ') + child->metaObject()->className();
            QVERIFY2(dialog->rect().contains(child->geometry()), qPrintable(what));
            if (qobject_cast<QLabel *>(child) || qobject_cast<QCheckBox *>(child))
                QVERIFY2(child->sizeHint().width() <= child->width(), qPrintable(what));
            if (child->property("controlId").isValid())
                QVERIFY2(!child->accessibleName().isEmpty(), qPrintable(what));
        }
        if (qEnvironmentVariableIsSet("TELVANE_GRAB"))
            dialog->grab().save(QStringLiteral("%1/%2.png")
                                    .arg(qEnvironmentVariable("TELVANE_GRAB"), dialog->windowTitle()));
    }
}

QTEST_MAIN(TestItemEditors)
#include "tst_itemeditors.moc"
