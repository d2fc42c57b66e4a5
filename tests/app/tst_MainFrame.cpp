/*
 * Checks the main frame's menus, tool bar, shortcuts and sort check marks against fixed tables, on
 * a program that init() starts afresh and cleanup() tears down around every test row. The _data
 * methods supply rows that the test of the same name fetches. Menu items, buttons and shortcuts
 * are found by command id, and the tests expect one shared QAction behind each command. Menus are
 * opened before their states are read, because the states are set at that moment.
 */
#include "support/ModeText.h"
#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "res/ids.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace {

const QList<int> SortCommands{Ids::ID_COMPANY_SORT, Ids::ID_NAME_SORT, Ids::ID_DEFAULT_SORT};

// Null when the bar has no such entry or the entry opens no menu. The index is not checked for
// being negative; the tests pass 0 for File and 1 for Tools.
QMenu *popup(CMainFrame *frame, int index)
{
    const QList<QAction *> top = frame->menuBar()->actions();
    return index < top.size() ? top.at(index)->menu() : nullptr;
}

// Opens `menu` as the user would, and gives the ids of its checked items.
QList<int> checkedWhenOpened(QMenu *menu)
{
    // popup() returns at once, unlike exec(), so the items can be read while the menu is open.
    menu->popup(QPoint(0, 0));
    QList<int> checked;
    // The result lists every checked item, so comparing it with a one-element list proves both
    // that the right item is marked and that no other is.
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->isChecked())
            checked << action->data().toInt();
    menu->hide();
    return checked;
}

} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, so a command triggered in one row
    // cannot colour the next.
    void init();
    void cleanup();

    void menuTitles();
    void menuItems_data();
    void menuItems();
    void menuHoldsNothingElse();
    void toolBar();
    void accelerators_data();
    void accelerators();
    void oneSortCheckMarkFollowsTheCommand_data();
    void oneSortCheckMarkFollowsTheCommand();

private:
    std::unique_ptr<TestProgram> m_program;
    // Borrowed from the program and valid only while m_program lives.
    CMainFrame *m_frame = nullptr;
};

void TestMainFrame::init()
{
    m_program = std::make_unique<TestProgram>();
    // A failure here makes Qt Test skip the test function, so the tests can use m_frame without
    // checking that the start succeeded.
    QVERIFY(m_program->start());
    m_frame = m_program->app().mainFrame();
}

void TestMainFrame::cleanup()
{
    m_program.reset();
    m_frame = nullptr;
}

void TestMainFrame::menuTitles()
{
    const QList<QAction *> top = m_frame->menuBar()->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top.at(0)->text(), QString("&File"));
    QCOMPARE(top.at(1)->text(), QString("Tools"));
}

void TestMainFrame::menuItems_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text"); // empty: a separator
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");

    // The ids are written as numbers, not taken from res/ids.h, so a changed constant there shows
    // up as a failing row.
    struct Row { int menu; const char *text; int id; bool enabled; };
    const Row rows[] = {
        {0, "&About", 57664, true}, {0, "", 0, false}, {0, "Send IR", 32785, true},
        {0, "Rec IR", 32784, true}, {0, "Sync", 32800, true}, {0, "Sync Accounts...", 32801, true},
        {0, "", 0, false}, {0, "Company Sort", 32774, true},
        {0, "Name Sort", 32775, true}, {0, "Default Sort", 32795, true}, {0, "", 0, false},
        {0, "Setup", 32781, true}, {0, "", 0, false}, {0, "E&xit", 57665, true},
        {1, "Delete", 32773, true}, {1, "Add", 32772, true}, {1, "Edit", 32771, true},
        {1, "", 0, false}, {1, "Select View", 32783, true}, {1, "Page View", 32782, true},
        {1, "", 0, false}, {1, "Search", 32793, true}, {1, "Search Reset", 32794, true},
        {1, "", 0, false}, {1, "Set", 32786, true}, {1, "Un Set", 32787, true},
    };
    // One counter per menu, so the rows must stand in menu order. "Send IR", the third File row,
    // gets position 2; "Delete" follows 14 File rows in the table but gets position 0 in Tools.
    int position[2] = {0, 0};
    for (const Row &row : rows) {
        const int at = position[row.menu]++;
        // The position is part of the row's name because separators have no text: the first two
        // File separators become "File 1" and "File 6" and can be told apart.
        QTest::addRow("%s %d %s", row.menu == 0 ? "File" : "Tools", at, row.text)
            << row.menu << at << QString(row.text) << row.id << row.enabled;
    }
}

void TestMainFrame::menuItems()
{
    QFETCH(int, menu);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(int, id);
    QFETCH(bool, enabled);

    QMenu *popupMenu = popup(m_frame, menu);
    QVERIFY(popupMenu);
    popupMenu->popup(QPoint(0, 0)); // states are set as the menu opens
    const QList<QAction *> items = popupMenu->actions();
    // QList::at needs a valid index, so a menu that is too short must fail here first.
    QVERIFY(position < items.size());
    QAction *item = items.at(position);
    if (text.isEmpty()) {
        QVERIFY(item->isSeparator());
    } else {
        QVERIFY(!item->isSeparator());
        QCOMPARE(item->text(), text);
        QCOMPARE(item->data().toInt(), id);
        QCOMPARE(item->isEnabled(), enabled);
        // The lookup by id has to give this very action, not another one with the same text.
        QCOMPARE(findCommand(m_frame, id), item);
    }
    popupMenu->hide();
}

void TestMainFrame::menuHoldsNothingElse()
{
    // menuItems looks only at the positions it lists and would miss an extra item at the end. The
    // totals include separators: 10 items and 4 separators in File, 9 and 3 in Tools. A row added
    // to the table needs its count raised here.
    QCOMPARE(popup(m_frame, 0)->actions().size(), 14);
    QCOMPARE(popup(m_frame, 1)->actions().size(), 12);
}

void TestMainFrame::toolBar()
{
    auto *bar = qobject_cast<QToolBar *>(findControl(m_frame, Ids::CommandBarId));
    QVERIFY(bar);
    QCOMPARE(bar->iconSize(), QSize(19, 16));
    // 0 stands for a separator, so this is five buttons in three groups.
    const QList<int> expected{Ids::ID_ADD, Ids::ID_EDIT, 0, Ids::ID_SET, 0, Ids::ID_PAGE_VIEW, Ids::ID_SELECT_VIEW};
    const QList<QAction *> buttons = bar->actions();
    // Compared before the loop, which indexes `buttons` by the positions of `expected`.
    QCOMPARE(buttons.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (expected.at(i) == 0) {
            QVERIFY(buttons.at(i)->isSeparator());
            continue;
        }
        // The same command as the menu item, with a picture of its own.
        QCOMPARE(buttons.at(i), findCommand(m_frame, expected.at(i)));
        QVERIFY(!buttons.at(i)->icon().isNull());
        // QToolBar hides buttons that do not fit its width, so this also checks that all of them
        // have room.
        QVERIFY(bar->widgetForAction(buttons.at(i))->isVisible());
    }
    // The program starts in the select view, and of the two view commands only that one is marked.
    QVERIFY(findCommand(m_frame, Ids::ID_SELECT_VIEW)->isChecked());
    QVERIFY(!findCommand(m_frame, Ids::ID_PAGE_VIEW)->isChecked());
}

void TestMainFrame::accelerators_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("Ctrl+N") << QKeySequence(Qt::CTRL | Qt::Key_N) << 57600 << true;
    QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL | Qt::Key_O) << 57601 << true;
    // From here on the commands are expected to be disabled: their shortcuts are there, but
    // pressing them does nothing.
    QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << 57603 << false;
    QTest::newRow("Ctrl+Z") << QKeySequence(Qt::CTRL | Qt::Key_Z) << 57643 << false;
    QTest::newRow("Ctrl+X") << QKeySequence(Qt::CTRL | Qt::Key_X) << 57635 << false;
    QTest::newRow("Ctrl+C") << QKeySequence(Qt::CTRL | Qt::Key_C) << 57634 << false;
    QTest::newRow("Ctrl+V") << QKeySequence(Qt::CTRL | Qt::Key_V) << 57637 << false;
    // This row and the next three give second keys to commands already listed: 57643, 57635, 57634
    // and 57637 each appear twice.
    QTest::newRow("Alt+Backspace") << QKeySequence(Qt::ALT | Qt::Key_Backspace) << 57643 << false;
    QTest::newRow("Shift+Delete") << QKeySequence(Qt::SHIFT | Qt::Key_Delete) << 57635 << false;
    QTest::newRow("Ctrl+Insert") << QKeySequence(Qt::CTRL | Qt::Key_Insert) << 57634 << false;
    QTest::newRow("Shift+Insert") << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << 57637 << false;
    QTest::newRow("F6") << QKeySequence(Qt::Key_F6) << 57680 << false;
    QTest::newRow("Shift+F6") << QKeySequence(Qt::SHIFT | Qt::Key_F6) << 57681 << false;
}

void TestMainFrame::accelerators()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, id);
    QFETCH(bool, enabled);

    QAction *action = findCommand(m_frame, id);
    QVERIFY(action);
    // A test for membership, not equality, because one command may have several shortcuts, such as
    // Ctrl+Z and Alt+Backspace for 57643.
    QVERIFY(action->shortcuts().contains(keys));
    QCOMPARE(action->isEnabled(), enabled);
}

void TestMainFrame::oneSortCheckMarkFollowsTheCommand_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<SortMode>("mode");
    QTest::addColumn<QString>("compNameField");

    // Each row starts from a different sort than the one it chooses, so the mark has to move. Only
    // the name sort puts "Name" in the field; the company and default sorts both give "Comp", so
    // the mode is compared as well.
    QTest::newRow("name after company") << int(Ids::ID_COMPANY_SORT) << int(Ids::ID_NAME_SORT) << SortMode::Name
                                        << "Name";
    QTest::newRow("company after name") << int(Ids::ID_NAME_SORT) << int(Ids::ID_COMPANY_SORT) << SortMode::Company
                                        << "Comp";
    QTest::newRow("default after name") << int(Ids::ID_NAME_SORT) << int(Ids::ID_DEFAULT_SORT) << SortMode::Default
                                        << "Comp";
}

void TestMainFrame::oneSortCheckMarkFollowsTheCommand()
{
    QFETCH(int, before);
    QFETCH(int, chosen);
    QFETCH(SortMode, mode);
    QFETCH(QString, compNameField);

    QMenu *file = popup(m_frame, 0);
    // At start the working state's sort mode, "Default", carries the mark.
    QCOMPARE(checkedWhenOpened(file), QList<int>{Ids::ID_DEFAULT_SORT});

    // The first command takes the mark away from "Default", the second from the first. In the
    // third row the mark goes from default to name and back, which shows that the default can be
    // chosen again.
    findCommand(m_frame, before)->trigger();
    QCOMPARE(checkedWhenOpened(file), QList<int>{before});
    findCommand(m_frame, chosen)->trigger();
    QCOMPARE(checkedWhenOpened(file), QList<int>{chosen});

    const BrowserState &state = m_program->app().state();
    QCOMPARE(state.currentSortMode, mode);
    QCOMPARE(state.currentField[int(FieldGroup::CompName)], compNameField);
    // The saved sort mode belongs to the Setup dialog alone.
    QCOMPARE(m_program->app().settings().sortMode, SortMode::Default);
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainFrame)
#include "tst_MainFrame.moc"
