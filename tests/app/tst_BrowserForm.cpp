/*
 * Checks the browser form: the kind, place and name of its controls, the Tab order, the tab texts,
 * the row height, and which controls Select View and Page View show. init() makes a fresh
 * TestProgram before each test function and data row but does not start it. Each test calls
 * start() itself, which leaves room to write a settings file first, as
 * startsInTheViewModeOfTheState does. Controls are found by id below the view, and view changes go
 * through the frame's commands.
 */
#include "support/ModeText.h"
#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/ui/CTelvaneView.h"
#include "res/ids.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include "browser/ui/CContactListBox.h"
#include "settings/AppSettings.h"
#include <QTabBar>
#include <QTest>

namespace {

// The buttons that Select View shows and Page View hides on whatever page. The "Notes" button is
// left out because it comes and goes with the detail box.
const QList<int> GroupButtons{Ids::IDC_COMPNAME_BUTTON, Ids::IDC_TEL_BUTTON, Ids::IDC_MOBILE_BUTTON,
                              Ids::IDC_ADDRESS_BUTTON, Ids::IDC_WEB_BUTTON, Ids::IDC_MISC_BUTTON};

// False for a hidden control and also for an id that has no control. isVisible() needs visible
// parents too, so the answer means something only after start() has shown the frame.
bool shown(QWidget *view, int id)
{
    QWidget *control = findControl(view, id);
    return control && control->isVisible();
}

} // namespace

class TestBrowserForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void findLabel();
    void tabOrder();
    void letterAndPageTabs();
    void listRowsAreThirteenPixelsHigh();
    void pageView_data();
    void pageView();
    void startsInTheViewModeOfTheState();

private:
    std::unique_ptr<TestProgram> m_program;
    CTelvaneView *m_view = nullptr;
};

void TestBrowserForm::init()
{
    m_program = std::make_unique<TestProgram>();
}

// Runs after a failed test as well, so a program left halfway by a failing check still ends before
// the next one is made.
void TestBrowserForm::cleanup()
{
    m_program.reset();
    m_view = nullptr;
}

void TestBrowserForm::controls_data()
{
    // The ids stand as numbers, so a control whose id changes is no longer found and its row
    // fails.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("type");
    // x, y, width and height. Neighbours may overlap: "multi cat" ends at 102 + 47 = 149, while
    // "category" begins at 147.
    QTest::addColumn<QRect>("place"); // view pixels
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("visibleInSelectView");

    QTest::newRow("letter tabs") << 1001 << "QTabBar" << QRect(0, 0, 240, 20) << "Letters" << true;
    QTest::newRow("contact list") << 1000 << "QListView" << QRect(0, 20, 240, 92) << "Contacts" << true;
    QTest::newRow("find box") << 1002 << "QLineEdit" << QRect(26, 115, 75, 20) << "Find" << true;
    QTest::newRow("multi cat") << 1025 << "QPushButton" << QRect(102, 115, 47, 20) << "Multi Cat" << true;
    QTest::newRow("category") << 1003 << "QComboBox" << QRect(147, 115, 95, 20) << "Category" << true;
    QTest::newRow("comp") << 1019 << "QPushButton" << QRect(0, 137, 45, 16) << "Comp" << true;
    QTest::newRow("bus") << 1005 << "QPushButton" << QRect(0, 151, 45, 15) << "Bus" << true;
    QTest::newRow("cell") << 1039 << "QPushButton" << QRect(0, 164, 45, 16) << "Cell" << true;
    QTest::newRow("bus add") << 1004 << "QPushButton" << QRect(0, 179, 45, 32) << "Bus Add" << true;
    QTest::newRow("email") << 1007 << "QPushButton" << QRect(0, 210, 45, 16) << "Email" << true;
    QTest::newRow("cat") << 1009 << "QPushButton" << QRect(0, 224, 45, 18) << "Cat" << true;
    QTest::newRow("notes") << 1042 << "QPushButton" << QRect(0, 241, 45, 29) << "Notes" << true;
    QTest::newRow("detail box") << 1011 << "QPlainTextEdit" << QRect(48, 241, 194, 29) << "Notes" << true;
    // The page tabs cover the same rows as the "Comp" and "Bus" buttons (y from 138), so they are
    // hidden while Select View shows those buttons.
    QTest::newRow("page tabs") << 1034 << "QTabBar" << QRect(0, 138, 240, 21) << "Pages" << false;
}

void TestBrowserForm::controls()
{
    QFETCH(int, id);
    QFETCH(QString, type);
    QFETCH(QRect, place);
    QFETCH(QString, name);
    QFETCH(bool, visibleInSelectView);

    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    QWidget *control = findControl(view, id);
    QVERIFY(control);
    // geometry() is relative to the parent, so the places are view pixels only while the control
    // is a direct child of the view.
    QCOMPARE(control->parentWidget(), view);
    // inherits() accepts subclasses, so a control may be a class of the program's own built on the
    // named Qt class.
    QVERIFY(control->inherits(type.toLatin1()));
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->accessibleName(), name);
    QCOMPARE(control->isVisible(), visibleInSelectView);
    // simplified() turns line breaks and runs of spaces into single spaces, so a caption broken
    // over two lines still matches the one-line name.
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text().simplified(), name);
}

void TestBrowserForm::findLabel()
{
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    QLabel *label = nullptr;
    // The label is looked up by its text rather than by an id; should several match, the last one
    // is taken.
    for (QLabel *candidate : view->findChildren<QLabel *>())
        if (candidate->text() == "Find")
            label = candidate;
    QVERIFY(label);
    QCOMPARE(label->geometry(), QRect(2, 119, 21, 13));
    QCOMPARE(label->buddy(), findControl(view, Ids::IDC_FIND));
}

void TestBrowserForm::tabOrder()
{
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    // The controls that Tab visits, in the order it visits them; the group
    // buttons and "Notes" are pressed with the stylus only.
    QList<int> visited;
    // The focus chain is a ring through the widgets of the window, so the walk ends when it comes
    // back to the view.
    for (QWidget *widget = view->nextInFocusChain(); widget != view; widget = widget->nextInFocusChain()) {
        // Inner parts of a control, such as a list's viewport, are in the chain too; asking for
        // the view as parent leaves them out.
        if (widget->parentWidget() == view && (widget->focusPolicy() & Qt::TabFocus))
            visited.append(widget->property(ControlIdProperty).toInt());
    }
    // The walk does not ask whether a control is visible, so the page tabs are expected at the end
    // although Select View hides them.
    QCOMPARE(visited, (QList<int>{Ids::IDC_LETTER_TABS, Ids::IDC_CONTACT_LIST, Ids::IDC_FIND, Ids::IDC_MULTI_CAT,
                                  Ids::IDC_CATEGORY, Ids::IDC_DETAIL, Ids::IDC_PAGE_TABS}));
}

void TestBrowserForm::letterAndPageTabs()
{
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    auto *letters = controlAs<QTabBar>(view, Ids::IDC_LETTER_TABS);
    QVERIFY(letters);
    QCOMPARE(letters->count(), 26);
    for (int i = 0; i < 26; ++i) {
        QCOMPARE(letters->tabText(i), QString(QChar('A' + i)));
        // 26 tabs of 15 pixels need 390, more than the bar's width of 240, so this also shows that
        // the tabs are not squeezed to fit.
        QCOMPARE(letters->tabRect(i).size(), QSize(15, 16));
    }
    auto *pages = controlAs<QTabBar>(view, Ids::IDC_PAGE_TABS);
    QVERIFY(pages);
    QStringList texts;
    for (int i = 0; i < pages->count(); ++i)
        texts << pages->tabText(i);
    // The order matters beyond the texts: a tab's position is the pageTab number, so "Mobile" is 2
    // and "Misc" is 5 in the tests below.
    QCOMPARE(texts, (QStringList{"Com/Name", "Tel", "Mobile", "Add", "Web", "Misc"}));
}

void TestBrowserForm::listRowsAreThirteenPixelsHigh()
{
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    // The rows go straight into the list's model, so the test needs no contacts on the device.
    view->contactListModel()->setRows(RowList::fromTexts({"Able", "Baker", "Charlie"}));
    auto *list = controlAs<QListView>(view, Ids::IDC_CONTACT_LIST);
    QVERIFY(list);
    // visualRect() is the place the view really laid out for the row, not a hint that it might
    // overrule.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(list->visualRect(list->model()->index(row, 0)).height(), 13);
}

void TestBrowserForm::pageView_data()
{
    QTest::addColumn<int>("pageTab");
    QTest::addColumn<bool>("notesShown");

    QTest::newRow("misc page shows the detail box") << 5 << true;
    QTest::newRow("mobile page hides it") << 2 << false;
}

void TestBrowserForm::pageView()
{
    QFETCH(int, pageTab);
    QFETCH(bool, notesShown);

    QVERIFY(m_program->start());
    CTelvaneApp &app = m_program->app();
    CTelvaneView *view = app.view();
    CMainFrame *frame = app.mainFrame();
    QMenu *tools = frame->menuBar()->actions().at(1)->menu();
    // Set before the command, because entering Page View takes the page from the settings:
    // currentPageTab is checked against this number below.
    app.settings().pageTab = pageTab;

    findCommand(frame, Ids::ID_PAGE_VIEW)->trigger();
    QCOMPARE(app.state().currentViewMode, ViewMode::Page);
    QCOMPARE(app.state().currentPageTab, pageTab);
    QVERIFY(shown(view, Ids::IDC_PAGE_TABS));
    QCOMPARE(controlAs<QTabBar>(view, Ids::IDC_PAGE_TABS)->currentIndex(), pageTab);
    // The id is put into the failure message, since the line alone would not tell which button of
    // the loop failed.
    for (int id : GroupButtons)
        QVERIFY2(!shown(view, id), qPrintable(QString::number(id)));
    QCOMPARE(shown(view, Ids::IDC_DETAIL), notesShown);
    QCOMPARE(shown(view, Ids::IDC_NOTES_BUTTON), notesShown);
    // The menu is opened before its check marks are read, and hidden again before the next
    // command.
    tools->popup(QPoint(0, 0));
    QVERIFY(findCommand(frame, Ids::ID_PAGE_VIEW)->isChecked());
    QVERIFY(!findCommand(frame, Ids::ID_SELECT_VIEW)->isChecked());
    tools->hide();

    findCommand(frame, Ids::ID_SELECT_VIEW)->trigger();
    QCOMPARE(app.state().currentViewMode, ViewMode::Select);
    QVERIFY(!shown(view, Ids::IDC_PAGE_TABS));
    for (int id : GroupButtons)
        QVERIFY2(shown(view, id), qPrintable(QString::number(id)));
    // Select View shows these two whatever the page was, so the "Mobile" row proves that they come
    // back after being hidden.
    QVERIFY(shown(view, Ids::IDC_DETAIL));
    QVERIFY(shown(view, Ids::IDC_NOTES_BUTTON));
    tools->popup(QPoint(0, 0));
    QVERIFY(!findCommand(frame, Ids::ID_PAGE_VIEW)->isChecked());
    QVERIFY(findCommand(frame, Ids::ID_SELECT_VIEW)->isChecked());
    tools->hide();

    // The saved view mode belongs to the Setup dialog alone.
    QCOMPARE(app.settings().viewMode, ViewMode::Select);
}

void TestBrowserForm::startsInTheViewModeOfTheState()
{
    // A settings file saved in Page View on the "Misc" page.
    AppSettings saved;
    saved.pageTab = 5;
    // Must happen before start(), which reads the file. The view mode goes in as an argument of
    // its own; saved.viewMode is left at its default.
    QVERIFY(saved.save(m_program->dataRoot().root().settingsFile(), ViewMode::Page));
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    QVERIFY(shown(view, Ids::IDC_PAGE_TABS));
    QCOMPARE(controlAs<QTabBar>(view, Ids::IDC_PAGE_TABS)->currentIndex(), 5);
    // Page 5 is "Misc", the page that shows the detail box and its button, so the saved page is in
    // force and not just the selected tab.
    QVERIFY(shown(view, Ids::IDC_DETAIL));
    QVERIFY(shown(view, Ids::IDC_NOTES_BUTTON));
    QVERIFY(!shown(view, Ids::IDC_COMPNAME_BUTTON));
    QVERIFY(findCommand(m_program->app().mainFrame(), Ids::ID_PAGE_VIEW)->isChecked());
}

QTEST_MAIN(TestBrowserForm)
#include "tst_BrowserForm.moc"
