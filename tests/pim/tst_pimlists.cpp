// A contact's appointments and tasks as lists: the subject forms, the subject
// choices and their preselection, membership, the row texts of both date
// styles, and the splits into past/coming and completed/open, with every
// member listed.

#include "pim/AppointmentLists.h"
#include "pim/SubjectForms.h"
#include "pim/TaskLists.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

namespace {

// Midnight unless a time is given, with the milliseconds fixed at zero. A test that needs a
// fraction of a second calls OleDate::fromCalendar itself, as the split on "now" does.
OleDate at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return OleDate::fromCalendar({year, month, day, hour, minute, second, 0});
}

// Copied into a QStringList so that QCOMPARE can hold all the forms against a row's expected list
// in one go, order included.
QStringList asList(const SubjectForms &forms) { return QStringList(forms.begin(), forms.end()); }

// The order is first, middle, last, company, file-as. The non-empty forms are "Smith, John" (form
// 1 and, through file-as, form 6) and "John Smith" (form 2), so a test item belongs to this
// contact when its subject starts with either.
const ContactNames JohnSmith{QStringLiteral("John"), {}, QStringLiteral("Smith"), {}, QStringLiteral("Smith, John")};

AppointmentItem appointment(std::int64_t id, const QString &subject, OleDate start, const QString &location = {})
{
    AppointmentItem item;
    item.id = id;
    item.subject = subject;
    item.location = location;
    item.start = start;
    return item;
}

// The three dates differ so that a row's text shows which of them was used. The completion date is
// filled in for open tasks too, so an open row that wrongly took it would show 12 April instead of
// the due date, 9 April. Importance keeps the default of TaskItem.
TaskItem task(std::int64_t id, const QString &subject, bool complete)
{
    TaskItem item;
    item.id = id;
    item.subject = subject;
    item.complete = complete;
    item.startDate = at(2004, 4, 1);
    item.dueDate = at(2004, 4, 9);
    item.dateCompleted = at(2004, 4, 12);
    return item;
}

// Keeps the order of the rows, so comparing the result checks which items are listed and also
// their sequence.
QList<std::int64_t> idsOf(const QList<ItemRow> &rows)
{
    QList<std::int64_t> ids;
    for (const ItemRow &row : rows)
        ids.append(row.id);
    return ids;
}

} // namespace

// Qt Test finds the tests through the private slots: each one runs as a test, initTestCase runs
// once before them, and a slot ending in _data supplies the rows for the slot of the same name
// without that ending. Rename such a pair together, or the test loses its rows and its QFETCH
// calls fail.
class PimListsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void subjectForms_choices_preselection_data();
    void subjectForms_choices_preselection();
    void membership_data();
    void membership();
    void appointmentRow_data();
    void appointmentRow();
    void appointments_splitOnNow_inFolderOrder();
    void taskRow_data();
    void taskRow();
    void tasks_splitOnComplete_withTheirFirstDate();
    void everyMemberIsListed();
};

void PimListsTest::initTestCase()
{
    // A zone with daylight saving, so that any conversion through a time zone
    // would show in the times of its gap.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the TZ value just set; it may otherwise go on using a zone it
    // read earlier. It therefore has to follow qputenv.
    tzset();
}

// The six forms are "last, first middle", "first middle last", the company, name with company,
// company with name, and file-as. The choices drop empty forms among the first five but always end
// with file-as, even when it is empty, and repeats stay: John Smith gets "Smith, John" twice. The
// preselected number is a zero-based index into the choices, not a form number.
void PimListsTest::subjectForms_choices_preselection_data()
{
    QTest::addColumn<QStringList>("names"); // first, middle, last, company, file-as
    QTest::addColumn<QStringList>("forms");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<int>("preselected");

    QTest::newRow("first and last") << QStringList{"John", "", "Smith", "", "Smith, John"}
                                    << QStringList{"Smith, John", "John Smith", "", "", "", "Smith, John"}
                                    << QStringList{"Smith, John", "John Smith", "Smith, John"} << 0;
    QTest::newRow("all names and a company")
        << QStringList{"John", "Q", "Smith", "Acme", "Acme"}
        << QStringList{"Smith, John Q", "John Q Smith", "Acme", "Smith, John Q (Acme)", "Acme (Smith, John Q)", "Acme"}
        << QStringList{"Smith, John Q", "John Q Smith", "Acme", "Smith, John Q (Acme)", "Acme (Smith, John Q)", "Acme"}
        << 2;
    // File-as is kept although it is empty, so the list of choices has one blank entry and index 0
    // is valid.
    QTest::newRow("no names, no company, no file-as")
        << QStringList{"", "", "", "", ""} << QStringList{"", "", "", "", "", ""} << QStringList{""} << 0;
    QTest::newRow("company only") << QStringList{"", "", "", "Acme", "Acme"}
                                  << QStringList{"", "", "Acme", "", "", "Acme"} << QStringList{"Acme", "Acme"} << 0;
    QTest::newRow("first name and company: forms 4 and 5 use form 2")
        << QStringList{"Cher", "", "", "Label", "Cher"}
        << QStringList{"", "Cher", "Label", "Cher (Label)", "Label (Cher)", "Cher"}
        << QStringList{"Cher", "Label", "Cher (Label)", "Label (Cher)", "Cher"} << 0;
    // Form 2 needs a first name, and without one the middle name is left out of form 1 too:
    // "Smith", with no comma and no "Q".
    QTest::newRow("middle name without a first name")
        << QStringList{"", "Q", "Smith", "", "Smith"} << QStringList{"Smith", "", "", "", "", "Smith"}
        << QStringList{"Smith", "Smith"} << 0;
    QTest::newRow("preselection ignores case") << QStringList{"John", "", "Smith", "", "JOHN smith"}
                                               << QStringList{"Smith, John", "John Smith", "", "", "", "JOHN smith"}
                                               << QStringList{"Smith, John", "John Smith", "JOHN smith"} << 1;
    // The last choice, at index 2, is blank and would equal the empty file-as, yet the expected
    // index is 0: an empty file-as is not searched for.
    QTest::newRow("empty file-as preselects the first entry")
        << QStringList{"John", "", "Smith", "", ""} << QStringList{"Smith, John", "John Smith", "", "", "", ""}
        << QStringList{"Smith, John", "John Smith", ""} << 0;
    // The missing middle name must leave neither a blank at the end of form 1 nor a double blank
    // in form 2.
    QTest::newRow("blanks inside names stay, trailing ones go")
        << QStringList{"Mary Ann", "", "van Dyke", "", "x"}
        << QStringList{"van Dyke, Mary Ann", "Mary Ann van Dyke", "", "", "", "x"}
        << QStringList{"van Dyke, Mary Ann", "Mary Ann van Dyke", "x"} << 2;
}

void PimListsTest::subjectForms_choices_preselection()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, forms);
    QFETCH(QStringList, choices);
    QFETCH(int, preselected);

    const SubjectForms made = subjectForms({names[0], names[1], names[2], names[3], names[4]});
    QCOMPARE(asList(made), forms);
    QCOMPARE(subjectChoices(made), choices);
    // The forms are passed along with the choices because they hold the file-as text to look for.
    // The first match counts: with file-as "Acme", the choices at 2 and 5 both fit and 2 is
    // expected.
    QCOMPARE(preselectedChoice(subjectChoices(made), made), preselected);
}

// The expected number is the one-based position of the first form the subject starts with,
// compared case-sensitively and without regard to word ends. Empty forms must be passed over,
// since every text starts with an empty one: John Smith's form 3 is empty, and "Smith" would
// otherwise give 3 instead of 0.
void PimListsTest::membership_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("form"); // 0: not the contact's

    const QStringList john{"John", "", "Smith", "", "Smith, John"};
    QTest::newRow("form 1 with more after it") << john << "Smith, John - lunch" << 1;
    QTest::newRow("form 1 as a prefix of a longer name") << john << "Smith, Johnny" << 1;
    QTest::newRow("lower case is another subject") << john << "smith, john" << 0;
    QTest::newRow("form 2") << john << "John Smith at noon" << 2;
    QTest::newRow("form inside, not at the start") << john << "Lunch with Smith, John" << 0;
    QTest::newRow("subject shorter than every form") << john << "Smith" << 0;
    QTest::newRow("leading blank") << john << " Smith, John" << 0;
    QTest::newRow("no names: empty subject") << QStringList{"", "", "", "", ""} << "" << 0;
    QTest::newRow("no names: any subject") << QStringList{"", "", "", "", ""} << "Meeting" << 0;
    QTest::newRow("company only") << QStringList{"", "", "", "Acme", "Acme"} << "Acme review" << 3;
    QTest::newRow("company only, other case") << QStringList{"", "", "", "Acme", "Acme"} << "ACME review" << 0;
    QTest::newRow("file-as alone ties") << QStringList{"John", "", "Smith", "", "JS Consulting"} << "JS Consulting call"
                                        << 6;
    // Forms 1, 3 and 6 are all "Acme" here and all fit the subject; the lowest number is expected.
    QTest::newRow("first form in order wins") << QStringList{"", "", "Acme", "Acme", "Acme"} << "Acme (x)" << 1;
}

void PimListsTest::membership()
{
    QFETCH(QStringList, names);
    QFETCH(QString, subject);
    QFETCH(int, form);

    const SubjectForms forms = subjectForms({names[0], names[1], names[2], names[3], names[4]});
    QCOMPARE(matchingForm(forms, subject), form);
    // The yes-or-no answer has to agree with the form number for every row, so the two functions
    // cannot drift apart.
    QCOMPARE(belongsToContact(forms, subject), form != 0);
}

void PimListsTest::appointmentRow_data()
{
    QTest::addColumn<QString>("dateStyle");
    QTest::addColumn<OleDate>("start");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("text");

    const OleDate march5 = at(2004, 3, 5, 14, 7);
    QTest::newRow("EURO") << "EURO" << march5 << "" << "05.03.2004 14:07 Smith, John";
    QTest::newRow("USA") << "USA" << march5 << "" << "03/05/2004 14:07 Smith, John";
    // The blank after the closing parenthesis is part of the expected text. With an empty
    // location, neither the parentheses nor that blank appear.
    QTest::newRow("USA with a location") << "USA" << march5 << "Office" << "03/05/2004 14:07 Smith, John (Office) ";
    // Only the exact capitals "USA" select the month-first style with slashes.
    QTest::newRow("any other style is EURO") << "usa" << march5 << "" << "05.03.2004 14:07 Smith, John";
    QTest::newRow("seconds are not shown") << "EURO" << at(2004, 3, 5, 9, 5, 59) << "" << "05.03.2004 09:05 Smith, John";
    QTest::newRow("midnight, 24-hour clock") << "USA" << at(2004, 12, 31, 0, 0) << "" << "12/31/2004 00:00 Smith, John";
    QTest::newRow("afternoon, 24-hour clock") << "USA" << at(2004, 12, 31, 23, 59) << "" << "12/31/2004 23:59 Smith, John";
    // In Berlin the clock jumps from 02:00 to 03:00 on this day, so 02:30 does not exist as local
    // time and a conversion through the zone would shift it.
    QTest::newRow("a time in the spring-forward gap shows as picked")
        << "EURO" << at(2026, 3, 29, 2, 30) << "" << "29.03.2026 02:30 Smith, John";
    QTest::newRow("a time in the autumn's repeated hour") << "EURO" << at(2026, 10, 25, 2, 30) << ""
                                                         << "25.10.2026 02:30 Smith, John";
    // The whole part, -1, is one day before 30 December 1899, and the fraction counts forward from
    // midnight without its sign: 0.25 of 24 hours is 06:00. Read as a plain number, -1.25 would
    // give 28 December, 18:00.
    QTest::newRow("before 1900") << "EURO" << OleDate(-1.25) << "" << "29.12.1899 06:00 Smith, John";
}

void PimListsTest::appointmentRow()
{
    QFETCH(QString, dateStyle);
    QFETCH(OleDate, start);
    QFETCH(QString, location);
    QFETCH(QString, text);

    QCOMPARE(appointmentRowText(appointment(1, QStringLiteral("Smith, John"), start, location), dateStyle), text);
}

// An item is past only if it starts before now; one starting exactly now is coming. Both lists
// keep the order of the input instead of sorting by date: 12 stands before 15 although it is a
// year later, and 11 before 14 although it is a day later. Items 13 and 16 match no form and
// appear in neither list.
void PimListsTest::appointments_splitOnNow_inFolderOrder()
{
    const CalendarDateTime now{2024, 6, 1, 12, 0, 0, 0};
    const std::vector<AppointmentItem> items{
        appointment(11, "Smith, John: coming", at(2024, 6, 2, 9, 0)),
        appointment(12, "Smith, John: a millisecond ago", OleDate::fromCalendar({2024, 6, 1, 11, 59, 59, 999})),
        appointment(13, "Someone else", at(2020, 1, 1)),
        appointment(14, "Smith, John: exactly now", at(2024, 6, 1, 12, 0)),
        appointment(15, "John Smith: last year", at(2023, 6, 1, 12, 0)),
        appointment(16, "smith, john: not his", at(2023, 6, 1, 12, 0)),
    };
    const AppointmentLists lists = buildAppointmentLists(items, subjectForms(JohnSmith), QStringLiteral("USA"), now);
    QCOMPARE(idsOf(lists.past), (QList<std::int64_t>{12, 15}));
    QCOMPARE(idsOf(lists.coming), (QList<std::int64_t>{11, 14}));
    // The start is 11:59:59.999, so this also shows that the time is cut to the minute and not
    // rounded up to 12:00.
    QCOMPARE(lists.past.first().text, QStringLiteral("06/01/2024 11:59 Smith, John: a millisecond ago"));

    // Before 1900 the day numbers run the other way within a day: noon of
    // 29 December 1899 is -1.5, six o'clock that morning -1.25.
    const CalendarDateTime early{1899, 12, 29, 6, 0, 0, 0};
    // Five o'clock is about -1.208, a larger number than the -1.25 of "now" although it is
    // earlier, and noon at -1.5 is smaller although it is later. Comparing the raw numbers would
    // swap the two lists.
    const AppointmentLists old = buildAppointmentLists(
        {appointment(1, "Smith, John noon", OleDate(-1.5)), appointment(2, "Smith, John five", OleDate(-1.0 - 5.0 / 24))},
        subjectForms(JohnSmith), QStringLiteral("EURO"), early);
    QCOMPARE(idsOf(old.past), (QList<std::int64_t>{2}));
    QCOMPARE(idsOf(old.coming), (QList<std::int64_t>{1}));
}

// A row shows the due date, or the completion date once the task is complete, then the start date,
// the importance and the subject. The importance fills seven characters, so subjects line up:
// "LOW" takes four blanks, "HIGH" three, "NORMAL" one, and an unknown value seven.
void PimListsTest::taskRow_data()
{
    QTest::addColumn<QString>("dateStyle");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("importance");
    QTest::addColumn<QString>("text");

    QTest::newRow("EURO, open, normal") << "EURO" << false << 1 << "09.04.2004 01.04.2004 NORMAL Smith, John";
    QTest::newRow("USA, open, normal") << "USA" << false << 1 << "04/09/2004 04/01/2004 NORMAL Smith, John";
    QTest::newRow("low: three blanks, then one") << "EURO" << false << 0 << "09.04.2004 01.04.2004 LOW    Smith, John";
    QTest::newRow("high: two blanks, then one") << "USA" << false << 2 << "04/09/2004 04/01/2004 HIGH   Smith, John";
    QTest::newRow("completed: the completion date first") << "EURO" << true << 1
                                                          << "12.04.2004 01.04.2004 NORMAL Smith, John";
    QTest::newRow("completed, USA") << "USA" << true << 0 << "04/12/2004 04/01/2004 LOW    Smith, John";
    QTest::newRow("unknown importance: a blank column") << "EURO" << false << 7
                                                        << "09.04.2004 01.04.2004        Smith, John";
}

void PimListsTest::taskRow()
{
    QFETCH(QString, dateStyle);
    QFETCH(bool, complete);
    QFETCH(int, importance);
    QFETCH(QString, text);

    TaskItem item = task(1, QStringLiteral("Smith, John"), complete);
    item.importance = importance;
    QCOMPARE(taskRowText(item, dateStyle), text);
}

// Only the complete flag decides the list, so no current time is passed in. Item 23 is complete
// but belongs to someone else, and must not turn up.
void PimListsTest::tasks_splitOnComplete_withTheirFirstDate()
{
    TaskItem undated = task(24, "John Smith: no dates", false);
    // Start and due date are both cleared because an open row shows both. The completion date set
    // by task() remains, and must not step in for the missing due date.
    undated.startDate = OleDate::noDate();
    undated.dueDate = OleDate::noDate();
    const std::vector<TaskItem> items{task(21, "Smith, John: open", false), task(22, "Smith, John: done", true),
                                      task(23, "Someone else", true), undated};
    const TaskLists lists = buildTaskLists(items, subjectForms(JohnSmith), QStringLiteral("EURO"));
    QCOMPARE(idsOf(lists.completed), (QList<std::int64_t>{22}));
    QCOMPARE(idsOf(lists.open), (QList<std::int64_t>{21, 24}));
    // No importance was set on these items, so "NORMAL" here also depends on the default in
    // TaskItem.
    QCOMPARE(lists.completed.first().text, QStringLiteral("12.04.2004 01.04.2004 NORMAL Smith, John: done"));
    QCOMPARE(lists.open.first().text, QStringLiteral("09.04.2004 01.04.2004 NORMAL Smith, John: open"));
    // No date shows the date that stands for none, as the folder holds it.
    QCOMPARE(lists.open.last().text, QStringLiteral("01.01.4501 01.01.4501 NORMAL John Smith: no dates"));
}

void PimListsTest::everyMemberIsListed()
{
    // More than the 50 and 100 rows a list once held, among many others.
    const CalendarDateTime now{2024, 6, 1, 12, 0, 0, 0};
    std::vector<AppointmentItem> appointments;
    std::vector<TaskItem> tasks;
    for (int i = 0; i < 600; ++i) {
        const bool member = i % 5 == 0; // 120 members
        const QString subject = member ? QStringLiteral("Smith, John %1").arg(i) : QStringLiteral("Other %1").arg(i);
        // Odd positions start before now and even ones after it. Multiples of five alternate
        // between even and odd, so the 120 members split into 60 and 60.
        appointments.push_back(appointment(i + 1, subject, i % 2 ? at(2024, 1, 1) : at(2025, 1, 1)));
        tasks.push_back(task(i + 1, subject, i % 2 == 1));
    }
    const AppointmentLists a = buildAppointmentLists(appointments, subjectForms(JohnSmith), QStringLiteral("USA"), now);
    // Members are every fifth item; the odd ones lie in the past and are complete.
    QCOMPARE(a.past.size(), 60);
    QCOMPARE(a.coming.size(), 60);
    // The last rows show that the end of the input was reached. The highest odd member position is
    // 595 and the highest even one 590; ids are one higher, giving 596 and 591.
    QCOMPARE(a.past.last().id, 596);
    QCOMPARE(a.coming.last().id, 591);
    // Completeness follows the same odd positions as the past dates, so the task lists must give
    // the same counts and last ids.
    const TaskLists t = buildTaskLists(tasks, subjectForms(JohnSmith), QStringLiteral("USA"));
    QCOMPARE(t.completed.size(), 60);
    QCOMPARE(t.open.size(), 60);
    QCOMPARE(t.completed.last().id, 596);
    QCOMPARE(t.open.last().id, 591);
}

// Supplies main() with a core application only, so the tests run without a display. The moc output
// is included below because the Q_OBJECT class is defined in this source file, and it has to come
// after the class.
QTEST_GUILESS_MAIN(PimListsTest)
#include "tst_pimlists.moc"
