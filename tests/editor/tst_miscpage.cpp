// The editor's "Misc" page driven through a real sheet: the "None" state of
// both dates through the first show, the "None" buttons, focusing a picker
// and opening its calendar, and closing; the date styles; the time of day
// kept; dates left alone coming back exactly as loaded; the sorted categories
// list and "Multiple Categories"; the note in and out of "Edit Notes".

#include "support/UiSupport.h"

#include "data/NoteStream.h"
#include "editor/ui/Page5.h"
#include "editor/ui/Porp.h"
#include "notes/ui/CNotesDlg.h"
#include "res/ids.h"
#include "widgets/TitleRow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <ctime>

namespace {

const QStringList FourNames{"Personal", "Business", "Holiday", "Golf"}; // listed: Business, Golf, Holiday, Personal

CalendarDateTime calendar(const QDateTime &value) { return CalendarDateTime::fromQDateTime(value); }

// A sheet over the caller's values, with a prompter that plays the user.
struct Sheet
{
    ScriptedPrompter prompter;
    QTemporaryDir documents;
    Porp porp{QStringLiteral("Edit Contact"), prompter, documents.path()};

    Page5 *misc() const { return porp.page5(); }
    template <class W>
    W *control(int id) const
    {
        return controlAs<W>(misc(), id);
    }

    // Shows the sheet (on its first page) and, when asked, the Misc page.
    void show(bool showMisc = true)
    {
        porp.show();
        porp.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&porp));
        if (showMisc)
            porp.tabs()->setCurrentIndex(5);
    }
    void click(int id) const { QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton); }
    void accept() const
    {
        QTest::mouseClick(porp.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        QVERIFY(!porp.isVisible());
        QCOMPARE(porp.result(), int(QDialog::Accepted));
    }
};

// The dialog's list entries, or the selected ones only.
QStringList listed(QListWidget *list, bool selectedOnly = false)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (!selectedOnly || list->item(row)->isSelected())
            texts << list->item(row)->text();
    }
    return texts;
}

void clickEntry(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(found.size() == 1, qPrintable(text));
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// The date picked for a "None" that was left, taken as the current date: it
// is whichever day it was while the test ran.
bool isToday(const CalendarDateTime &value, const QDate &before)
{
    return value.date() == before || value.date() == QDate::currentDate();
}

} // namespace

Q_DECLARE_METATYPE(CalendarDateTime)

class TestMiscPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstShowAndClose_data();
    void firstShowAndClose();
    void noneButtons_data();
    void noneButtons();
    void touchingThePickerLeavesNone_data();
    void touchingThePickerLeavesNone();
    void pickedDateKeepsItsTimeOfDay();
    void untouchedDatesComeBackAsLoaded_data();
    void untouchedDatesComeBackAsLoaded();
    void aPageNeverShownKeepsTheCallersValues();

    void categoriesListIsSortedAndTextStaysAsTyped();
    void multipleCategories_data();
    void multipleCategories();
    void everyCategoryNameIsOffered();

    void editNotes_data();
    void editNotes();
};

// A local clock with summer time, so that a date that moved with the local
// time zone would show.
void TestMiscPage::initTestCase()
{
    qputenv("TZ", "America/New_York");
    tzset();
}

void TestMiscPage::firstShowAndClose_data()
{
    QTest::addColumn<QString>("dateStyle");
    QTest::addColumn<QDateTime>("given");
    QTest::addColumn<QString>("shown");

    const QDateTime date(QDate(2024, 3, 7), QTime(13, 14, 15, 16));
    QTest::newRow("no date") << "USA" << NoDateCalendar.toQDateTime() << "None";
    QTest::newRow("any day of 4501 shows None") << "EURO" << QDateTime(QDate(4501, 6, 30), QTime(8, 0)) << "None";
    QTest::newRow("USA") << "USA" << date << "03/07/2024";
    QTest::newRow("EURO") << "EURO" << date << "07.03.2024";
    QTest::newRow("any other style shows EURO") << "ISO" << date << "07.03.2024";
    QTest::newRow("a date at midnight") << "USA" << QDateTime(QDate(1970, 1, 1), QTime(0, 0)) << "01/01/1970";
    QTest::newRow("an hour the local clock skips")
        << "USA" << QDateTime(QDate(2024, 3, 10), QTime(2, 30), Qt::UTC) << "03/10/2024";
}

// The first show enters "None" for no date and the date style's format
// otherwise; accepting untouched gives back the given value, time of day
// included, also where "None" shows for it.
void TestMiscPage::firstShowAndClose()
{
    QFETCH(QString, dateStyle);
    QFETCH(QDateTime, given);
    QFETCH(QString, shown);
    const bool none = shown == QLatin1String("None");

    Sheet sheet;
    sheet.porp.dateStyle = dateStyle;
    sheet.porp.values.anniversary = calendar(given);
    sheet.porp.values.birthday = calendar(given);
    sheet.show();

    Page5 *misc = sheet.misc();
    QCOMPARE(misc->anniversaryNone, none ? DateShown::None : DateShown::Date);
    QCOMPARE(misc->birthdayNone, none ? DateShown::None : DateShown::Date);
    for (QDateTimeEdit *picker : {misc->anniversaryPicker(), misc->birthdayPicker()}) {
        QCOMPARE(picker->text(), shown);
        QCOMPARE(picker->displayFormat(), dateStyle == QLatin1String("USA") ? "MM/dd/yyyy" : "dd.MM.yyyy");
    }

    // Away to another page and back: still the same.
    sheet.porp.tabs()->setCurrentIndex(0);
    sheet.porp.tabs()->setCurrentIndex(5);
    QCOMPARE(misc->anniversaryPicker()->text(), shown);

    sheet.accept();
    QCOMPARE(sheet.porp.values.anniversary, calendar(given));
    QCOMPARE(sheet.porp.values.birthday, calendar(given));
}

void TestMiscPage::noneButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("anniversaryLeft");

    QTest::newRow("Anniversary's None") << Ids::IDC_ANNIVERSARY_NONE << false;
    QTest::newRow("Birthday's None") << Ids::IDC_BIRTHDAY_NONE << true;
}

// "None" turns its own date, even one just picked, to "None" and no date;
// the other date is left alone.
void TestMiscPage::noneButtons()
{
    QFETCH(int, button);
    QFETCH(bool, anniversaryLeft);

    Sheet sheet;
    const CalendarDateTime given = calendar(QDateTime(QDate(1990, 8, 9), QTime(10, 30)));
    sheet.porp.values.anniversary = given;
    sheet.porp.values.birthday = given;
    sheet.show();
    Page5 *misc = sheet.misc();
    QDateTimeEdit *pressed = anniversaryLeft ? misc->birthdayPicker() : misc->anniversaryPicker();
    QDateTimeEdit *other = anniversaryLeft ? misc->anniversaryPicker() : misc->birthdayPicker();

    // A date picked first, then "None".
    pressed->setFocus();
    QTest::keyClick(pressed, Qt::Key_Up);
    sheet.click(button);

    QCOMPARE(pressed->text(), QStringLiteral("None"));
    QCOMPARE(other->text(), QStringLiteral("08/09/1990"));
    QCOMPARE(misc->anniversaryNone, anniversaryLeft ? DateShown::Date : DateShown::None);
    QCOMPARE(misc->birthdayNone, anniversaryLeft ? DateShown::None : DateShown::Date);

    sheet.accept();
    QCOMPARE(sheet.porp.values.anniversary, anniversaryLeft ? given : NoDateCalendar);
    QCOMPARE(sheet.porp.values.birthday, anniversaryLeft ? NoDateCalendar : given);
}

void TestMiscPage::touchingThePickerLeavesNone_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("tapped") << "tap";
    QTest::newRow("reached with Tab") << "tab";
    QTest::newRow("calendar opened") << "calendar";
}

// Focusing the picker or opening its calendar leaves "None": the current
// date shows and is stored; the other date stays "None" and is stored as no
// date.
void TestMiscPage::touchingThePickerLeavesNone()
{
    QFETCH(QString, how);

    Sheet sheet;
    sheet.porp.dateStyle = QStringLiteral("EURO");
    const QDate before = QDate::currentDate();
    sheet.show();
    Page5 *misc = sheet.misc();
    QDateTimeEdit *picker = misc->anniversaryPicker();
    QCOMPARE(picker->text(), QStringLiteral("None"));

    if (how == QLatin1String("tap")) {
        // The tap lands on the picker's text, as a real one does.
        QTest::mouseClick(picker->findChild<QLineEdit *>(), Qt::LeftButton);
        QVERIFY(picker->hasFocus());
    } else if (how == QLatin1String("tab")) {
        sheet.control<QComboBox>(Ids::IDC_CATEGORIES_COMBO)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker);
    } else {
        QWidget *popup = picker->calendarWidget()->window();
        popup->show();
        QVERIFY(!picker->hasFocus());
        QCOMPARE(picker->calendarWidget()->selectedDate(), picker->date());
        popup->hide();
    }

    QCOMPARE(misc->anniversaryNone, DateShown::Date);
    QCOMPARE(misc->birthdayNone, DateShown::None);
    QVERIFY2(isToday(calendar(picker->dateTime()), before), qPrintable(picker->text()));
    QCOMPARE(picker->text(), picker->date().toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(misc->birthdayPicker()->text(), QStringLiteral("None"));

    sheet.accept();
    QVERIFY(isToday(sheet.porp.values.anniversary, before));
    QCOMPARE(sheet.porp.values.birthday, NoDateCalendar);
}

// A date changed in the picker keeps the value's time of day, through leaving
// the page, coming back and accepting.
void TestMiscPage::pickedDateKeepsItsTimeOfDay()
{
    Sheet sheet;
    sheet.porp.values.birthday = calendar(QDateTime(QDate(1980, 5, 6), QTime(23, 59, 58, 999)));
    sheet.show();
    QDateTimeEdit *picker = sheet.misc()->birthdayPicker();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Up); // the month, the first part shown
    QCOMPARE(picker->text(), QStringLiteral("06/06/1980"));

    sheet.porp.tabs()->setCurrentIndex(0);
    QCOMPARE(sheet.porp.values.birthday, calendar(QDateTime(QDate(1980, 6, 6), QTime(23, 59, 58, 999))));
    sheet.porp.tabs()->setCurrentIndex(5);
    QCOMPARE(picker->text(), QStringLiteral("06/06/1980"));

    sheet.accept();
    QCOMPARE(sheet.porp.values.birthday, calendar(QDateTime(QDate(1980, 6, 6), QTime(23, 59, 58, 999))));
    QCOMPARE(sheet.porp.values.anniversary, NoDateCalendar);
}

void TestMiscPage::untouchedDatesComeBackAsLoaded_data()
{
    QTest::addColumn<CalendarDateTime>("anniversary");
    QTest::addColumn<CalendarDateTime>("birthday");
    QTest::addColumn<QString>("changed"); // the picker the user changes, if any

    const CalendarDateTime year1604{1604, 2, 29, 10, 20, 30, 400};
    const CalendarDateTime ordinary{1985, 7, 14, 6, 30, 15, 123};
    const CalendarDateTime dayOf4501{4501, 6, 30, 8, 0, 0, 0};
    const CalendarDateTime beforePickers{50, 3, 1, 0, 0, 0, 0};
    const CalendarDateTime afterPickers{12000, 12, 31, 23, 59, 59, 999};
    for (const char *changed : {"", "anniversary", "birthday"}) {
        QTest::addRow("1604 and no date, %s changed", *changed ? changed : "none")
            << year1604 << NoDateCalendar << changed;
        QTest::addRow("an ordinary date and another day of 4501, %s changed", *changed ? changed : "none")
            << ordinary << dayOf4501 << changed;
        QTest::addRow("outside the pickers' years, %s changed", *changed ? changed : "none")
            << beforePickers << afterPickers << changed;
    }
}

// The page visited, left, visited again and accepted: a date whose picker
// the user did not change comes back exactly as loaded, "no date" and values
// the picker cannot show included; a changed one gives what it shows.
void TestMiscPage::untouchedDatesComeBackAsLoaded()
{
    QFETCH(CalendarDateTime, anniversary);
    QFETCH(CalendarDateTime, birthday);
    QFETCH(QString, changed);

    Sheet sheet;
    sheet.porp.values.anniversary = anniversary;
    sheet.porp.values.birthday = birthday;
    sheet.show();
    QDateTimeEdit *picker = changed == QLatin1String("anniversary") ? sheet.misc()->anniversaryPicker()
                            : changed == QLatin1String("birthday")  ? sheet.misc()->birthdayPicker()
                                                                    : nullptr;
    CalendarDateTime picked;
    if (picker) {
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Up);
        picked = calendar(picker->dateTime());
    }
    sheet.porp.tabs()->setCurrentIndex(0);
    sheet.porp.tabs()->setCurrentIndex(5);
    sheet.accept();

    QCOMPARE(sheet.porp.values.anniversary, changed == QLatin1String("anniversary") ? picked : anniversary);
    QCOMPARE(sheet.porp.values.birthday, changed == QLatin1String("birthday") ? picked : birthday);
    if (picker)
        QVERIFY(picked != (picker == sheet.misc()->birthdayPicker() ? birthday : anniversary));
}

// Accepted without opening "Misc": the dates are exactly the caller's, a day
// of 4501 included.
void TestMiscPage::aPageNeverShownKeepsTheCallersValues()
{
    Sheet sheet;
    const CalendarDateTime anniversary = calendar(QDateTime(QDate(4501, 3, 5), QTime(1, 2, 3, 4)));
    const CalendarDateTime birthday = calendar(QDateTime(QDate(1961, 12, 31), QTime(23, 0)));
    sheet.porp.values.anniversary = anniversary;
    sheet.porp.values.birthday = birthday;
    sheet.porp.values.categories = QStringLiteral("Business");
    sheet.porp.categoryNames = FourNames;
    sheet.show(false);
    sheet.accept();

    QCOMPARE(sheet.porp.values.anniversary, anniversary);
    QCOMPARE(sheet.porp.values.birthday, birthday);
    QCOMPARE(sheet.porp.values.categories, QStringLiteral("Business"));
}

// The list offers the non-empty names sorted without regard to case; the
// text shown is the categories text, and what is typed is kept as typed, even
// the start of a listed name.
void TestMiscPage::categoriesListIsSortedAndTextStaysAsTyped()
{
    Sheet sheet;
    sheet.porp.categoryNames = {"personal", "", "Business", "holiday", "Zeta", "apple"};
    sheet.porp.values.categories = QStringLiteral("Business, personal");
    sheet.show();
    auto *box = sheet.control<QComboBox>(Ids::IDC_CATEGORIES_COMBO);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    QCOMPARE(items, QStringList({"apple", "Business", "holiday", "personal", "Zeta"}));
    QCOMPARE(box->currentText(), QStringLiteral("Business, personal"));

    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "hol");
    sheet.accept();
    QCOMPARE(sheet.porp.values.categories, QStringLiteral("hol"));
}

void TestMiscPage::multipleCategories_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // typed over the stored text when not null
    QTest::addColumn<QStringList>("preselected");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("result");

    QTest::newRow("empty text: nothing preselected")
        << "" << QString() << QStringList{} << QStringList{"Holiday", "Business"} << Ids::IDOK << "Business, Holiday";
    QTest::newRow("stored text preselects")
        << "Business, Personal" << QString() << QStringList{"Business", "Personal"} << QStringList{} << Ids::IDOK
        << "Business, Personal";
    QTest::newRow("typed text preselects")
        << "Golf" << "Business, Personal" << QStringList{"Business", "Personal"} << QStringList{"Holiday"}
        << Ids::IDOK << "Business, Holiday, Personal";
    QTest::newRow("a name not offered preselects nothing, the choice replaces it")
        << "Travel" << QString() << QStringList{} << QStringList{"Golf"} << Ids::IDOK << "Golf";
    QTest::newRow("OK with nothing selected keeps the text")
        << "Personal" << QString() << QStringList{"Personal"} << QStringList{"Personal"} << Ids::IDOK << "Personal";
    QTest::newRow("Cancel keeps the text")
        << "Business" << QString() << QStringList{"Business"} << QStringList{"Holiday"} << Ids::IDCANCEL
        << "Business";
}

// "Multiple Categories" starts from the text as typed, preselects its names,
// and after OK with a selection puts the names in list order, ", " between.
void TestMiscPage::multipleCategories()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QStringList, preselected);
    QFETCH(QStringList, clicks);
    QFETCH(int, button);
    QFETCH(QString, result);

    Sheet sheet;
    sheet.porp.categoryNames = FourNames;
    sheet.porp.values.categories = stored;
    sheet.show();
    auto *box = sheet.control<QComboBox>(Ids::IDC_CATEGORIES_COMBO);
    if (!typed.isNull())
        box->setEditText(typed);

    QStringList entries;
    QStringList opened;
    sheet.prompter.dialogAnswers << [&](QDialog &dialog) {
        auto *list = controlAs<QListWidget>(&dialog, Ids::IDC_CATEGORY_LIST);
        entries = listed(list);
        opened = listed(list, true);
        for (const QString &name : clicks)
            clickEntry(list, name);
        QTest::mouseClick(controlAs<QPushButton>(&dialog, button), Qt::LeftButton);
        return dialog.result();
    };
    sheet.click(Ids::IDC_MULTIPLE_CATEGORIES);

    QVERIFY(sheet.prompter.dialogAnswers.isEmpty());
    QCOMPARE(entries, QStringList({"Business", "Golf", "Holiday", "Personal"}));
    QCOMPARE(opened, preselected);
    QCOMPARE(box->currentText(), result);
    sheet.accept();
    QCOMPARE(sheet.porp.values.categories, result);
}

// No fixed capacity: every one of 250 names is in the list and in the
// dialog, and the last can be chosen.
void TestMiscPage::everyCategoryNameIsOffered()
{
    Sheet sheet;
    for (int i = 0; i < 250; ++i)
        sheet.porp.categoryNames << QStringLiteral("Cat %1").arg(i, 3, 10, QLatin1Char('0')) << QString();
    sheet.show();
    QCOMPARE(sheet.control<QComboBox>(Ids::IDC_CATEGORIES_COMBO)->count(), 250);

    int offered = 0;
    sheet.prompter.dialogAnswers << [&](QDialog &dialog) {
        auto *list = controlAs<QListWidget>(&dialog, Ids::IDC_CATEGORY_LIST);
        offered = list->count();
        clickEntry(list, QStringLiteral("Cat 249"));
        QTest::mouseClick(controlAs<QPushButton>(&dialog, Ids::IDOK), Qt::LeftButton);
        return dialog.result();
    };
    sheet.click(Ids::IDC_MULTIPLE_CATEGORIES);
    QCOMPARE(offered, 250);
    sheet.accept();
    QCOMPARE(sheet.porp.values.categories, QStringLiteral("Cat 249"));
}

void TestMiscPage::editNotes_data()
{
    QTest::addColumn<bool>("ok");

    QTest::newRow("OK takes the edited note") << true;
    QTest::newRow("CANCEL keeps the note") << false;
}

// "Edit Notes" opens the page's note with no caption; OK brings the edited
// note back, CANCEL (answered OK) leaves it. The notes text shown stays.
void TestMiscPage::editNotes()
{
    QFETCH(bool, ok);

    Sheet sheet;
    const QByteArray note = encodeNote(NoteContent{QStringLiteral("Owes a call"), {}});
    sheet.porp.values.noteBlob = note;
    sheet.porp.values.notesText = QStringLiteral("Owes a call");
    sheet.show();
    auto *notesText = sheet.control<QPlainTextEdit>(Ids::IDC_NOTES_TEXT);
    QCOMPARE(notesText->toPlainText(), QStringLiteral("Owes a call"));

    QString opened;
    QString caption = QStringLiteral("(not opened)");
    sheet.prompter.dialogAnswers << [&](QDialog &dialog) {
        auto &notes = static_cast<CNotesDlg &>(dialog);
        opened = notes.inkControl()->typedText();
        caption = notes.caption;
        QTest::keyClicks(notes.inkControl()->textEditor(), "Today ");
        if (ok) {
            QTest::mouseClick(notes.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        } else {
            sheet.prompter.buttonAnswers << QMessageBox::Ok;
            QTest::mouseClick(controlAs<QPushButton>(&dialog, Ids::IDCANCEL), Qt::LeftButton);
        }
        return dialog.result();
    };
    sheet.click(Ids::IDC_EDIT_NOTES);

    QVERIFY(sheet.prompter.dialogAnswers.isEmpty());
    QCOMPARE(opened, QStringLiteral("Owes a call"));
    QVERIFY(caption.isEmpty());
    if (!ok)
        QCOMPARE(sheet.prompter.asked.last().text, QStringLiteral("ANY CHANGES WILL BE LOST, PRESS OK TO CONTINUE"));
    QCOMPARE(notesText->toPlainText(), QStringLiteral("Owes a call"));

    sheet.accept();
    const QString stored = decodeNote(sheet.porp.values.noteBlob).typed;
    if (ok) {
        QVERIFY2(stored.contains(QStringLiteral("Today ")) && stored.contains(QStringLiteral("Owes a call")),
                 qPrintable(stored));
    } else {
        QCOMPARE(sheet.porp.values.noteBlob, note);
    }
    QCOMPARE(sheet.porp.values.notesText, QStringLiteral("Owes a call"));
}

QTEST_MAIN(TestMiscPage)
#include "tst_miscpage.moc"
