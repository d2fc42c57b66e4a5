// Category filters and search driven through the running program: the
// category box, the "Multi Cat" dialog and the Search dialog, clicked as a user
// clicks them.

#include "support/ModeText.h"
#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/BrowserState.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "device/Device.h"
#include "res/ids.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Contacts listed in store order (the default sort): their last names are the
// row texts.
const QList<std::pair<const char *, const char *>> Contacts = {
    {"Ames", "Business, Personal"}, {"Baker", "Business"}, {"Cole", ""},
    {"Dunn", "Work"},               {"Eads", "Workshop"},  {"Finn", "work"},
};

// Cuts each row at its first comma, so a row without one comes back whole. The names keep the
// list's order, which makes the comparisons check sorting as well as filtering.
QStringList shownNames(CTelvaneView *view)
{
    QStringList names;
    for (const QString &row : view->rows().texts())
        names << row.section(u',', 0, 0);
    return names;
}

QStringList boxEntries(QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Plays the user in the several-category dialog: selects `names`, then OK.
std::function<int(QDialog &)> pickCategories(const QStringList &names)
{
    // The names are captured by value because the answer usually runs later, when the program
    // opens the dialog, and by then the caller's list is gone.
    return [names](QDialog &dialog) {
        auto *list = qobject_cast<QListWidget *>(findControl(&dialog, Ids::IDC_CATEGORY_LIST));
        // A name the list does not offer is skipped. Clicks add to what is already selected: with
        // "Business" preselected, clicking "Workshop" leaves both chosen.
        for (const QString &name : names) {
            const auto items = list->findItems(name, Qt::MatchExactly);
            if (!items.isEmpty())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        }
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDOK)), Qt::LeftButton);
        // Read after the click, so the answer is what the dialog itself decided, not a fixed
        // Accepted.
        return dialog.result();
    };
}

// Plays the user in the Search dialog: types `text`, unticks the groups not in
// `keep` (check box ids), then OK.
std::function<int(QDialog &)> searchFor(const QString &text, const QList<int> &keep)
{
    return [text, keep](QDialog &dialog) {
        QTest::keyClicks(qobject_cast<QLineEdit *>(findControl(&dialog, Ids::IDC_SEARCH_TEXT)), text);
        // Relies on the ids between these two being consecutive and each belonging to a check box
        // in the dialog.
        for (int id = Ids::IDC_INCLUDE_COMPNAME; id <= Ids::IDC_INCLUDE_MISC; ++id) {
            auto *box = qobject_cast<QCheckBox *>(findControl(&dialog, id));
            // Boxes in `keep` are left as the dialog opened them, not ticked. The click lands near
            // the left edge, on the indicator, because the middle of a wide check box can lie
            // beyond the part that reacts to clicks.
            if (!keep.contains(id) && box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDOK)), Qt::LeftButton);
        return dialog.result();
    };
}

} // namespace

// Each test runs its own program over its own data: init() fills the store, start() saves the
// settings and launches, cleanup() ends it. Dialog answers have to be queued before the action
// that opens the dialog.
class TestBrowserFilters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after a failed test too, so no program is carried over into the next one.
    void cleanup() { m_program.reset(); }

    void categoryBoxListsTheCollectedNames();
    void oneCategoryIsASubstringTest();
    void allListsEveryContact();
    void multiCategoryDialog_data();
    void multiCategoryDialog();
    void multiButtonPreselectsTheCategoryInForce();
    void searchWithinACategoryAndReset();
    void searchWithoutHitsLeavesNoSelection();
    void savedCategoryFilterAppliesAtStart();

private:
    CTelvaneView *start(const AppSettings &settings = AppSettings());

    std::unique_ptr<TestProgram> m_program;
};

void TestBrowserFilters::init()
{
    m_program = std::make_unique<TestProgram>();
    // The contacts are written before the program starts, through a store that is closed to this
    // function, so the program finds them at launch.
    device::Device device(m_program->dataRoot().root());
    ContactStore store;
    QVERIFY(store.open(device));
    for (const auto &[name, categories] : Contacts)
        ContactBuilder().last(name).categories(categories).addTo(store);
}

// Gives null on failure instead of using QVERIFY, whose bare return does not compile in a function
// with a result; callers verify the pointer.
CTelvaneView *TestBrowserFilters::start(const AppSettings &settings)
{
    // The settings must be on disk before the launch that reads them; if saving fails, the program
    // is not started.
    if (!settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Select) || !m_program->start())
        return nullptr;
    return m_program->app().view();
}

void TestBrowserFilters::categoryBoxListsTheCollectedNames()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    // Names stand in the order first met: Ames gives "Business" and "Personal", Baker adds nothing
    // new, Cole gives the empty name. "Work" and "work" count as different.
    QCOMPARE(m_program->app().state().categoryList,
             (QStringList{"Business", "Personal", "", "Work", "Workshop", "work"}));
    // The box drops the empty name and sorts the rest without regard to case, after its two fixed
    // entries.
    QCOMPARE(boxEntries(view->categoryBox()), (QStringList{"ALL", "MULTI", "Business", "Personal", "Work", "work", "Workshop"}));
}

// "Work" lists "Workshop" too, but not "work": the test is case-sensitive.
void TestBrowserFilters::oneCategoryIsASubstringTest()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    choose(view->categoryBox(), "Work");
    QCOMPARE(shownNames(view), (QStringList{"Dunn", "Eads"}));
    QCOMPARE(m_program->app().state().listFilterMode, FilterMode::Single);
    QCOMPARE(view->categoryBox()->currentText(), QStringLiteral("Work"));
    // Filtering selects the first row left: Dunn, fourth in the store, is now row 0.
    QCOMPARE(view->contactList()->currentSelection(), 0);
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Dunn"));

    // A sort command rebuilds through the filter in force.
    findCommand(m_program->app().mainFrame(), Ids::ID_NAME_SORT)->trigger();
    QCOMPARE(shownNames(view), (QStringList{"Dunn", "Eads"}));
}

void TestBrowserFilters::allListsEveryContact()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    // A filter is set first so that "ALL" has something to undo.
    choose(view->categoryBox(), "Business");
    QCOMPARE(shownNames(view), (QStringList{"Ames", "Baker"}));
    choose(view->categoryBox(), "ALL");
    QCOMPARE(shownNames(view).size(), Contacts.size());
    // "ALL" has no mode of its own, so Single does not by itself mean that the list is narrowed.
    QCOMPARE(m_program->app().state().listFilterMode, FilterMode::Single);
}

void TestBrowserFilters::multiCategoryDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("activeCount");

    const QStringList everyone{"Ames", "Baker", "Cole", "Dunn", "Eads", "Finn"};
    // "Personal" finds Ames and "work" finds Finn; Dunn's "Work" and Eads's "Workshop" differ in
    // case.
    QTest::newRow("two names: any of them") << true << QStringList{"Personal", "work"}
                                            << QStringList{"Ames", "Finn"} << "MULTI" << 2;
    // A single name goes into the box as a plain category, so the multiple count stays 0.
    QTest::newRow("one name: as if chosen in the box") << true << QStringList{"Workshop"}
                                                       << QStringList{"Eads"} << "Workshop" << 0;
    QTest::newRow("none: the list stays") << true << QStringList{} << everyone << "MULTI" << 0;
    QTest::newRow("cancel: the list stays") << false << QStringList{"Work"} << everyone << "MULTI" << 0;
}

void TestBrowserFilters::multiCategoryDialog()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, picked);
    QFETCH(QStringList, shown);
    QFETCH(QString, boxText);
    QFETCH(int, activeCount);

    CTelvaneView *view = start();
    QVERIFY(view);
    // With no answer queued the dialog counts as cancelled, so `picked` goes unused in that row.
    if (accept)
        m_program->prompter().dialogAnswers.append(pickCategories(picked));
    choose(view->categoryBox(), "MULTI");
    QCOMPARE(shownNames(view), shown);
    QCOMPARE(view->categoryBox()->currentText(), boxText);
    QCOMPARE(m_program->app().state().activeMultiCategoryCount, activeCount);
    // Shows that the queued answer was used. Without this, the row that picks nothing would also
    // pass if the dialog had never opened.
    QVERIFY(m_program->prompter().dialogAnswers.isEmpty());
}

void TestBrowserFilters::multiButtonPreselectsTheCategoryInForce()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    choose(view->categoryBox(), "Business");
    QStringList preselected;
    // Capturing by reference works here because the answer runs during the click below, while
    // `preselected` still exists.
    m_program->prompter().dialogAnswers.append([&preselected](QDialog &dialog) {
        auto *list = qobject_cast<QListWidget *>(findControl(&dialog, Ids::IDC_CATEGORY_LIST));
        // The selection is read before any click changes it.
        for (QListWidgetItem *item : list->selectedItems())
            preselected << item->text();
        return pickCategories({"Workshop"})(dialog);
    });
    QTest::mouseClick(view->multiCatButton(), Qt::LeftButton);
    QCOMPARE(preselected, QStringList{"Business"});
    // "Business" gives Ames and Baker, "Workshop" gives Eads. Dunn stays out, since "Work" does
    // not contain "Workshop".
    QCOMPARE(shownNames(view), (QStringList{"Ames", "Baker", "Eads"}));
    QCOMPARE(view->categoryBox()->currentText(), QStringLiteral("MULTI"));
    QCOMPARE(m_program->app().state().listFilterMode, FilterMode::Multi);
}

void TestBrowserFilters::searchWithinACategoryAndReset()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    CMainFrame *frame = m_program->app().mainFrame();
    // Refreshed before each look at the check marks, so that they reflect the current state. The
    // two commands work as a pair: Reset is checked while no search is on, Search while one is.
    frame->updateCommandUi();
    QVERIFY(findCommand(frame, Ids::ID_SEARCH_RESET)->isChecked());
    QVERIFY(!findCommand(frame, Ids::ID_SEARCH)->isChecked());

    choose(view->categoryBox(), "Business");
    m_program->prompter().dialogAnswers.append(searchFor("bak", {Ids::IDC_INCLUDE_COMPNAME}));
    findCommand(frame, Ids::ID_SEARCH)->trigger();
    // "bak" finds "Baker", so the search ignores case, unlike the category test.
    QCOMPARE(shownNames(view), QStringList{"Baker"});
    frame->updateCommandUi();
    QVERIFY(findCommand(frame, Ids::ID_SEARCH)->isChecked());
    QVERIFY(!findCommand(frame, Ids::ID_SEARCH_RESET)->isChecked());

    // Another category keeps the search: only its hits are listed.
    choose(view->categoryBox(), "Personal");
    // Only Ames is in "Personal" and only Baker is a hit, so nothing satisfies both.
    QVERIFY(view->rows().empty());

    findCommand(frame, Ids::ID_SEARCH_RESET)->trigger();
    // Reset drops the search but keeps the category, so Ames returns alone, not all six contacts.
    QCOMPARE(shownNames(view), QStringList{"Ames"});
    frame->updateCommandUi();
    QVERIFY(findCommand(frame, Ids::ID_SEARCH_RESET)->isChecked());

    // A cancelled search changes nothing.
    findCommand(frame, Ids::ID_SEARCH)->trigger();
    QCOMPARE(m_program->app().state().searchActive, SearchMode::Off);
    QCOMPARE(shownNames(view), QStringList{"Ames"});
}

void TestBrowserFilters::searchWithoutHitsLeavesNoSelection()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    m_program->prompter().dialogAnswers.append(searchFor("zebra", {Ids::IDC_INCLUDE_COMPNAME, Ids::IDC_INCLUDE_MISC}));
    findCommand(m_program->app().mainFrame(), Ids::ID_SEARCH)->trigger();
    QVERIFY(view->rows().empty());
    // An empty list has no selected row, and the current contact is then one with record index -1.
    QCOMPARE(view->contactList()->currentSelection(), -1);
    QCOMPARE(view->currentContact().recordIndex, -1);
}

void TestBrowserFilters::savedCategoryFilterAppliesAtStart()
{
    AppSettings settings;
    settings.categoryFilter = "Business";
    // No category is chosen in this test, so the narrowed list can come only from the saved
    // settings.
    CTelvaneView *view = start(settings);
    QVERIFY(view);
    QCOMPARE(shownNames(view), (QStringList{"Ames", "Baker"}));
    QCOMPARE(view->categoryBox()->currentText(), QStringLiteral("Business"));
}

QTEST_MAIN(TestBrowserFilters)
#include "tst_browserfilters.moc"
