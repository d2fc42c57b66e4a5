// A contact's own view choice through the running program: Set and Un Set,
// their check marks and when they are offered, and the contact list's hold
// menu, whose telephone choice is stored with the contact and shown by the
// list.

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
#include "widgets/CommandMap.h"
#include "widgets/TitleRow.h"
#include "data/PimAccess.h"

#include <QAction>
#include <QWindow>
#include <QMenu>
#include <QTest>
#include <QTabBar>
#include <QTimer>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// The stored view preference of the contact with this last name, as a fresh
// program reads it.
QString storedPreference(const DataRoot &root, const QString &lastName)
{
    device::Device device(root);
    ContactStore store;
    if (!store.open(device))
        return QStringLiteral("(not open)");
    for (int i = 0; i < store.recordCount(); ++i) {
        if (store.seekToPosition(i) && store.readCurrent()
            && store.currentRecord().text(PropId::LastName) == lastName)
            return store.currentRecord().text(PropId::ViewPreference);
    }
    return QStringLiteral("(none)");
}

QString codes(const QString &text)
{
    QStringList numbers;
    for (const QChar unit : text)
        numbers << QString::number(unit.unicode());
    return numbers.join(u',');
}

// Presses and releases the right mouse button on `point` of the list's
// viewport through the program's window, as the pointer does: the window
// gives the list the press and then the context-menu event it makes of it.
// `play` sees the contact menu that opens (null when none does) and chooses
// from it or closes it.
void holdOn(CContactListBox *list, QPoint point, const std::function<void(QMenu *)> &play)
{
    QWidget *window = list->window();
    bool played = false;
    QTimer::singleShot(0, list, [&] {
        played = true;
        auto *menu = window->findChild<QMenu *>(QStringLiteral("contactMenu"));
        if (menu && !menu->isVisible())
            menu = nullptr;
        play(menu);
        // A menu `play` left open (a failed check) is closed, so the test goes on.
        if (menu && menu->isVisible())
            menu->close();
    });
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, list->viewport()->mapTo(window, point));
    if (!played) {
        QApplication::processEvents();
        QVERIFY(played);
    }
}

} // namespace

class TestViewPreference : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void setStoresTheShownFields();
    void unsetRemovesThem();
    void offeredInSelectViewOnly();
    void holdMenuOnTheSelectedRowOnly();
    void cellChoiceIsStoredAndListed();
    void letterArrowsFlipBetweenTheEnds();
    void appointmentAndTaskOpenTheirDialogs_data();
    void appointmentAndTaskOpenTheirDialogs();
    void appointmentMadeFromTheMenuIsStored();

private:
    CTelvaneView *start();
    CommandUi stateOf(int id) { return m_program->app().mainFrame()->commandMap().state(id); }

    std::unique_ptr<TestProgram> m_program;
};

void TestViewPreference::init()
{
    m_program = std::make_unique<TestProgram>();
    device::Device device(m_program->dataRoot().root());
    ContactStore store;
    QVERIFY(store.open(device));
    // Every field the chosen defaults show is filled, so none is skipped.
    ContactBuilder()
        .last("Ames")
        .first("Ann")
        .homeTel("555-0101")
        .mobileTel("555-0199")
        .text(PropId::Business2Tel, "555-0102")
        .text(PropId::Pager, "555-0103")
        .text(PropId::OtherStreet, "1 Other Road")
        .text(PropId::WebPage, "www.example.org")
        .birthday(CalendarDateTime{1980, 2, 3, 0, 0, 0, 0})
        .addTo(store);
    ContactBuilder().last("Baker").homeTel("555-0201").addTo(store);
}

CTelvaneView *TestViewPreference::start()
{
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    const char *fields[] = {"Name", "Bus2", "Pager", "Other", "Web", "Birth"};
    for (int group = 0; group < 6; ++group)
        settings.defaultField(group) = QString::fromLatin1(fields[group]);
    if (!settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Select) || !m_program->start())
        return nullptr;
    return m_program->app().view();
}

void TestViewPreference::setStoresTheShownFields()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Ames"));
    QVERIFY(stateOf(Ids::ID_UNSET).checked);
    findCommand(m_program->app().mainFrame(), Ids::ID_SET)->trigger();

    QCOMPARE(codes(storedPreference(m_program->dataRoot().root(), "Ames")), QStringLiteral("2,5,2,3,4,3"));
    QVERIFY(stateOf(Ids::ID_SET).checked);
    QVERIFY(!stateOf(Ids::ID_UNSET).checked);
    QCOMPARE(view->contactList()->currentSelection(), 0);

    // Selected again, the contact shows its own choice.
    view->contactList()->setCurrentSelection(1);
    view->LoadSelectedContact();
    view->contactList()->setCurrentSelection(0);
    view->LoadSelectedContact();
    QCOMPARE(m_program->app().state().currentFieldIndex, (std::array<int, 6>{2, 5, 2, 3, 4, 3}));
}

void TestViewPreference::unsetRemovesThem()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    findCommand(m_program->app().mainFrame(), Ids::ID_SET)->trigger();
    view->contactList()->setCurrentSelection(0);
    findCommand(m_program->app().mainFrame(), Ids::ID_UNSET)->trigger();
    QCOMPARE(storedPreference(m_program->dataRoot().root(), "Ames"), QString());
    QVERIFY(stateOf(Ids::ID_UNSET).checked);
    QVERIFY(!stateOf(Ids::ID_SET).checked);
    QCOMPARE(view->contactList()->currentSelection(), 0);
}

void TestViewPreference::offeredInSelectViewOnly()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    QVERIFY(stateOf(Ids::ID_SET).enabled);
    QVERIFY(stateOf(Ids::ID_UNSET).enabled);
    findCommand(m_program->app().mainFrame(), Ids::ID_PAGE_VIEW)->trigger();
    QVERIFY(!stateOf(Ids::ID_SET).enabled);
    QVERIFY(!stateOf(Ids::ID_UNSET).enabled);
}

void TestViewPreference::holdMenuOnTheSelectedRowOnly()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    CContactListBox *list = view->contactList();
    const QRect selected = list->visualRect(list->listModel()->index(0));
    const QRect other = list->visualRect(list->listModel()->index(1));

    QStringList entries;
    holdOn(list, selected.center(), [&entries](QMenu *menu) {
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->close();
    });
    QCOMPARE(entries, (QStringList{"Normal", "-", "Home", "Business", "Cell", "-", "Appointment", "Task"}));

    // Another row: no menu, and the selection stays where it was.
    holdOn(list, other.center(), [](QMenu *menu) { QVERIFY(!menu); });
    QCOMPARE(list->currentSelection(), 0);
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Ames"));

    // An empty list has no menu.
    list->listModel()->setRows(nullptr);
    list->setCurrentSelection(-1);
    holdOn(list, selected.center(), [](QMenu *menu) { QVERIFY(!menu); });
}

// "Cell" stores code 3 at the seventh place and the list shows the cell number.
void TestViewPreference::cellChoiceIsStoredAndListed()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    CContactListBox *list = view->contactList();
    QVERIFY(view->rows().texts().front().contains(QStringLiteral("555-0101")));
    holdOn(list, list->visualRect(list->listModel()->index(0)).center(), [](QMenu *menu) {
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Cell"))
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QString stored = storedPreference(m_program->dataRoot().root(), "Ames");
    QCOMPARE(stored.size(), 7);
    QCOMPARE(int(stored.at(6).unicode()), 3);
    QVERIFY2(view->rows().texts().front().contains(QStringLiteral("555-0199")), qPrintable(view->rows().texts().front()));
    QCOMPARE(list->currentSelection(), 0);
}

// Either arrow of the letter strip selects 'Z' from the 'A' end and 'A' from
// the 'Z' end; the list stays where it is.
void TestViewPreference::letterArrowsFlipBetweenTheEnds()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    QTabBar *letters = view->letterTabs();
    const QList<QToolButton *> arrows = letters->findChildren<QToolButton *>();
    QVERIFY(!arrows.isEmpty());
    QCOMPARE(letters->currentIndex(), 0);
    int changes = 0;
    connect(letters, &QTabBar::currentChanged, this, [&changes] { ++changes; });
    const int row = view->contactList()->currentSelection();

    QTest::mouseClick(arrows.last(), Qt::LeftButton);
    QCOMPARE(letters->currentIndex(), 25);
    QTest::mouseClick(arrows.first(), Qt::LeftButton);
    QCOMPARE(letters->currentIndex(), 0);
    QCOMPARE(changes, 0);
    QCOMPARE(view->contactList()->currentSelection(), row);
}

void TestViewPreference::appointmentAndTaskOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("dialogId");

    QTest::newRow("Appointment") << "Appointment" << 154;
    QTest::newRow("Task") << "Task" << 155;
}

// The menu's last two entries open the selected contact's appointments or tasks.
void TestViewPreference::appointmentAndTaskOpenTheirDialogs()
{
    QFETCH(QString, entry);
    QFETCH(int, dialogId);
    CTelvaneView *view = start();
    QVERIFY(view);
    int opened = 0;
    m_program->prompter().dialogAnswers << [&opened](QDialog &dialog) {
        opened = dialog.property("dialogId").toInt();
        dialog.accept();
        return dialog.result();
    };
    CContactListBox *list = view->contactList();
    holdOn(list, list->visualRect(list->listModel()->index(0)).center(), [entry](QMenu *menu) {
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == entry)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QCOMPARE(opened, dialogId);
}

// From the menu to the file: NEW in the contact's appointments opens the item
// editor; a start set there files the appointment among the coming ones,
// under the contact's subject, and it is in the contacts file afterwards.
void TestViewPreference::appointmentMadeFromTheMenuIsStored()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    int comingRows = -1;
    m_program->prompter().dialogAnswers << [&comingRows](QDialog &dialog) {
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDC_PIM_NEW)), Qt::LeftButton);
        comingRows = qobject_cast<QListWidget *>(findControl(&dialog, Ids::IDC_PIM_LOWER_LIST))->count();
        dialog.accept();
        return dialog.result();
    };
    m_program->prompter().dialogAnswers << [](QDialog &editor) {
        QTest::mouseClick(qobject_cast<QCheckBox *>(findControl(&editor, Ids::IDC_ITEM_START_SET)), Qt::LeftButton,
                          {}, QPoint(4, 4));
        auto *startPicker = qobject_cast<QDateTimeEdit *>(findControl(&editor, Ids::IDC_ITEM_START));
        startPicker->setDateTime(QDateTime(QDate(2100, 1, 2), QTime(10, 0), startPicker->timeSpec()));
        QTest::mouseClick(editor.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        return editor.result();
    };
    QVERIFY(m_program->app().mainFrame()->commandMap().dispatch(Ids::ID_APPOINTMENT));
    QCOMPARE(comingRows, 1);

    device::Device device(m_program->dataRoot().root());
    PimAccess pim;
    QVERIFY(pim.logon(device));
    int count = 0;
    QVERIFY(pim.appointmentCount(count));
    QCOMPARE(count, 1);
    AppointmentItem stored;
    QVERIFY(pim.appointment(1, stored));
    QCOMPARE(stored.subject, QStringLiteral("Ames, Ann"));
    QCOMPARE(stored.start.toCalendar(), (CalendarDateTime{2100, 1, 2, 10, 0, 0, 0}));
}

QTEST_MAIN(TestViewPreference)
#include "tst_viewpreference.moc"
