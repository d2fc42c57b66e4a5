// Builds contact lists from real stores in temporary data roots and checks the
// rows, their order, the telephone choice and the categories collected.

#include "bench/SyntheticContacts.h"
#include "browser/BrowserState.h"
#include "browser/CategoryTokenizer.h"
#include "browser/ListBuilder.h"
#include "browser/SortOrder.h"
#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "data/PimAccess.h"
#include "data/RecordView.h"
#include "data/TextOrder.h"
#include "device/Device.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "support/ListSupport.h"
#include "support/ModeText.h"
#include "support/TempDataRoot.h"

#include <QTest>

#include <numeric>

namespace {

ContactBuilder contactFrom(const QString &description) { return ContactBuilder::described(description); }

// A store in a temporary root, with the objects a list build needs.
struct ListFixture : ListObjects
{
    // Filled in the order of the descriptions, so `oids[i]` is the contact described by
    // `contacts[i]`. Contacts a test adds later are not entered here, and removing one leaves its
    // number in the list.
    std::vector<ObjectId> oids;

    // The base `ListObjects` is built before this body runs, so its store is ready to take the
    // contacts. Their order here is their store order, which the expected record positions rely
    // on.
    explicit ListFixture(const QStringList &contacts)
    {
        for (const QString &contact : contacts)
            oids.push_back(contactFrom(contact).addTo(store));
    }

    // What a sort command does: keys read, order sorted, full build.
    RowList sortAndBuild(SortMode mode)
    {
        // The mode has to be set first, because `makeListOrder` is told it only through the state.
        state.currentSortMode = mode;
        makeListOrder(store, state);
        return builder.buildList();
    }
};

// Each text is the name column, a tab and the telephone column, so one string comparison checks
// both columns of a row.
QStringList toList(const RowList &rows)
{
    const std::vector<QString> texts = rows.texts();
    return QStringList(texts.begin(), texts.end());
}

// Gives the store position behind each row, in row order. These are positions, not object ids, so
// deleting a contact changes those of the contacts after it.
std::vector<int> recordsOf(const RowList &rows)
{
    std::vector<int> records;
    for (size_t row = 0; row < rows.size(); ++row)
        records.push_back(rows.at(row).record);
    return records;
}

} // namespace

// Holds no fields: each test builds its own store, so the tests do not depend on each other's
// order. Qt Test runs a slot ending in `_data` first and then the slot of the same name once for
// each row it made.
class TestListBuilding : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void equalKeysKeepTheShellSortOrder();
    void longListSortsAsOneShellSort_data();
    void longListSortsAsOneShellSort();
    void sortFollowsContactsAddedAndDeleted();
    void rowRecordLeadsToTheContact();
    void categoriesAreCollectedOnce();
    void tokenizerSplitsLikeTheCategoryText_data();
    void tokenizerSplitsLikeTheCategoryText();
    void searchLimitsTheRows();
};

void TestListBuilding::rows_data()
{
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<SortMode>("mode");
    QTest::addColumn<QString>("listPhone");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("name sort puts reverse order right")
        << QStringList{"last=Clark;first=Cy;home=555-0103", "last=Baker;first=Bo;home=555-0102",
                       "last=Adams;first=Al;home=555-0101"}
        << SortMode::Name << "Default"
        << QStringList{"Adams, Al\t555-0101-H", "Baker, Bo\t555-0102-H", "Clark, Cy\t555-0103-H"};
    // The starting gap (count - 1) / 2 of a plain Shell sort is 0 for two contacts, so no pass
    // would run. This row demands that the pair is put in order all the same.
    QTest::newRow("two contacts are sorted too")
        << QStringList{"last=Zeta", "last=Alpha"} << SortMode::Name << "Default"
        << QStringList{"Alpha,\t", "Zeta,\t"};
    QTest::newRow("name sort orders last, first, then company")
        << QStringList{"last=Lee;first=Bo;company=Zed", "last=Lee;first=Bo;company=Acme", "last=Lee;first=Al"}
        << SortMode::Name << "Default"
        << QStringList{"Lee, Al\t", "Lee, Bo\t", "Lee, Bo\t"};
    // Case must not count: by raw code units "Beta Ltd" would come before "alpha inc", since
    // capitals precede small letters. The contact without a company gets no row at all, not an
    // empty one.
    QTest::newRow("company sort skips contacts without a company")
        << QStringList{"last=Solo;home=1", "company=Beta Ltd;bus=2", "company=alpha inc;bus=3"}
        << SortMode::Company << "Default"
        << QStringList{"Alpha inc\t3-B", "Beta Ltd\t2-B"};
    QTest::newRow("name sort skips contacts without any name")
        << QStringList{"company=Nameless Co", "first=Ann"} << SortMode::Name << "Default"
        << QStringList{"Ann\t"};
    // The default mode keeps the store order. The file-as text wins over the company and loses its
    // trailing spaces, and the middle name shows when the name is put together from its parts.
    QTest::newRow("default sort shows file-as, then company for a nameless contact")
        << QStringList{"fileas=Filed  ;company=X", "company=Only Co", "last=Doe;first=Jo;middle=Q"}
        << SortMode::Default << "Default"
        << QStringList{"Filed\t", "Only Co\t", "Doe, Jo Q\t"};
    // The seventh number of `pref` is the contact's own telephone preference, and 3 asks for the
    // mobile. As there is none, the home number 111 is shown although a business number exists.
    QTest::newRow("mobile first without a mobile, name sort")
        << QStringList{"last=Mo;home=111;bus=222;pref=2,1,1,1,1,1,3"} << SortMode::Name << "Default"
        << QStringList{"Mo,\t111-H"};
    QTest::newRow("mobile first without a mobile, default sort")
        << QStringList{"last=Mo;home=111;bus=222;pref=2,1,1,1,1,1,3"} << SortMode::Default << "Default"
        << QStringList{"Mo,\t111-H"};
    // The same numbers and preference as in the two rows above, but in the company sort the
    // fallback is the business number 222.
    QTest::newRow("mobile first without a mobile, company sort")
        << QStringList{"last=Mo;company=Co;home=111;bus=222;pref=2,1,1,1,1,1,3"} << SortMode::Company << "Default"
        << QStringList{"Co\t222-B"};
    // Both contacts have the company Acme and both kinds of number. Only the one filed under the
    // company shows business first; the one filed under a person's name shows home.
    QTest::newRow("default sort: filed under company shows business first")
        << QStringList{"fileas=Acme Corp;company=Acme;home=111;bus=222",
                       "fileas=Smith, Al;company=Acme;last=Smith;first=Al;home=333;bus=444"}
        << SortMode::Default << "Default"
        << QStringList{"Acme Corp\t222-B", "Smith, Al\t333-H"};
    QTest::newRow("list telephone setting Cell")
        << QStringList{"last=Ce;home=111;cell=999", "last=Nc;home=111"} << SortMode::Name << "Cell"
        << QStringList{"Ce,\t999-C", "Nc,\t111-H"};
    // The four contacts walk the fallback chain one step each: business, home, mobile, and finally
    // an empty column after the tab.
    QTest::newRow("list telephone setting Bus falls back to home, then mobile")
        << QStringList{"last=A1;bus=1", "last=A2;home=2", "last=A3;cell=3", "last=A4"} << SortMode::Name << "Bus"
        << QStringList{"A1,\t1-B", "A2,\t2-H", "A3,\t3-C", "A4,\t"};
    QTest::newRow("address preference Home, but the company sort's business rule comes later and wins")
        << QStringList{"last=Ad;company=Co;home=111;bus=222;pref=1,1,1,1,1,1"} << SortMode::Company << "Default"
        << QStringList{"Co\t222-B"};
    // The fourth number of `pref` is the address preference: 2 here, where the row above has 1.
    // That alone brings 222 forward in a name sort, which otherwise prefers home.
    QTest::newRow("address preference Bus picks business first in name sort")
        << QStringList{"last=Ad;home=111;bus=222;pref=1,1,1,2,1,1"} << SortMode::Name << "Default"
        << QStringList{"Ad,\t222-B"};
    QTest::newRow("own telephone preference above 3 counts as none")
        << QStringList{"last=Pr;home=111;bus=222;pref=1,1,1,1,1,1,9"} << SortMode::Name << "Default"
        << QStringList{"Pr,\t111-H"};
    // The number has 14 characters as typed, but 12 once the brackets and the space have become
    // hyphens, so nothing is cut from it.
    QTest::newRow("area code in brackets")
        << QStringList{"last=Br;home=(415) 555-0132"} << SortMode::Name << "Default"
        << QStringList{"Br,\t415-555-0132-H"};
    // "+44 20 794609" has 13 characters and loses its last digit; the colon in place of the hyphen
    // before the letter marks the cut. The second number has exactly 12 and stays whole.
    QTest::newRow("telephone of 13 characters is cut to 12")
        << QStringList{"last=Lo;home=+44 20 794609", "last=Ok;home=+44 20 79460"} << SortMode::Name << "Default"
        << QStringList{"Lo,\t+44 20 79460:H", "Ok,\t+44 20 79460-H"};
    QTest::newRow("ASCII lower case first letter is raised, accented kept")
        << QStringList{"fileas=émile", "fileas=zed"} << SortMode::Default << "Default"
        << QStringList{"émile\t", "Zed\t"};
    QTest::newRow("leading commas and spaces go")
        << QStringList{"first=ann"} << SortMode::Name << "Default" << QStringList{"Ann\t"};
}

void TestListBuilding::rows()
{
    QFETCH(QStringList, contacts);
    QFETCH(SortMode, mode);
    QFETCH(QString, listPhone);
    QFETCH(QStringList, expected);

    ListFixture fixture(contacts);
    // Must be set before the build, which is when the telephone for each row is chosen.
    fixture.settings.listPhoneField = listPhone;
    QCOMPARE(toList(fixture.sortAndBuild(mode)), expected);
    // The build also keeps the counters in the state: `rowCount` counts the rows made, not the
    // contacts stored, and `lastRow` is an index, hence one less.
    QCOMPARE(fixture.state.rowCount, expected.size());
    QCOMPARE(fixture.state.lastRow, expected.size() - 1);
}

void TestListBuilding::equalKeysKeepTheShellSortOrder()
{
    // With gaps 2 then 1, the second "B" overtakes the first: the sort is not
    // stable, and the list shows what it gives.
    ListFixture fixture({"last=B;home=1", "last=B;home=2", "last=A;home=3", "last=C;home=4", "last=C;home=5"});
    // Written by their telephones, the contacts start as 1 2 3 4 5. The pass with gap 2 swaps the
    // first with the third, giving 3 2 1 4 5. The pass with gap 1 then finds the two "B" equal and
    // leaves them, so 2 stays ahead of 1. The two "C" never change places.
    QCOMPARE(toList(fixture.sortAndBuild(SortMode::Name)),
             (QStringList{"A,\t3-H", "B,\t2-H", "B,\t1-H", "C,\t4-H", "C,\t5-H"}));
}

void TestListBuilding::longListSortsAsOneShellSort_data()
{
    QTest::addColumn<SortMode>("mode");
    QTest::newRow("by name") << SortMode::Name;
    QTest::newRow("by company") << SortMode::Company;
}

void TestListBuilding::longListSortsAsOneShellSort()
{
    // A list this long is sorted in parts on several threads: the order must
    // be the one a plain Shell sort of the whole keys gives, namesakes and
    // keys alike beyond their first sixteen units included.
    QFETCH(SortMode, mode);
    TempDataRoot root;
    // Declared after the root so that it is destroyed before the temporary folder goes.
    device::Device device{root.root()};
    constexpr int Count = 9000;
    const Status imported = importCards(device, Count, 7);
    QVERIFY2(imported, qPrintable(imported.message()));
    ContactStore store;
    QVERIFY(store.open(device));
    // The loops below index positions up to `Count`, so a short import has to stop the test here.
    QCOMPARE(store.recordCount(), Count);

    const bool byName = mode == SortMode::Name;
    // The sort's field comes first and the other two break ties: last, first, company by name;
    // company, last, first by company.
    const std::uint16_t idents[3] = {byName ? PropId::LastName : PropId::Company,
                                    byName ? PropId::FirstName : PropId::LastName,
                                    byName ? PropId::Company : PropId::FirstName};
    std::vector<QString> keys;
    for (int position = 0; position < Count; ++position) {
        const RecordView record = store.recordAt(position);
        // The fields are joined without a separator, so "Lee" with "Bo" and "LeeB" with "o" would
        // give equal keys. Each unit is folded below, which makes the comparison ignore case.
        QString key;
        for (const std::uint16_t ident : idents)
            key += record.text(ident);
        for (QChar &unit : key)
            unit = QChar(foldUnit(unit.unicode()));
        keys.push_back(key);
    }
    // Holds store positions, not keys. It must start in store order, because the sort is not
    // stable and the starting order decides how equal keys end up.
    std::vector<int> expected(Count);
    std::iota(expected.begin(), expected.end(), 0);
    // The gaps run 4499, 2249, 1124 and so on down to 1. The strict comparison leaves equal keys
    // where they are, and `j >= 0` is tested first so that the index stays in range while an entry
    // moves back.
    for (int gap = (Count - 1) / 2; gap > 0; gap /= 2) {
        for (int i = 0; i < Count - gap; ++i) {
            for (int j = i; j >= 0 && keys[expected[j + gap]] < keys[expected[j]]; j -= gap)
                std::swap(expected[j], expected[j + gap]);
        }
    }
    // Equal keys are neighbours once sorted, so comparing each key with the one before it is
    // enough; three equal keys count as two pairs. `longShared` counts neighbours that differ only
    // after their first 16 units.
    int namesakes = 0;
    int longShared = 0;
    for (int k = 1; k < Count; ++k) {
        const QString &before = keys[expected[k - 1]];
        const QString &after = keys[expected[k]];
        namesakes += before == after;
        longShared += before != after && before.left(16) == after.left(16);
    }
    // Without enough such pairs, the comparison at the end could succeed without having met the
    // hard cases.
    QVERIFY2(namesakes >= 20, qPrintable(QStringLiteral("only %1 namesakes").arg(namesakes)));
    QVERIFY2(longShared >= 5, qPrintable(QStringLiteral("only %1 keys sharing 16 units").arg(longShared)));

    BrowserState state;
    state.currentSortMode = mode;
    makeListOrder(store, state);
    // Every position must match, so two namesakes in exchanged places fail the test even though
    // their keys are equal.
    QVERIFY(state.sortOrder == expected);
}

void TestListBuilding::sortFollowsContactsAddedAndDeleted()
{
    ListFixture fixture({"last=Miller", "last=Young"});
    fixture.sortAndBuild(SortMode::Name);

    // Stored last, at position 2, but sorted first: the second sort must not reuse the order of
    // two contacts left by the first.
    contactFrom("last=Adams").addTo(fixture.store);
    QCOMPARE(toList(fixture.sortAndBuild(SortMode::Name)), (QStringList{"Adams,\t", "Miller,\t", "Young,\t"}));

    // Deleting shifts the store positions of the contacts after it; a rebuild
    // without a sort command still lists each remaining contact once.
    QVERIFY(fixture.store.remove(fixture.oids.front()));
    const RowList rows = fixture.builder.buildList();
    QCOMPARE(toList(rows), (QStringList{"Adams,\t", "Young,\t"}));
    // With Miller gone from position 0, Young moves from 1 to 0 and Adams from 2 to 1.
    QCOMPARE(recordsOf(rows), (std::vector<int>{1, 0}));
}

void TestListBuilding::rowRecordLeadsToTheContact()
{
    ListFixture fixture({"last=Zulu;home=1", "last=Alpha;home=2", "company=NoName"});
    // The contact with only a company gets no row in a name sort, so three contacts give two rows.
    const RowList rows = fixture.sortAndBuild(SortMode::Name);
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(recordsOf(rows), (std::vector<int>{1, 0}));
    // Each row carries its own letter and columns.
    QCOMPARE(rows.at(0).name, QStringLiteral("Alpha,"));
    QCOMPARE(rows.at(0).telephone, QStringLiteral("2-H"));
    QCOMPARE(rows.at(0).letter, QChar(u'H'));
    // `record` is a store position and can be passed to the seek as it is. The seek only chooses
    // the contact; `readCurrent` has to follow before `currentRecord` is looked at.
    QVERIFY(fixture.store.seekToPosition(rows.at(0).record));
    QVERIFY(fixture.store.readCurrent());
    QCOMPARE(fixture.store.currentRecord().text(PropId::LastName), QStringLiteral("Alpha"));
}

void TestListBuilding::categoriesAreCollectedOnce()
{
    ListFixture fixture({"last=A;cat=Golf, Business,", "last=B;cat=Business", "last=C;cat=golf", "last=D"});
    fixture.sortAndBuild(SortMode::Name);
    // " Business" after the comma and the plain "Business" of the next contact count as one name,
    // so spaces around names do not matter. The trailing comma yields the empty entry, and case
    // does matter: "golf" is an entry of its own.
    QCOMPARE(fixture.state.categoryList, (QStringList{"Golf", "Business", "", "golf"}));
    QCOMPARE(fixture.state.editorCategoryList, fixture.state.categoryList);
    // The box puts its two fixed entries first, drops the empty name and sorts the rest.
    QCOMPARE(categoryBoxEntries(fixture.state.categoryList), (QStringList{"ALL", "MULTI", "Business", "Golf", "golf"}));

    // A full build starts the collection anew; a filtered one adds to it.
    fixture.builder.buildFiltered([](const QString &categories) { return categories.contains(QLatin1String("Golf")); });
    // Only the first contact passes the filter. A collection started anew would hold just its
    // three entries, so 4 shows that the earlier ones were kept and none was doubled.
    QCOMPARE(fixture.state.categoryList.size(), 4);
    QCOMPARE(fixture.state.rowCount, 1);
}

void TestListBuilding::tokenizerSplitsLikeTheCategoryText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
    // The tokenizer splits at the comma alone and keeps the space; trimming is left to its caller.
    QTest::newRow("two names") << "A, B" << QStringList{"A", " B"};
    QTest::newRow("trailing comma") << "A, B," << QStringList{"A", " B", ""};
    QTest::newRow("empty names") << ",," << QStringList{"", "", ""};
    // A text without any comma yields no token, not one token with the whole text, so a caller has
    // to deal with a single name itself.
    QTest::newRow("no comma") << "Solo" << QStringList{};
}

void TestListBuilding::tokenizerSplitsLikeTheCategoryText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    CategoryTokenizer tokenizer(text, QStringLiteral(","));
    QStringList got;
    while (tokenizer.hasMoreTokens())
        got.append(tokenizer.nextToken());
    QCOMPARE(got, tokens);
}

void TestListBuilding::searchLimitsTheRows()
{
    ListFixture fixture({"last=Keep;home=1", "last=Drop;home=2"});
    // The builder is given a function that makes the record test, not the test itself: the outer
    // lambda returns the one that judges a record.
    fixture.builder.setSearch([] {
        return [](const RecordView &record) { return record.text(PropId::LastName) == QLatin1String("Keep"); };
    });
    fixture.state.searchActive = SearchMode::On;
    QCOMPARE(toList(fixture.sortAndBuild(SortMode::Name)), QStringList{"Keep,\t1-H"});
    // The search stays set but no longer applies. No new sort is asked for, yet both contacts are
    // back, so the sort made during the search must not lose the contact it hid.
    fixture.state.searchActive = SearchMode::Off;
    QCOMPARE(fixture.builder.buildList().size(), size_t(2));
}

// Runs with a `QCoreApplication`, so no display is needed. The moc output is included below
// because the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(TestListBuilding)
#include "tst_listbuilding.moc"
