// The browser driven as a user drives it: the whole program started offscreen on
// a temporary data root with a handful of contacts, then sort commands, letter
// tabs and the find box used through their real widgets.

#include "support/ModeText.h"
#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/BrowserState.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "widgets/DetailFont.h"
#include "data/ContactStore.h"
#include "device/Device.h"
#include "res/ids.h"
#include "res/texts.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

namespace {

// The view mode is saved as a separate argument, not as part of AppSettings. QVERIFY returns only
// from this helper, so after a failed save the test is marked failed but the caller still runs on.
void saveSettings(const TempDataRoot &root, const AppSettings &settings, ViewMode viewMode = ViewMode::Select)
{
    QVERIFY(settings.save(root.root().settingsFile(), viewMode));
}

// The order matters: the Default sort is expected to list the contacts as they stand here. Each
// sort has its odd one out: Miller has no company, the last contact has no personal name, and
// Quinn has no telephone.
QList<ContactBuilder> sampleContacts()
{
    // The first note is 15 characters plus a closing zero byte, hence the length 16.
    // firstRowIsLoaded expects the text back without that byte.
    return {
        ContactBuilder().last("Smith").first("Jo").company("Zenith").fileAs("Smith, Jo").homeTel("555-0101")
            .text(PropId::HomeStreet, "1 Elm St").note(QByteArray("Met at the fair\0", 16)).categories("Golf"),
        ContactBuilder().last("Adams").first("Al").company("Acme").fileAs("Acme").businessTel("(415) 555-0132"),
        ContactBuilder().last("Miller").first("Mo").mobileTel("555-0199").categories("Business, Golf"),
        ContactBuilder().last("Quinn").first("Cy").company("Brook Ltd").fileAs("Quinn, Cy"),
        ContactBuilder().company("No Name Inc").businessTel("555-0150"),
    };
}

// The vector is held in a local so that begin and end belong to the same object.
QStringList rowsOf(CTelvaneView *view)
{
    const std::vector<QString> texts = view->rows().texts();
    return QStringList(texts.begin(), texts.end());
}

} // namespace

// Each test prepares the data root first and starts the program afterwards, since the contacts and
// the saved sort have to be on disk by then. The checks then go through the live frame, view and
// widgets, with the prompter recording what the user would have been asked.
class TestBrowserView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, so no row sees the contacts or settings of the
    // row before it.
    void init() { m_program = std::make_unique<TestProgram>(); }
    // Without this reset, the next init would build its program while the old one was still alive,
    // because make_unique runs before the assignment frees the old object.
    void cleanup() { m_program.reset(); }

    void startsWithTheSavedSort_data();
    void startsWithTheSavedSort();
    void sortCommandsMoveTheCheckAndRebuild();
    void contactsAddedAfterStartAreSortedIntoPlace();
    void firstRowIsLoaded();
    void letterTabsMoveTheSelection();
    void findBoxMovesTheSelection();
    void nameTooWideIsFitted_data();
    void nameTooWideIsFitted();
    void emptyStoreStartsWithAnEmptyList();
    void aFileThatIsNotADatabaseIsReportedAndKept();

private:
    // Starts the program on the sample contacts with the saved sort `sortMode`.
    CTelvaneView *startOnSamples(SortMode sortMode);

    std::unique_ptr<TestProgram> m_program;
};

// Returns null when the program does not start, so callers check the view before they use it.
CTelvaneView *TestBrowserView::startOnSamples(SortMode sortMode)
{
    seedContacts(m_program->dataRoot(), sampleContacts());
    AppSettings settings;
    settings.sortMode = sortMode;
    saveSettings(m_program->dataRoot(), settings);
    return m_program->start() ? m_program->app().view() : nullptr;
}

void TestBrowserView::startsWithTheSavedSort_data()
{
    QTest::addColumn<SortMode>("sortMode");
    QTest::addColumn<QStringList>("rows");
    // Default shows the file-as text where there is one, which is why Adams appears under the
    // company name. The letter after the telephone tells its kind: H for home, B for business, C
    // for mobile. A contact without a number keeps the tab with nothing after it.
    QTest::newRow("Default") << SortMode::Default
                             << QStringList{"Smith, Jo\t555-0101-H", "Acme\t415-555-0132-B", "Miller, Mo\t555-0199-C",
                                            "Quinn, Cy\t", "No Name Inc\t555-0150-B"};
    // The contact with only a company has no row here, so five contacts give four rows.
    QTest::newRow("Name") << SortMode::Name
                          << QStringList{"Adams, Al\t415-555-0132-B", "Miller, Mo\t555-0199-C", "Quinn, Cy\t",
                                         "Smith, Jo\t555-0101-H"};
    // Miller has no company and drops out, which again leaves four rows.
    QTest::newRow("Company") << SortMode::Company
                             << QStringList{"Acme\t415-555-0132-B", "Brook Ltd\t", "No Name Inc\t555-0150-B",
                                            "Zenith\t555-0101-H"};
}

void TestBrowserView::startsWithTheSavedSort()
{
    QFETCH(SortMode, sortMode);
    QFETCH(QStringList, rows);
    CTelvaneView *view = startOnSamples(sortMode);
    QVERIFY(view);
    QCOMPARE(rowsOf(view), rows);
    QCOMPARE(m_program->app().state().currentSortMode, sortMode);
    auto *categories = controlAs<QComboBox>(view, Ids::IDC_CATEGORY);
    QStringList entries;
    for (int i = 0; i < categories->count(); ++i)
        entries << categories->itemText(i);
    // Golf occurs in two contacts but is listed once, and Business comes before it although Golf
    // is met first in the samples.
    QCOMPARE(entries, (QStringList{"ALL", "MULTI", "Business", "Golf"}));
    QCOMPARE(categories->currentText(), QStringLiteral("ALL"));
    QVERIFY(m_program->prompter().asked.isEmpty());
}

// A sort command changes the running view only. The saved choice, both in memory and on disk, has
// to stay as it was.
void TestBrowserView::sortCommandsMoveTheCheckAndRebuild()
{
    seedContacts(m_program->dataRoot(), sampleContacts());
    AppSettings settings;
    settings.sortMode = SortMode::Company;
    saveSettings(m_program->dataRoot(), settings);
    // The bytes are taken before the start, so a rewrite of the file during startup would show up
    // as well.
    const QByteArray savedFile = [&] {
        QFile file(m_program->dataRoot().root().settingsFile());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    QVERIFY(m_program->start());
    CMainFrame *frame = m_program->app().mainFrame();
    CTelvaneView *view = m_program->app().view();
    // The checks are refreshed by hand before they are read, so the test does not depend on when
    // the program does it by itself.
    frame->updateCommandUi();
    QVERIFY(findCommand(frame, Ids::ID_COMPANY_SORT)->isChecked());

    findCommand(frame, Ids::ID_NAME_SORT)->trigger();
    frame->updateCommandUi();
    QVERIFY(findCommand(frame, Ids::ID_NAME_SORT)->isChecked());
    QVERIFY(!findCommand(frame, Ids::ID_COMPANY_SORT)->isChecked());
    QVERIFY(!findCommand(frame, Ids::ID_DEFAULT_SORT)->isChecked());
    QCOMPARE(view->rows().text(0), QStringLiteral("Adams, Al\t415-555-0132-B"));

    findCommand(frame, Ids::ID_DEFAULT_SORT)->trigger();
    // The Name sort had four rows, so a fifth shows that the list was built anew and not merely
    // reordered.
    QCOMPARE(view->rows().size(), size_t(5)); // every contact has a row
    QCOMPARE(m_program->app().settings().sortMode, SortMode::Company);

    QFile file(m_program->dataRoot().root().settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), savedFile);
}

void TestBrowserView::contactsAddedAfterStartAreSortedIntoPlace()
{
    CTelvaneView *view = startOnSamples(SortMode::Name);
    QVERIFY(view);

    // This goes straight into the store, past the view. The Name command that follows has to
    // rebuild the rows even though Name is already the current sort.
    ContactBuilder().last("Aaron").first("Ab").addTo(view->store());
    findCommand(m_program->app().mainFrame(), Ids::ID_NAME_SORT)->trigger();
    QCOMPARE(view->rows().text(0), QStringLiteral("Aaron, Ab\t"));
    // Four named samples plus the new one; the contact without a name is still left out.
    QCOMPARE(view->rows().size(), size_t(5));

    // Deleting one shifts the store positions after it; every row still leads
    // to its own contact.
    QVERIFY(view->store().remove(view->store().currentRecord().oid()));
    findCommand(m_program->app().mainFrame(), Ids::ID_NAME_SORT)->trigger();
    // One row fewer shows that the removed record was one the list had been showing.
    QCOMPARE(view->rows().size(), size_t(4));
    for (size_t row = 0; row < view->rows().size(); ++row) {
        // Selecting and loading are separate calls here. In the Name sort a row starts with the
        // last name, so the loaded contact can be checked against the row text.
        view->contactList()->setCurrentSelection(static_cast<int>(row));
        view->LoadSelectedContact();
        QVERIFY(view->rows().text(row).startsWith(view->currentContact().text(PropId::LastName)));
    }
}

// No settings are saved here, and the first row is expected to be the first contact stored.
void TestBrowserView::firstRowIsLoaded()
{
    seedContacts(m_program->dataRoot(), sampleContacts());
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    QCOMPARE(view->contactList()->currentSelection(), 0);
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Smith"));
    QCOMPARE(view->currentContact().body, QStringLiteral("Met at the fair"));
    QCOMPARE(view->detailBox()->toPlainText(), QStringLiteral("Met at the fair"));
    QCOMPARE(view->letterTabs()->currentIndex(), int('S' - 'A'));
    // "Default" address with a row ending in "H": the home address.
    QCOMPARE(m_program->app().state().currentField[static_cast<int>(FieldGroup::Address)], QStringLiteral("Home"));

    // A click on another row loads that contact, and the letter tab follows.
    CContactListBox *list = view->contactList();
    // Item views take mouse events on their viewport, and visualRect is given in viewport
    // coordinates, so the click has to go there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->listModel()->index(1)).center());
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Adams"));
    QCOMPARE(view->letterTabs()->currentIndex(), 0);
    // Adams has no note, so nothing of the previous contact's note may remain.
    QVERIFY(view->currentContact().body.isEmpty());
    QCOMPARE(m_program->app().state().currentField[static_cast<int>(FieldGroup::Address)], QStringLiteral("Bus"));
}

void TestBrowserView::letterTabsMoveTheSelection()
{
    CTelvaneView *view = startOnSamples(SortMode::Name);
    QVERIFY(view);
    QTabBar *letters = view->letterTabs();

    // The rows are Adams, Miller, Quinn, Smith, so tab 12 leads to row 1.
    QTest::mouseClick(letters, Qt::LeftButton, {}, letters->tabRect('M' - 'A').center());
    QCOMPARE(view->contactList()->currentSelection(), 1);
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Miller"));

    // N: the first row not before "N" is Quinn.
    letters->setCurrentIndex('N' - 'A');
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Quinn"));
    // The tab does not stay on the letter asked for: it moves from N to the letter of the contact
    // that was found.
    QCOMPARE(letters->currentIndex(), int('Q' - 'A'));

    // Beyond every row: the last row.
    letters->setCurrentIndex('Y' - 'A');
    QCOMPARE(view->contactList()->currentSelection(), 3);
}

void TestBrowserView::findBoxMovesTheSelection()
{
    CTelvaneView *view = startOnSamples(SortMode::Name);
    QVERIFY(view);
    QLineEdit *find = view->findBox();

    // Lower-case input finds the capitalised name, and the move of the selection must not
    // overwrite what was typed.
    QTest::keyClicks(find, "smi");
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Smith"));
    QCOMPARE(find->text(), QStringLiteral("smi"));
    find->clear();
    QCOMPARE(view->contactList()->currentSelection(), 0);
    // Text that sorts after every row ends on the last one, as with the letter tabs.
    QTest::keyClicks(find, "zzz");
    QCOMPARE(view->contactList()->currentSelection(), 3);
    // The next key must be appended. Had the search selected the text in the box, this key would
    // have replaced it.
    QTest::keyClicks(find, "m");
    QCOMPARE(find->text(), QStringLiteral("zzzm"));
}

void TestBrowserView::nameTooWideIsFitted_data()
{
    QTest::addColumn<SortMode>("sortMode");
    QTest::addColumn<int>("fontWeight");
    QTest::newRow("Default, bold") << SortMode::Default << 700;
    QTest::newRow("Name, bold") << SortMode::Name << 700;
    QTest::newRow("Company, light") << SortMode::Company << 200;
}

void TestBrowserView::nameTooWideIsFitted()
{
    QFETCH(SortMode, sortMode);
    QFETCH(int, fontWeight);
    // The same text serves as last name, company and file-as, so each sort has to shorten the same
    // name.
    const QString longName = QStringLiteral("Wolfeschlegelsteinhausenbergerdorff Incorporated");
    seedContacts(m_program->dataRoot(),
                 {ContactBuilder().last(longName).company(longName).fileAs(longName).homeTel("555-0101")});
    AppSettings settings;
    settings.sortMode = sortMode;
    settings.fontWeight = fontWeight;
    settings.listTabStop = fontWeight == 200 ? 99 : 92;
    saveSettings(m_program->dataRoot(), settings);
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();

    const QString row = view->rows().text(0);
    const QString name = row.section(u'\t', 0, 0);
    // The width limit in pixels for the name part, which differs with the font weight just as the
    // tab stop does.
    const int limit = fontWeight == 200 ? 161 : 139;
    const QFontMetrics metrics(view->contactList()->font());
    QCOMPARE(view->contactList()->font(), detailFont(fontWeight));
    const qsizetype kept = name.size();
    // In the Name sort a comma follows the last name and counts as part of the text being fitted.
    const QString source = sortMode == SortMode::Name ? longName + QStringLiteral(",") : longName;
    QVERIFY(kept < source.size());
    // The fitted name has as many characters as the longest beginning of the source that fits. The
    // width is measured on the source, not on the text with the tilde in it.
    QVERIFY(metrics.horizontalAdvance(source.left(kept)) <= limit);
    QVERIFY(metrics.horizontalAdvance(source.left(kept + 1)) > limit);
    if (sortMode == SortMode::Default) {
        // With ten characters kept, Default gives "Wolfeschl~": the tilde takes the place of the
        // last one.
        QCOMPARE(name.back(), QChar(u'~'));
        QCOMPARE(name.chopped(1), source.left(kept - 1));
    } else {
        // The other sorts put the tilde one place earlier and keep the last character, so ten
        // characters give "Wolfesch~e".
        QCOMPARE(name.at(kept - 2), QChar(u'~'));
        QCOMPARE(name.back(), source.at(kept - 1));
    }
}

void TestBrowserView::emptyStoreStartsWithAnEmptyList()
{
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    saveSettings(m_program->dataRoot(), settings, ViewMode::Page);
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    QVERIFY(view->rows().empty());
    QCOMPARE(view->contactList()->currentSelection(), -1);
    // Typing and changing the tab both look for a row, and with no rows the selection has to stay
    // at -1.
    QTest::keyClicks(view->findBox(), "a");
    view->letterTabs()->setCurrentIndex(3);
    QCOMPARE(view->contactList()->currentSelection(), -1);
    QVERIFY(m_program->prompter().asked.isEmpty());
}

void TestBrowserView::aFileThatIsNotADatabaseIsReportedAndKept()
{
    const QByteArray notADatabase("name,phone\nSmith,555-0101\n");
    m_program->dataRoot().writeFile("Telvane.db", notADatabase);
    // The bad file does not stop the start; the program comes up with an empty list.
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    QVERIFY(view->rows().empty());
    const auto &asked = m_program->prompter().asked;
    // One box says both: the heading first, then why.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.at(0).text.startsWith(Texts::LogonError + QStringLiteral("\n\n")), qPrintable(asked.at(0).text));
    QVERIFY(asked.at(0).text.contains(QStringLiteral("not a Telvane contacts database")));

    QFile file(m_program->dataRoot().root().databaseFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the file was neither replaced by a new database nor added to.
    QCOMPARE(file.readAll(), notADatabase);
}

QTEST_MAIN(TestBrowserView)
#include "tst_browserview.moc"
