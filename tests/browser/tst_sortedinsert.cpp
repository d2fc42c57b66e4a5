// Holds the list brought in step with a few changed contacts (the order moved,
// only the changed rows made, their categories read) to what a whole build
// makes of the same contacts: the Shell sort's order of a group of equal keys
// found without sorting, the order after edits, adds and deletes, and the
// rows, categories and selection after seeded random walks of changes with a
// filter, a search, the name and the company sort in force.

#include "browser/BrowserSession.h"
#include "browser/BrowserState.h"
#include "browser/ListBuilder.h"
#include "browser/Selection.h"
#include "browser/SortOrder.h"
#include "data/ContactChange.h"
#include "data/ContactStore.h"
#include "data/PimAccess.h"
#include "data/TextOrder.h"
#include "device/Device.h"
#include "filters/SearchMatch.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "support/ListSupport.h"
#include "support/ModeText.h"
#include "support/TempDataRoot.h"

#include <QRandomGenerator>
#include <QTest>

#include <numeric>

namespace {

// The list font's measure in these tests: a few pixels a character, so that
// long names are fitted.
TextWidth pixelsEach(int pixels)
{
    // Captures `pixels` by value, so a later change of width needs a new measure. At 7 pixels the
    // 30 characters of "A Very Long Family Name Indeed" measure 210, at 9 they measure 270.
    return [pixels](QStringView text) { return static_cast<int>(text.size()) * pixels; };
}

// Searches made from the state's search text and groups, as the session makes them.
ListBuilder::SearchMaker searchesOf(const BrowserState &state)
{
    // Holds `state` by reference: a changed search text or group is picked up the next time the
    // builder asks for a search, without a new setSearch, but the state must outlive the builder.
    // The matcher is shared so that it lives as long as the returned function and its copies.
    return [&state]() -> ListBuilder::Search {
        auto matcher = std::make_shared<SearchMatcher>(SearchCriteria{state.searchText, state.searchGroups});
        return [matcher](const RecordView &record) { return matcher->matches(record); };
    };
}

// What a list shows and keeps: compared whole.
struct Shown
{
    std::vector<QString> texts;
    std::vector<ObjectId> oids;
    std::vector<int> records;
    std::vector<int> order;
    QStringList categories;
    QStringList editorCategories;
    int rowCount = 0;

    // Compares all members, so a field added above takes part at once. Give firstDifference a
    // branch for it too, or a mismatch there is reported as "the row count".
    bool operator==(const Shown &) const = default;
};

// Copies the values out, since the row list belongs to a builder that may build again or, in
// whole(), is gone once the function returns.
Shown shown(const RowList &rows, const BrowserState &state)
{
    // Filled by position: the initialisers must keep the order of Shown's members. The two empty
    // ones, oids and records, are filled row by row below.
    Shown out{rows.texts(), {}, {}, state.sortOrder, state.categoryList, state.editorCategoryList, state.rowCount};
    for (size_t row = 0; row < rows.size(); ++row) {
        out.oids.push_back(rows.at(row).oid);
        out.records.push_back(rows.at(row).record);
    }
    return out;
}

// Where two lists first differ, for the failure message.
QString firstDifference(const Shown &got, const Shown &whole)
{
    // Tested first because rows are laid out in this order: a wrong order would otherwise be
    // reported as its first wrong row, which says less about the cause.
    if (got.order != whole.order)
        return QStringLiteral("the order");
    // Stops at the shorter list so that both sides can be indexed. The message leaves out the
    // record numbers: when text and object id read the same on both sides, it is the record that
    // differs.
    for (size_t row = 0; row < std::min(got.texts.size(), whole.texts.size()); ++row) {
        if (got.texts[row] != whole.texts[row] || got.oids[row] != whole.oids[row] || got.records[row] != whole.records[row])
            return QStringLiteral("row %1: \"%2\" (%3) against \"%4\" (%5)")
                .arg(row).arg(got.texts[row]).arg(got.oids[row]).arg(whole.texts[row]).arg(whole.oids[row]);
    }
    if (got.texts.size() != whole.texts.size())
        return QStringLiteral("%1 rows against %2").arg(got.texts.size()).arg(whole.texts.size());
    // Prints the first list alone. Two equal texts in the message mean that the editor's
    // categories are what differs.
    if (got.categories != whole.categories || got.editorCategories != whole.editorCategories)
        return QStringLiteral("categories \"%1\" against \"%2\"")
            .arg(got.categories.join(u'|'), whole.categories.join(u'|'));
    // Reached by elimination, as the caller asks only about two lists already found unequal.
    return QStringLiteral("the row count");
}

// A store and a list builder over it, with the sort, filter and search the
// walk puts in force.
struct ListUnderTest : ListObjects
{
    QString filterName; // empty: every contact
    int pixels = 7;     // a character's width in the list font

    // The measure takes a copy of `pixels` and must be set again when that changes; the search
    // maker reads `state` afresh and need not be.
    ListUnderTest()
    {
        builder.setTextWidth(pixelsEach(pixels));
        builder.setSearch(searchesOf(state));
    }

    ListBuilder::Filter filter() const
    {
        if (filterName.isEmpty())
            return {};
        // A plain substring test on the categories text: "Golf" lets through "Golf, Work" and
        // "Work,Golf" alike. The name is copied, so a filter already handed out is not affected
        // when filterName changes.
        return [name = filterName](const QString &categories) { return categories.contains(name); };
    }

    const RowList &build() { return filterName.isEmpty() ? builder.buildList() : builder.buildFiltered(filter()); }

    // What a whole build makes from `before` (the state before this build).
    Shown whole(const BrowserState &before)
    {
        // A copy that hides the member of the same name. The fresh builder works on it alone, so
        // the list under test keeps its state, and nothing its own build has just made can find
        // its way into the expected result.
        BrowserState state = before;
        ListBuilder fresh(store, pim, settings, state);
        fresh.setTextWidth(pixelsEach(pixels));
        fresh.setSearch(searchesOf(state));
        // The copied state still carries the old order. Making it whole here keeps the moves under
        // test out of the expected side.
        makeListOrder(store, state);
        const RowList &rows = filterName.isEmpty() ? fresh.buildList() : fresh.buildFiltered(filter());
        return shown(rows, state);
    }
};

ContactChange renamed(const QString &last, const QString &first, const QString &company)
{
    // Puts in all three texts, empty ones included: renamed("D", {}, {}) also clears the first
    // name and the company.
    ContactChange change;
    change.texts = {{PropId::LastName, last}, {PropId::FirstName, first}, {PropId::Company, company}};
    return change;
}

// The names the walks draw from: few, so that many contacts share a key, with
// case and accents that fold together, empty names and one too long to fit.
const QStringList LastNames{"Lee", "lee", "Smith", "Ng", "", "Zhou", QString::fromUtf8("Élan"), "ELAN",
                            "Smith-Jones", "A Very Long Family Name Indeed"};
// Folded, the ten last names come to eight and these four first names to three, so there are at
// most 24 different pairs: a book of 80 contacts is bound to repeat some.
const QStringList FirstNames{"Ann", "Bo", "", "ann"};
const QStringList Companies{"", "Acme", "ACME", "Zed Ltd"};
// Three of the six hold "Golf", so a category change often carries a contact across the walk's
// filter. Two of them name the same categories in another order and spacing.
const QStringList CategoryPool{"", "Golf", "Work", "Golf, Work", "Work,Golf", "Holiday Cards"};

QString pick(QRandomGenerator &random, const QStringList &from)
{
    // bounded(n) gives 0 to n - 1, so the index is in range as long as `from` is not empty.
    return from.at(static_cast<qsizetype>(random.bounded(static_cast<quint32>(from.size()))));
}

} // namespace

// Qt Test runs the slots in the order declared, which goes from the smallest part to the largest:
// a group of equals, the order, the built list, the session. The first failure therefore points at
// the lowest layer that went wrong.
class TestSortedInsert : public QObject
{
    Q_OBJECT

private slots:
    void groupOrderFollowsTheShellSort_data();
    void groupOrderFollowsTheShellSort();
    void orderFollowsTheWholeSort_data();
    void orderFollowsTheWholeSort();
    void randomWalkFollowsTheWholeBuild_data();
    void randomWalkFollowsTheWholeBuild();
    void orderIsMadeWholeWhenItCannotMove();
    void sessionKeepsItsPlaceAsTheWholeRebuild();
};

void TestSortedInsert::groupOrderFollowsTheShellSort_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("distinct");
    QTest::newRow("one entry") << 1 << 1;
    QTest::newRow("two entries, one gap of 1") << 2 << 1;
    QTest::newRow("three equal") << 3 << 1;
    QTest::newRow("odd gaps") << 23 << 4;
    QTest::newRow("even and odd gaps") << 100 << 7;
    QTest::newRow("a few large groups") << 1000 << 3;
    QTest::newRow("many small groups") << 4097 << 1500;
}

// Sorts random ranks whole and picks a group's entries out of the result; shellSortGroup must give
// the same entries in the same sequence from the ranks alone. A Shell sort is not stable, so the
// entries of equal rank can't be expected in their starting order, and the real sort has to supply
// the answer.
void TestSortedInsert::groupOrderFollowsTheShellSort()
{
    QFETCH(int, count);
    QFETCH(int, distinct);
    // A seed of its own for each row of the table, the same on each run: 23 entries of 4 ranks
    // give 23 * 31 + 4 = 717.
    QRandomGenerator random(static_cast<quint32>(count * 31 + distinct));
    for (int round = 0; round < 10; ++round) {
        std::vector<int> rank(static_cast<size_t>(count));
        for (int &value : rank)
            value = static_cast<int>(random.bounded(static_cast<quint32>(distinct)));
        std::vector<int> sorted(rank.size());
        std::iota(sorted.begin(), sorted.end(), 0);
        shellSortByRank(sorted, rank);
        // Groups alone (every one, or a few dozen of many), and two
        // neighbouring groups taken for one.
        const int step = std::max(1, distinct / 30);
        // With 1500 ranks the step is 50: a random start from 0 to 49 and then 30 groups a round.
        // Below 60 ranks the step is 1 and no group is left out. A rank that no entry drew must
        // give an empty group.
        for (int value = static_cast<int>(random.bounded(static_cast<quint32>(step))); value < distinct; value += step) {
            // At the last rank, width 2 reaches one past the ranks in use, and the pair is then
            // that one group.
            for (const int width : {1, 2}) {
                std::vector<int> expected;
                for (const int entry : sorted) {
                    if (rank[static_cast<size_t>(entry)] >= value && rank[static_cast<size_t>(entry)] < value + width)
                        expected.push_back(entry);
                }
                if (width == 2) {
                    // Two neighbouring groups taken for one: where the sort
                    // leaves them when their ranks are one.
                    std::vector<int> coarse = rank;
                    // Lowers the ranks above `value` by one. For value 3, rank 3 stays, 4 becomes
                    // 3 and 5 becomes 4, so the two groups merge and no gap is left. Filtering
                    // `sorted` would not do here: it has all of rank 3 before rank 4, while merged
                    // entries may interleave.
                    for (int &r : coarse)
                        r = r > value ? r - 1 : r;
                    std::vector<int> order(rank.size());
                    std::iota(order.begin(), order.end(), 0);
                    shellSortByRank(order, coarse);
                    expected.clear();
                    for (const int entry : order) {
                        if (coarse[static_cast<size_t>(entry)] == value)
                            expected.push_back(entry);
                    }
                }
                QCOMPARE(shellSortGroup(rank, value, value + width), expected);
            }
        }
    }
}

void TestSortedInsert::orderFollowsTheWholeSort_data()
{
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<SortMode>("mode");
    // Each change: "edit N description", "add description" or "delete N".
    QTest::addColumn<QStringList>("changes");

    // By name these sort as Ash, four of Lee Bo (0, 2, 4 and 6, case folded), two of Ng (1 and 7),
    // then Zhou. The numbers in the changes below are positions in this list.
    const QStringList equalNames{"last=Lee;first=Bo", "last=Ng", "last=Lee;first=Bo", "last=Ash",
                                 "last=Lee;first=Bo", "last=Zhou", "last=lee;first=bo", "last=Ng"};
    QTest::newRow("a title changes, the key stays") << equalNames << SortMode::Name << QStringList{"edit 2 last=Lee;first=Bo;title=Boss"};
    QTest::newRow("a name leaves its group of equals") << equalNames << SortMode::Name << QStringList{"edit 0 last=Young"};
    QTest::newRow("a name joins a group of equals") << equalNames << SortMode::Name << QStringList{"edit 3 last=LEE;first=BO"};
    QTest::newRow("a name passes two groups") << equalNames << SortMode::Name << QStringList{"edit 5 last=Aaron"};
    QTest::newRow("a name moves within its place") << equalNames << SortMode::Name << QStringList{"edit 3 last=Ashe"};
    QTest::newRow("a name becomes empty") << equalNames << SortMode::Name << QStringList{"edit 1 last="};
    QTest::newRow("two names swap groups") << equalNames << SortMode::Name << QStringList{"edit 0 last=Ng", "edit 1 last=Lee;first=Bo"};
    QTest::newRow("one contact edited twice") << equalNames << SortMode::Name << QStringList{"edit 4 last=Ash", "edit 4 last=Zhou"};
    QTest::newRow("an add among equals") << equalNames << SortMode::Name << QStringList{"add last=Lee;first=Bo"};
    QTest::newRow("a delete among equals") << equalNames << SortMode::Name << QStringList{"delete 2"};
    QTest::newRow("an add and a delete") << equalNames << SortMode::Name << QStringList{"delete 0", "add last=Ng"};
    QTest::newRow("all keys distinct, an add") << QStringList{"last=C", "last=A", "last=B"} << SortMode::Name << QStringList{"add last=AB"};
    QTest::newRow("company sort, a company joins others")
        << QStringList{"company=Acme;last=X", "company=Zed", "company=acme;last=x", "last=Solo"} << SortMode::Company
        << QStringList{"edit 1 company=ACME;last=X"};
    QTest::newRow("store order, an add and a delete") << equalNames << SortMode::Default << QStringList{"add last=A", "delete 3"};
}

// Makes the order, stores the changes, then brings two copies of the same state up to date: one by
// a whole sort, one by moving the changed contacts. Both must agree.
void TestSortedInsert::orderFollowsTheWholeSort()
{
    QFETCH(QStringList, contacts);
    QFETCH(SortMode, mode);
    QFETCH(QStringList, changes);

    ListUnderTest list;
    std::vector<ObjectId> oids;
    for (const QString &contact : contacts)
        oids.push_back(ContactBuilder::described(contact).addTo(list.store));
    list.state.currentSortMode = mode;
    makeListOrder(list.store, list.state);
    const std::uint64_t madeAt = list.state.orderRevision;

    for (const QString &change : changes) {
        // The words are split at spaces, so a description can't hold one. Numbers count contacts
        // in the order they were added; a delete does not renumber them, and an added contact
        // takes the next number.
        const QStringList words = change.split(u' ');
        if (words[0] == QLatin1String("add")) {
            oids.push_back(ContactBuilder::described(words.value(1)).addTo(list.store));
        } else if (words[0] == QLatin1String("delete")) {
            QVERIFY(list.store.remove(oids[words[1].toUInt()]));
        } else {
            // Writes all four texts, so what a description leaves out is cleared: "edit 0
            // last=Young" also empties the first name. That is why the title edit repeats the name
            // to keep its key.
            ContactChange edit;
            const ContactRecord described = ContactBuilder::described(words.value(2)).record();
            for (const std::uint16_t ident : {PropId::LastName, PropId::FirstName, PropId::Company, PropId::JobTitle})
                edit.texts.emplace_back(ident, described.text(ident));
            QVERIFY(list.store.rewriteById(oids[words[1].toUInt()], edit));
        }
    }
    const std::optional<std::vector<StoreChange>> made = list.store.changesSince(madeAt);
    QVERIFY(made);
    // Copied before the move below, so that both sides start from the same old order.
    BrowserState whole = list.state;
    makeListOrder(list.store, whole);
    QVERIFY(moveListOrder(list.store, list.state, *made));
    QCOMPARE(list.state.sortOrder, whole.sortOrder);
    QCOMPARE(list.state.sortTies, whole.sortTies);
    QCOMPARE(list.state.recordCount, whole.recordCount);
    // An order left at the old revision would be given the same changes again the next time.
    QCOMPARE(list.state.orderRevision, list.store.revision());
}

void TestSortedInsert::randomWalkFollowsTheWholeBuild_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("contacts");
    QTest::newRow("small book") << 11u << 12;
    QTest::newRow("equal names everywhere") << 23u << 80;
    QTest::newRow("another walk") << 47u << 40;
}

// Each step may change the sort, filter, search or measure, then changes some contacts, builds the
// list in step and compares it with a whole build from the state before. Steps that could take the
// short way are also held to making few rows.
void TestSortedInsert::randomWalkFollowsTheWholeBuild()
{
    QFETCH(quint32, seed);
    QFETCH(int, contacts);
    QRandomGenerator random(seed);
    ListUnderTest list;
    std::vector<ObjectId> oids;
    const auto someone = [&] {
        return ContactBuilder()
            .last(pick(random, LastNames))
            .first(pick(random, FirstNames))
            .company(pick(random, Companies))
            .categories(pick(random, CategoryPool))
            .homeTel(random.bounded(3) ? QString::number(random.bounded(100000)) : QString());
    };
    for (int i = 0; i < contacts; ++i)
        oids.push_back(someone().addTo(list.store));
    list.state.currentSortMode = SortMode::Name;
    list.build();

    constexpr int Steps = 250;
    // Rolls 14 to 95 leave the basis alone and make at most two changes, so about 200 of the 250
    // steps should count here. The check at the end catches a walk that hardly exercises the
    // moving of rows.
    int fastSteps = 0;
    bool otherClosed = false; // the other program's store, closing, wrote its checkpoint
    for (int step = 0; step < Steps; ++step) {
        // Now and then the sort, the filter or the search changes: a whole build.
        bool sameBasis = !otherClosed;
        // The flag lasts for one step: set at the end of the step with the other program, read and
        // cleared in the next.
        otherClosed = false;
        const quint32 roll = random.bounded(100);
        if (roll < 4) {
            list.state.currentSortMode = roll < 2 ? SortMode::Company : SortMode::Name;
            sameBasis = false;
        } else if (roll < 8) {
            list.filterName = list.filterName.isEmpty() ? QStringLiteral("Golf") : QString();
            sameBasis = false;
        } else if (roll < 12) {
            const bool on = list.state.searchActive != SearchMode::On;
            list.state.searchActive = on ? SearchMode::On : SearchMode::Off;
            // Folded here because the matcher is handed the state's text as it stands. The text is
            // also set when the search goes off, where it has no hits to choose.
            list.state.searchText = foldCase(roll < 10 ? QStringLiteral("lee") : QStringLiteral("an"));
            list.state.searchGroups = {1, 0, 0, 0, 0, 0};
            sameBasis = false;
        } else if (roll < 14) {
            list.pixels = list.pixels == 7 ? 9 : 7;
            // Must go with the change of `pixels`: whole() measures by that field, and the two
            // sides would fit long names differently.
            list.builder.setTextWidth(pixelsEach(list.pixels));
            sameBasis = false;
        }
        // One or two changes, now and then many at once or another program's.
        const int changes = roll >= 97 ? 20 : 1 + static_cast<int>(random.bounded(2));
        // Counts contacts added or rewritten, the ones that may need a new row. A delete takes
        // rows away and makes none.
        int touched = 0;
        for (int c = 0; c < changes && !oids.empty(); ++c) {
            const size_t who = random.bounded(static_cast<quint32>(oids.size()));
            // Of ten, one adds, one deletes, four rename, two change the categories and two the
            // title. With two contacts or fewer a delete becomes a rename, so the book can't run
            // empty.
            const quint32 kind = random.bounded(10);
            if (kind == 0) {
                oids.push_back(someone().addTo(list.store));
                ++touched;
            } else if (kind == 1 && oids.size() > 2) {
                QVERIFY(list.store.remove(oids[who]));
                // Dropped here as well, or a later change would pick a contact the store no longer
                // has.
                oids.erase(oids.begin() + static_cast<std::ptrdiff_t>(who));
            } else {
                ContactChange change;
                if (kind < 6)
                    change = renamed(pick(random, LastNames), pick(random, FirstNames), pick(random, Companies));
                else if (kind < 8)
                    change.categories = pick(random, CategoryPool);
                else
                    change.texts.emplace_back(PropId::JobTitle, QStringLiteral("Step %1").arg(step));
                QVERIFY(list.store.rewriteById(oids[who], change));
                ++touched;
            }
        }
        if (roll == 96) {
            device::Device other(list.root.root());
            ContactStore otherStore;
            QVERIFY(otherStore.open(other));
            QVERIFY(otherStore.rewriteById(oids.front(), renamed(QStringLiteral("Outside"), {}, {})));
            QVERIFY(list.store.refresh());
            sameBasis = false;
            // otherStore closes at the end of this block, after the refresh above, so what it
            // writes then is met by the next step, which can't be held to the short way either.
            otherClosed = true;
        }
        const bool few = changes <= 2 && sameBasis;

        // The order alone, moved from the state before the build.
        const BrowserState before = list.state;
        // `before` was taken after the contacts changed but before the build: it still has the old
        // order, while the store already has the new contacts. That order can be moved only if it
        // was sorted by the mode in force.
        if (few && before.orderSortMode == before.currentSortMode) {
            BrowserState moved = before;
            const std::optional<std::vector<StoreChange>> made = list.store.changesSince(moved.orderRevision);
            QVERIFY(made);
            QVERIFY(moveListOrder(list.store, moved, *made));
            BrowserState whole = before;
            makeListOrder(list.store, whole);
            QCOMPARE(moved.sortOrder, whole.sortOrder);
        }

        // The state goes in by reference and is read after the build has run, so the new order and
        // categories are the ones recorded.
        const Shown got = shown(list.build(), list.state);
        const Shown whole = list.whole(before);
        if (got != whole)
            QFAIL(qPrintable(QStringLiteral("step %1: %2").arg(step).arg(firstDifference(got, whole))));
        if (few && before.orderSortMode == before.currentSortMode) {
            // At most, not exactly: both changes may hit one contact, and the filter or search may
            // keep a touched one out of the list. A whole build would make far more rows, so this
            // tells the two ways apart.
            QVERIFY2(list.builder.lastBuildMade() <= touched, qPrintable(QStringLiteral("step %1").arg(step)));
            ++fastSteps;
        }
    }
    // Most steps moved rows rather than built the list whole.
    QVERIFY(fastSteps > Steps / 2);
}

// When moveListOrder can't place the changes it returns false and must leave the order as it was,
// so that the caller can make it whole. Each refusal is tried on its own copy of `sorted`.
void TestSortedInsert::orderIsMadeWholeWhenItCannotMove()
{
    ListUnderTest list;
    std::vector<ObjectId> oids;
    for (const char *last : {"B", "A", "C"})
        oids.push_back(ContactBuilder().last(QString::fromLatin1(last)).addTo(list.store));
    list.state.currentSortMode = SortMode::Name;
    makeListOrder(list.store, list.state);
    const BrowserState sorted = list.state;
    QVERIFY(list.store.rewriteById(oids[0], renamed(QStringLiteral("D"), {}, {})));
    const std::vector<StoreChange> made = list.store.changesSince(sorted.orderRevision).value();
    QCOMPARE(made, (std::vector<StoreChange>{{StoreChange::Kind::Rewritten, oids[0], 0}}));

    // Sorted by another mode, or sorted from an order of someone else's.
    BrowserState otherMode = sorted;
    otherMode.currentSortMode = SortMode::Company;
    QVERIFY(!moveListOrder(list.store, otherMode, made));
    BrowserState resorted = sorted;
    // Sorts an order that is already sorted instead of the store's order. Where equal keys end up
    // depends on where the sort started, so their places can't be worked out from the store
    // afterwards.
    sortList(list.store, resorted);
    const std::vector<int> resortedOrder = resorted.sortOrder;
    QVERIFY(!moveListOrder(list.store, resorted, made));
    QCOMPARE(resorted.sortOrder, resortedOrder);

    // More changes than are placed one by one.
    for (int i = 0; i < 20; ++i)
        oids.push_back(ContactBuilder().last(QStringLiteral("N%1").arg(i)).addTo(list.store));
    BrowserState many = sorted;
    // One rewrite and twenty adds make 21 changes, past the limit; the random walk relies on one
    // or two being within it.
    QVERIFY(!moveListOrder(list.store, many, list.store.changesSince(sorted.orderRevision).value()));
    QCOMPARE(many.sortOrder, sorted.sortOrder);

    // Another program's change is not known one by one: the store reads the
    // file whole and tells no changes.
    device::Device other(list.root.root());
    ContactStore otherStore;
    QVERIFY(otherStore.open(other));
    QVERIFY(otherStore.remove(oids[1]));
    QVERIFY(list.store.refresh());
    // No value means the changes are unknown and the order must be made anew; an empty list, as on
    // the next line, means that nothing has changed.
    QVERIFY(!list.store.changesSince(sorted.orderRevision));
    QVERIFY(list.store.changesSince(list.store.revision()).value().empty());
}

void TestSortedInsert::sessionKeepsItsPlaceAsTheWholeRebuild()
{
    // What Edit does: the change stored, the list rebuilt in force, the place
    // put back; against a session that opens the same file afterwards.
    TempDataRoot root;
    seedContacts(root, {ContactBuilder().last("Lee").first("Bo").homeTel("1"), ContactBuilder().last("Ng").homeTel("2"),
                        ContactBuilder().last("Lee").first("Bo").businessTel("3").categories("Golf"),
                        ContactBuilder().last("Ash").homeTel("4"), ContactBuilder().last("Lee").first("Bo").homeTel("5")});
    device::Device device(root.root());
    AppSettings settings;
    BrowserState state;
    BrowserSession session(settings, state, device);
    QVERIFY(session.open().isEmpty());
    QVERIFY(session.sortBy(SortMode::Name));

    // Rows 1 to 3 are the three contacts named Lee Bo, between Ash and Ng. The rename writes the
    // name they already have, so the key stays and the place among equals is what is tested.
    for (const int selected : {1, 2, 3}) {
        const ListPlace place = session.placeOf(selected, 0, ListPlace::Restore::TopThenRow);
        QVERIFY(session.store().rewriteById(*place.contact, renamed(QStringLiteral("Lee"), QStringLiteral("Bo"), {})));
        QVERIFY(session.rebuildInForce());
        const int row = session.rowFor(place);

        // Opened anew in each round, so the expected rows come from the file as just stored and
        // from nothing the first session holds.
        device::Device fresh(root.root());
        AppSettings freshSettings;
        BrowserState freshState;
        BrowserSession whole(freshSettings, freshState, fresh);
        QVERIFY(whole.open().isEmpty());
        QVERIFY(whole.sortBy(SortMode::Name));
        QCOMPARE(session.rows().texts(), whole.rows().texts());
        QCOMPARE(state.sortOrder, freshState.sortOrder);
        QCOMPARE(row, whole.rowFor(place));
        // Rows of equal names can read alike, so the object id settles whether the same contact is
        // in that place.
        QCOMPARE(session.rows().at(static_cast<size_t>(row)).oid, whole.rows().at(static_cast<size_t>(row)).oid);
        const std::optional<ContactShown> shown = session.selectRow(row);
        QVERIFY(shown);
        QCOMPARE(shown->letterTab, letterTabForRow(whole.rows().at(static_cast<size_t>(row)).text));
    }
}

// No GUI application is needed, as the list font is replaced by a fixed width for each character.
QTEST_GUILESS_MAIN(TestSortedInsert)
#include "tst_sortedinsert.moc"
