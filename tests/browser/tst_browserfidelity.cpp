// The browser as a new user meets it, through the running program's real
// widgets: the page tabs all in view, a list that keeps its one selected row,
// a name column that stops at the telephone column, and contacts another
// program adds showing up without a restart.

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

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

QList<ContactBuilder> sampleContacts()
{
    return {
        ContactBuilder().last("Smith").first("Jo").fileAs("Smith, Jo").homeTel("555-0101"),
        ContactBuilder().last("Adams").first("Al").company("Acme").businessTel("(415) 555-0132"),
        ContactBuilder().last("Miller").first("Mo").mobileTel("555-0199"),
    };
}

} // namespace

class TestBrowserFidelity : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup() { m_program.reset(); }

    void pageTabsAllFitTheBar_data();
    void pageTabsAllFitTheBar();
    void listKeepsItsSelectedRow_data();
    void listKeepsItsSelectedRow();
    void longNameStopsBeforeTheTelephone_data();
    void longNameStopsBeforeTheTelephone();
    void contactsAddedElsewhereAppear_data();
    void contactsAddedElsewhereAppear();
    void contactsAddedElsewhereNeverOpenADialog();

private:
    // Starts the program on `contacts` with the saved sort "Name", the font
    // weight `fontWeight` and the list's tab stop `tabStop` (0: the one the
    // settings pair with that weight).
    CTelvaneView *start(const QList<ContactBuilder> &contacts, int fontWeight = 700,
                        ViewMode viewMode = ViewMode::Select, int tabStop = 0);

    std::unique_ptr<TestProgram> m_program;
};

CTelvaneView *TestBrowserFidelity::start(const QList<ContactBuilder> &contacts, int fontWeight, ViewMode viewMode,
                                         int tabStop)
{
    seedContacts(m_program->dataRoot(), contacts);
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    settings.fontWeight = fontWeight;
    settings.listTabStop = tabStop > 0 ? tabStop : fontWeight == 200 ? 99 : 92;
    if (!settings.save(m_program->dataRoot().root().settingsFile(), viewMode))
        return nullptr;
    return m_program->start() ? m_program->app().view() : nullptr;
}

void TestBrowserFidelity::pageTabsAllFitTheBar_data()
{
    QTest::addColumn<int>("fontWeight");
    QTest::newRow("bold") << 700;
    QTest::newRow("light") << 200;
}

void TestBrowserFidelity::pageTabsAllFitTheBar()
{
    QFETCH(int, fontWeight);
    CTelvaneView *view = start(sampleContacts(), fontWeight, ViewMode::Page);
    QVERIFY(view);
    QTabBar *tabs = view->pageTabs();
    QVERIFY(tabs->isVisible());
    QCOMPARE(tabs->width(), 240);
    QCOMPARE(tabs->count(), 6);
    const QFontMetrics metrics(tabs->font());
    int right = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect rect = tabs->tabRect(i);
        QVERIFY2(rect.left() >= 0 && rect.right() < tabs->width(), qPrintable(tabs->tabText(i)));
        QVERIFY(rect.left() >= right); // side by side, none over another
        right = rect.right() + 1;
        // The whole caption fits its tab: nothing elided or cut.
        QVERIFY2(metrics.horizontalAdvance(tabs->tabText(i)) < rect.width(), qPrintable(tabs->tabText(i)));
    }
    for (const QToolButton *arrow : tabs->findChildren<QToolButton *>())
        QVERIFY(!arrow->isVisible());

    // Every tab takes a click where it is drawn.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(5).center());
    QCOMPARE(tabs->currentIndex(), 5);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCOMPARE(tabs->currentIndex(), 0);
}

void TestBrowserFidelity::listKeepsItsSelectedRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("telCaption");
    // Name order: Adams (business number), Miller (mobile), Smith (home).
    QTest::newRow("business number") << 0 << "Adams" << "Home#";
    QTest::newRow("home number") << 2 << "Smith" << "Bus#";
}

void TestBrowserFidelity::listKeepsItsSelectedRow()
{
    QFETCH(int, row);
    QFETCH(QString, lastName);
    QFETCH(QString, telCaption);
    CTelvaneView *view = start(sampleContacts());
    QVERIFY(view);
    CContactListBox *list = view->contactList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->listModel()->index(row)).center());
    QCOMPARE(list->currentSelection(), row);
    QPushButton *tel = view->groupButton(FieldGroup::Tel);
    view->grab(); // the buttons show what the detail area draws
    QCOMPARE(tel->text(), telCaption);

    const QRect lastRow = list->visualRect(list->listModel()->index(list->count() - 1));
    const QPoint belowLast(lastRow.center().x(), lastRow.bottom() + CContactListBox::ItemHeight);
    QVERIFY(belowLast.y() < list->viewport()->height());
    const QPoint onSelected = list->visualRect(list->listModel()->index(row)).center();
    const struct
    {
        QPoint at;
        Qt::KeyboardModifiers modifiers;
    } clicks[] = {{belowLast, {}}, {onSelected, Qt::ControlModifier}, {belowLast, Qt::ControlModifier}};
    for (const auto &click : clicks) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, click.modifiers, click.at);
        QCOMPARE(list->currentSelection(), row);
        QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(view->currentContact().text(PropId::LastName), lastName);
        view->grab();
        QCOMPARE(tel->text(), telCaption);
    }
    // The keyboard's toggle keeps it too.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(list->currentSelection(), row);

    // A plain click still moves the selection.
    const int other = row == 0 ? 1 : 0;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->listModel()->index(other)).center());
    QCOMPARE(list->currentSelection(), other);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
}

void TestBrowserFidelity::longNameStopsBeforeTheTelephone_data()
{
    QTest::addColumn<int>("fontWeight");
    QTest::addColumn<int>("tabStop");
    QTest::newRow("light, its usual tab stop") << 200 << 99;
    QTest::newRow("bold, its usual tab stop") << 700 << 92;
    QTest::newRow("bold, a narrow name column") << 700 << 70;
}

void TestBrowserFidelity::longNameStopsBeforeTheTelephone()
{
    QFETCH(int, fontWeight);
    QFETCH(int, tabStop);
    // Wide capitals, fitted to the name column's width limit, which can reach
    // past the tab stop.
    const QString longName = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    CTelvaneView *view = start({ContactBuilder().last(longName).fileAs(longName).homeTel("555-0101")}, fontWeight,
                               ViewMode::Select, tabStop);
    QVERIFY(view);
    CContactListBox *list = view->contactList();
    QVERIFY(view->rows().text(0).contains(u'\t'));
    list->setCurrentSelection(-1); // paint the row unselected: dark text on the list colour

    QImage image(list->viewport()->size(), QImage::Format_RGB32);
    list->viewport()->render(&image);
    const QRect row = list->visualRect(list->listModel()->index(0));
    const QColor back = list->palette().color(QPalette::Base);
    const int tabStopPixels = list->tabStopPixels();
    const QRect name = nameColumnRect(row, tabStopPixels);
    const QRect phone = phoneColumnRect(row, tabStopPixels);
    QVERIFY(name.right() < phone.left());

    // The name is drawn up to its column's end...
    QVERIFY(shareOf(image, QRect(QPoint(name.right() - 8, row.top()), QPoint(name.right(), row.bottom())), back) < 1.0);
    // ... then nothing until the telephone number starts.
    const QRect gap(QPoint(name.right() + 1, row.top()), QPoint(phone.left() - 1, row.bottom()));
    QCOMPARE(shareOf(image, gap, back), 1.0);
    // And the number is there.
    QVERIFY(shareOf(image, QRect(QPoint(phone.left(), row.top()), QPoint(phone.left() + 20, row.bottom())), back) < 1.0);
}

void TestBrowserFidelity::contactsAddedElsewhereAppear_data()
{
    QTest::addColumn<bool>("byActivation");
    QTest::newRow("noticed within a second") << false;
    QTest::newRow("noticed when the program becomes active") << true;
}

void TestBrowserFidelity::contactsAddedElsewhereAppear()
{
    QFETCH(bool, byActivation);
    CTelvaneView *view = start(sampleContacts());
    QVERIFY(view);
    // The program is active already, so only the check named by the row can
    // bring the change in.
    QVERIFY(QTest::qWaitForWindowActive(view->window()));
    QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    CContactListBox *list = view->contactList();
    // The user is on Miller (row 1 of Adams, Miller, Smith).
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->listModel()->index(1)).center());
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Miller"));
    view->grab();
    const QString telCaption = view->groupButton(FieldGroup::Tel)->text();

    // Another program, with its own connection to the file, adds a contact that
    // sorts first.
    {
        device::Device other(m_program->dataRoot().root());
        ContactStore otherStore;
        QVERIFY(otherStore.open(other));
        ContactBuilder().last("Aaron").first("Ab").homeTel("555-0111").addTo(otherStore);
    }

    if (byActivation) {
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(view->rows().size(), size_t(4));
    } else {
        QTRY_COMPARE(view->rows().size(), size_t(4));
    }
    QCOMPARE(view->rows().text(0), QStringLiteral("Aaron, Ab\t555-0111-H"));
    // The selection stays on the same contact, now one row down.
    QCOMPARE(list->currentSelection(), 2);
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Miller"));
    view->grab();
    QCOMPARE(view->groupButton(FieldGroup::Tel)->text(), telCaption);
    QVERIFY(m_program->prompter().asked.isEmpty());
}

void TestBrowserFidelity::contactsAddedElsewhereNeverOpenADialog()
{
    QList<ContactBuilder> contacts = sampleContacts();
    contacts[0].categories("Golf");
    contacts[2].categories("Golf");
    CTelvaneView *view = start(contacts);
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowActive(view->window()));
    int dialogsShown = 0;
    const auto cancel = [&dialogsShown](QDialog &) {
        ++dialogsShown;
        return int(QDialog::Rejected);
    };
    m_program->prompter().dialogAnswers = {cancel, cancel};

    // Golf, then "MULTI" with its dialog cancelled: the box is left on "MULTI".
    QComboBox *box = view->categoryBox();
    for (const QString &entry : {QStringLiteral("Golf"), QStringLiteral("MULTI")}) {
        box->setCurrentIndex(box->findText(entry));
        emit box->activated(box->currentIndex());
    }
    QCOMPARE(dialogsShown, 1);
    QCOMPARE(view->rows().size(), size_t(2));

    {
        device::Device other(m_program->dataRoot().root());
        ContactStore otherStore;
        QVERIFY(otherStore.open(other));
        ContactBuilder().last("Aaron").first("Ab").addTo(otherStore);
    }
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(dialogsShown, 1);
    // Every contact, as the box now says.
    QCOMPARE(view->rows().size(), size_t(4));
    QCOMPARE(box->currentText(), QStringLiteral("ALL"));
}

QTEST_MAIN(TestBrowserFidelity)
#include "tst_browserfidelity.moc"
