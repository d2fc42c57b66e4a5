// What the program shows after its start equals what a full build from the
// records gives, on a book of imported vCards: the rows (each row's text and
// its contact, in order) under each sort mode, equal names included, with and
// without a category filter; the category lists; the search hits; the detail
// area of a few contacts. However the start comes by its first rows, a user
// must not be able to tell.
//
// The program is the real one (CTelvaneApp, offscreen) started on a copy of
// the book. The full build is made beside it on a device of its own: the
// store opened with every record read, the list order made and sorted from
// the records, the rows built by the list's own builder with the list font's
// measure, the contacts read by the selection's own reader.

#include "support/UiSupport.h"

#include "bench/SyntheticContacts.h"
#include "browser/BrowserSession.h"
#include "browser/BrowserState.h"
#include "browser/DetailDrawing.h"
#include "browser/GroupFields.h"
#include "browser/ListBuilder.h"
#include "browser/Selection.h"
#include "browser/SortOrder.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "data/PimAccess.h"
#include "data/RecordView.h"
#include "data/TextOrder.h"
#include "device/Device.h"
#include "filters/SearchMatch.h"
#include "settings/AppSettings.h"
#include "widgets/DetailFont.h"
#include "widgets/TextMeasure.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using SearchGroups = std::array<int, 6>; // Company/Name, Telephone, Mobile, Address, Web, Misc

constexpr int BookSize = 2500;
constexpr std::uint32_t BookSeed = 24;
// Rows of detailAreaShowsTheRecord's table beside row numbers.
constexpr int AsStarted = -1;
constexpr int LastRow = -2;
// The day the detail areas are drawn on, for both sides.
const OleDate Today = OleDate::fromCalendar(CalendarDateTime{2024, 6, 1});

// The rows as "object id <TAB> row text", in list order.
QStringList listed(const RowList &rows)
{
    QStringList out;
    for (std::size_t row = 0; row < rows.size(); ++row)
        out.append(QString::number(rows.at(row).oid) + u'\t' + rows.text(row));
    return out;
}

// Every value of a current contact, one a line, so that a difference names
// the field.
QStringList described(const CurrentContact &contact)
{
    QStringList out;
    for (auto it = contact.texts.cbegin(); it != contact.texts.cend(); ++it)
        if (!it.value().isEmpty())
            out.append(QStringLiteral("%1=%2").arg(it.key(), 4, 16, QLatin1Char('0')).arg(it.value()));
    out.sort();
    const auto date = [](const CalendarDateTime &d) { return d.date().toString(Qt::ISODate); };
    out << QStringLiteral("oid=%1").arg(contact.oid) << QStringLiteral("birthday=") + date(contact.birthday)
        << QStringLiteral("anniversary=") + date(contact.anniversary)
        << QStringLiteral("note=") + QString::fromLatin1(contact.noteBlob.toHex())
        << QStringLiteral("body=") + contact.body << QStringLiteral("categories=") + contact.categories
        << QStringLiteral("preference=") + contact.viewPreference;
    return out;
}

QStringList described(const DetailDrawing &drawing)
{
    QStringList out;
    for (const DrawnText &text : drawing.texts)
        out.append(QStringLiteral("%1,%2 %3").arg(text.at.x()).arg(text.at.y()).arg(text.text));
    for (const QList<QLine> *lines : {&drawing.lines, &drawing.closingLines})
        for (const QLine &line : *lines)
            out.append(QStringLiteral("line %1,%2-%3,%4").arg(line.x1()).arg(line.y1()).arg(line.x2()).arg(line.y2()));
    out.append(QStringLiteral("box %1,%2 %3x%4")
                   .arg(drawing.box.x())
                   .arg(drawing.box.y())
                   .arg(drawing.box.width())
                   .arg(drawing.box.height()));
    return out;
}

// The full build from the records, on a device of its own over the same data
// root, with the settings the program was started with.
struct FullBuild
{
    explicit FullBuild(const DataRoot &root, const AppSettings &started) : device(root), settings(started)
    {
        builder.setTextWidth([this](QStringView text) { return measure.width(text); });
    }

    // Opens the store and orders the list by `mode`; false when the store
    // did not open.
    bool open(SortMode mode)
    {
        if (!store.open(device) || !pim.logon(device))
            return false;
        state.currentSortMode = mode;
        makeListOrder(store, state);
        return true;
    }

    // The rows of every contact, or with `category` of those whose
    // categories text holds it (what a single-category filter lists).
    RowList rows(const QString &category = QString())
    {
        if (category.isEmpty())
            return builder.buildList();
        return builder.buildFiltered([&category](const QString &categories) { return categories.contains(category); });
    }

    RowList searched(const QString &text, const SearchGroups &groups)
    {
        const SearchCriteria criteria{foldCase(text), groups};
        builder.setSearch([criteria]() -> ListBuilder::Search {
            auto matcher = std::make_shared<SearchMatcher>(criteria);
            return [matcher](const RecordView &record) { return matcher->matches(record); };
        });
        state.searchActive = SearchMode::On;
        return builder.buildList();
    }

    // The contact with object id `oid`, as the selection reads it.
    CurrentContact contact(ObjectId oid)
    {
        CurrentContact out;
        if (!loadCurrentContact(store, pim, store.positionOf(oid), out))
            out = CurrentContact();
        return out;
    }

    device::Device device;
    ContactStore store;
    PimAccess pim;
    AppSettings settings;
    BrowserState state;
    TextMeasure measure{detailFont(settings.fontWeight)};
    ListBuilder builder{store, pim, settings, state};
};

} // namespace

class TestStartEquivalence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup() { m_program.reset(); }

    void startListsWhatTheFullBuildLists_data();
    void startListsWhatTheFullBuildLists();
    void searchFindsWhatTheFullBuildFinds_data();
    void searchFindsWhatTheFullBuildFinds();
    void detailAreaShowsTheRecord_data();
    void detailAreaShowsTheRecord();

private:
    // Starts the program on a copy of the book with `settings`, the view in
    // `viewMode`; its view, or null when it did not start.
    CTelvaneView *start(const AppSettings &settings, ViewMode viewMode = ViewMode::Select);

    QTemporaryDir m_book; // the imported book, copied into each program's root
    std::unique_ptr<TestProgram> m_program;
};

void TestStartEquivalence::initTestCase()
{
    QVERIFY(m_book.isValid());
    {
        device::Device device{DataRoot(m_book.path())};
        const Status imported = importCards(device, BookSize, BookSeed);
        QVERIFY2(imported, qPrintable(imported.message()));
    }
    // The order of equal keys is only shown where keys are equal: the book
    // must hold contacts of the same names and company.
    device::Device device{DataRoot(m_book.path())};
    ContactStore store;
    QVERIFY(store.open(device));
    QCOMPARE(store.recordCount(), BookSize);
    QHash<QString, int> keys;
    int repeated = 0;
    for (int position = 0; position < store.recordCount(); ++position) {
        QVERIFY(store.seekToPosition(position));
        QVERIFY(store.readCurrent());
        const ContactRecord &record = store.currentRecord();
        const QString key = record.text(PropId::LastName) + u'|' + record.text(PropId::FirstName) + u'|'
                            + record.text(PropId::Company);
        if (++keys[key] == 2)
            ++repeated;
    }
    QVERIFY2(repeated >= 10, qPrintable(QStringLiteral("only %1 repeated names").arg(repeated)));
}

CTelvaneView *TestStartEquivalence::start(const AppSettings &settings, ViewMode viewMode)
{
    const DataRoot root = m_program->dataRoot().root();
    const QStringList files = QDir(m_book.path()).entryList({QStringLiteral("Telvane.db*")}, QDir::Files);
    for (const QString &file : files)
        if (!QFile::copy(m_book.filePath(file), QDir(root.path()).filePath(file)))
            return nullptr;
    if (files.isEmpty() || !settings.save(root.settingsFile(), viewMode) || !m_program->start())
        return nullptr;
    CTelvaneView *view = m_program->app().view();
    view->setClock([] { return Today; });
    return view;
}

void TestStartEquivalence::startListsWhatTheFullBuildLists_data()
{
    QTest::addColumn<SortMode>("sortMode");
    QTest::addColumn<QString>("category"); // the saved filter; empty: every contact
    QTest::newRow("store order") << SortMode::Default << QString();
    QTest::newRow("by company") << SortMode::Company << QString();
    QTest::newRow("by name") << SortMode::Name << QString();
    QTest::newRow("by name, one category") << SortMode::Name << QStringLiteral("Golf");
}

void TestStartEquivalence::startListsWhatTheFullBuildLists()
{
    QFETCH(SortMode, sortMode);
    QFETCH(QString, category);
    AppSettings settings;
    settings.sortMode = sortMode;
    if (!category.isEmpty())
        settings.categoryFilter = category;
    CTelvaneView *view = start(settings);
    QVERIFY(view);
    // As the start shows them, before anything else is asked of the program.
    const QStringList shown = listed(view->rows());
    const QStringList categories = view->state().categoryList;
    const QStringList editorCategories = view->state().editorCategoryList;

    FullBuild full(m_program->dataRoot().root(), settings);
    QVERIFY(full.open(sortMode));
    const QStringList built = listed(full.rows(category));
    QVERIFY(built.size() > 100);
    QCOMPARE(shown, built);
    QVERIFY(!full.state.categoryList.isEmpty());
    QCOMPARE(categories, full.state.categoryList);
    QCOMPARE(editorCategories, full.state.editorCategoryList);
    // A rebuild by the sort and filter in force, made from whatever the
    // program holds by then, lists the same rows.
    QVERIFY(view->session().resetSearch());
    QCOMPARE(listed(view->rows()), built);
}

void TestStartEquivalence::searchFindsWhatTheFullBuildFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchGroups>("groups");
    QTest::newRow("a name with an accent") << QStringLiteral("müller") << SearchGroups{1, 0, 0, 0, 0, 0};
    QTest::newRow("numbers") << QStringLiteral("555-01") << SearchGroups{0, 1, 0, 0, 0, 0};
    QTest::newRow("mobile numbers") << QStringLiteral("+44") << SearchGroups{0, 0, 1, 0, 0, 0};
    QTest::newRow("a city") << QStringLiteral("kraków") << SearchGroups{0, 0, 0, 1, 0, 0};
    QTest::newRow("addresses") << QStringLiteral("example.com") << SearchGroups{0, 0, 0, 0, 1, 0};
    QTest::newRow("a note") << QStringLiteral("golf on sundays") << SearchGroups{0, 0, 0, 0, 0, 1};
    QTest::newRow("every group") << QStringLiteral("zürich") << SearchGroups{1, 1, 1, 1, 1, 1};
}

void TestStartEquivalence::searchFindsWhatTheFullBuildFinds()
{
    QFETCH(QString, text);
    QFETCH(SearchGroups, groups);
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    CTelvaneView *view = start(settings);
    QVERIFY(view);
    // Asked at once, while the start may still be reading.
    QVERIFY(view->session().startSearch(text, groups));
    const QStringList hits = listed(view->rows());

    FullBuild full(m_program->dataRoot().root(), settings);
    QVERIFY(full.open(SortMode::Name));
    const QStringList found = listed(full.searched(text, groups));
    QVERIFY2(!found.isEmpty() && found.size() < BookSize, qPrintable(QString::number(found.size())));
    QCOMPARE(hits, found);
}

void TestStartEquivalence::detailAreaShowsTheRecord_data()
{
    QTest::addColumn<ViewMode>("viewMode");
    QTest::addColumn<int>("pageTab");
    QTest::addColumn<int>("row"); // AsStarted: the row the start selects, as it shows it
    QTest::newRow("select view, as started") << ViewMode::Select << 0 << AsStarted;
    QTest::newRow("select view, a middle row") << ViewMode::Select << 0 << 1234;
    QTest::newRow("select view, the last row") << ViewMode::Select << 0 << LastRow;
    QTest::newRow("page view, as started") << ViewMode::Page << 0 << AsStarted;
    QTest::newRow("page view, addresses") << ViewMode::Page << 3 << 777;
    QTest::newRow("page view, misc") << ViewMode::Page << 5 << 1901;
}

void TestStartEquivalence::detailAreaShowsTheRecord()
{
    QFETCH(ViewMode, viewMode);
    QFETCH(int, pageTab);
    QFETCH(int, row);
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    settings.pageTab = pageTab;
    CTelvaneView *view = start(settings, viewMode);
    QVERIFY(view);
    if (row == AsStarted) {
        row = view->contactList()->currentSelection();
        QCOMPARE(row, 0);
    } else {
        if (row == LastRow)
            row = static_cast<int>(view->rows().size()) - 1;
        QVERIFY(row < static_cast<int>(view->rows().size()));
        view->contactList()->setCurrentSelection(row);
        view->LoadSelectedContact();
    }
    const ObjectId oid = view->rows().at(static_cast<std::size_t>(row)).oid;
    const CurrentContact &shown = view->currentContact();
    QCOMPARE(shown.oid, oid);

    FullBuild full(m_program->dataRoot().root(), settings);
    QVERIFY(full.open(SortMode::Name));
    const CurrentContact read = full.contact(oid);
    QVERIFY(!read.texts.isEmpty());
    QCOMPARE(described(shown), described(read));
    // The area drawn from the contact as the records hold it, with the
    // fields the program chose for it.
    const RowList rows = full.rows();
    const DetailDrawing expected =
        viewMode == ViewMode::Select
            ? selectViewDrawing(read, view->state().currentField, phoneTypeLetter(rows.text(static_cast<std::size_t>(row))),
                                true, settings, Today)
            : pageViewDrawing(read, view->state().currentPageTab, true, settings, Today);
    QCOMPARE(described(view->detailDrawing()), described(expected));
}

QTEST_MAIN(TestStartEquivalence)
#include "tst_startequivalence.moc"
