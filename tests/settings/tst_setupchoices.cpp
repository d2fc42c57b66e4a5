// The Setup dialog's choices and the settings: what the dialog is filled with,
// what each choice stores, texts that name no entry, and category lists of any
// length.

#include "support/DescribeSettings.h"
#include "settings/SetupChoices.h"
#include "support/TempDataRoot.h"

#include <QtTest>

#include <functional>

namespace {

using ChoiceEdit = std::function<void(SetupChoices &)>;
using SettingsEdit = std::function<void(AppSettings &)>;

// The null name is a category position without a name. Filling skips it, so fillsChoices expects
// four names from these five positions. A filter text used by the rows below must be "ALL",
// "MULTI" or one of these names; otherwise applySetupChoices refuses it, as the "Bowling" row
// shows.
const QStringList Categories = {QStringLiteral("Business"), QString(), QStringLiteral("Family"),
                                QStringLiteral("Friends"), QStringLiteral("Golf")};

// Settings away from the defaults in every field, with a several-category filter.
AppSettings fixture()
{
    // fillsChoices spells out these same values as choices, for example pageTab 2 as "Mobile" and
    // dateStyle "EURO" as dateChoice 1, so a value changed here must be changed there too.
    // multiCategoryCount has to equal the length of multiCategories, and both only go with the
    // "MULTI" filter.
    AppSettings s;
    s.sortMode = SortMode::Name;
    s.viewMode = ViewMode::Page;
    s.pageTab = 2;
    s.defaultCompNameField = QStringLiteral("Dept");
    s.defaultTelField = QStringLiteral("BFax");
    s.defaultMobileField = QStringLiteral("Pager");
    s.defaultAddressField = QStringLiteral("Home");
    s.defaultWebField = QStringLiteral("Email2");
    s.defaultMiscField = QStringLiteral("Birth");
    s.listPhoneField = QStringLiteral("Home");
    s.dateStyle = QStringLiteral("EURO");
    s.fontWeight = 200;
    s.listTabStop = 99;
    s.nameOrder = 0;
    s.listBackColour = rgb(1, 2, 3);
    s.viewBackColour = rgb(4, 5, 6);
    s.listTextColour = rgb(7, 8, 9);
    s.viewTextColour = rgb(10, 11, 12);
    s.multiCategories = {QStringLiteral("Family"), QStringLiteral("Golf")};
    s.multiCategoryCount = 2;
    s.categoryFilter = QStringLiteral("MULTI");
    return s;
}

// Sets the three filter fields as one, since a filter other than "MULTI" goes with an empty list
// and a count of 0. It serves as the expected result in storesChoices_data and as the input in
// fillsChoices_data.
void clearMulti(AppSettings &s, const QString &filter)
{
    s.categoryFilter = filter;
    s.multiCategories.clear();
    s.multiCategoryCount = 0;
}

} // namespace

// Qt Test calls each function ending in _data first and then runs its partner once per row. The
// rows carry functions that edit a fresh fixture, so a row states only what differs. storesChoices
// checks the way from choices to settings, fillsChoices the way back, and the last two tests build
// their own category lists.
class TestSetupChoices : public QObject
{
    Q_OBJECT

private slots:
    void storesChoices_data();
    void storesChoices();
    void fillsChoices_data();
    void fillsChoices();
    void everyCategoryOffered();
    void entrySearch();
};

// Each row changes the choices the settings filled and names the settings
// that storing them must give; untouched fields must come back as they were.
void TestSetupChoices::storesChoices_data()
{
    // The column types must be the very types named in QFETCH, because Qt Test compares them when
    // a value is fetched.
    QTest::addColumn<ChoiceEdit>("choose");
    QTest::addColumn<SettingsEdit>("expect");
    QTest::addColumn<bool>("allStored");

    // The typed parameters turn each bare lambda into a std::function before it is streamed. The
    // << operator takes the column type from the static type of its operand, so a raw lambda would
    // not fit the column.
    const auto row = [](const char *name, ChoiceEdit choose, SettingsEdit expect, bool allStored = true) {
        QTest::newRow(name) << choose << expect << allStored;
    };
    // The baseline for the other rows: filling the choices and storing them straight back must
    // leave the settings equal to the fixture and report success.
    row("nothing changed", [](SetupChoices &) {}, [](AppSettings &) {});
    row("sort Company", [](SetupChoices &c) { c.sortChoice = 0; },
        [](AppSettings &s) { s.sortMode = SortMode::Company; });
    row("sort Name", [](SetupChoices &c) { c.sortChoice = 1; }, [](AppSettings &s) { s.sortMode = SortMode::Name; });
    row("sort Default", [](SetupChoices &c) { c.sortChoice = 2; },
        [](AppSettings &s) { s.sortMode = SortMode::Default; });
    // -1 means that no sort button is checked. The mode is kept and the call still reports true,
    // unlike a text that names no entry, which reports false.
    row("sort none keeps", [](SetupChoices &c) { c.sortChoice = -1; }, [](AppSettings &) {});
    row("name order Last, Mid First", [](SetupChoices &c) { c.nameOrder = 1; },
        [](AppSettings &s) { s.nameOrder = 1; });
    row("view Select", [](SetupChoices &c) { c.viewChoice = 1; },
        [](AppSettings &s) { s.viewMode = ViewMode::Select; });
    row("view Page", [](SetupChoices &c) { c.viewChoice = 0; }, [](AppSettings &s) { s.viewMode = ViewMode::Page; });
    // One choice sets two fields: Bold gives weight 700 with tab stop 92, Normal gives 200 with
    // 99. Setting the weight alone would fail this row, as the fixture's tab stop is 99.
    row("font Bold", [](SetupChoices &c) { c.fontChoice = 1; }, [](AppSettings &s) {
        s.fontWeight = 700;
        s.listTabStop = 92;
    });
    row("font Normal", [](SetupChoices &c) { c.fontChoice = 0; }, [](AppSettings &s) {
        s.fontWeight = 200;
        s.listTabStop = 99;
    });
    row("date MM/DD/YYYY", [](SetupChoices &c) { c.dateChoice = 0; }, [](AppSettings &s) { s.dateStyle = "USA"; });
    row("date DD.MM.YYYY", [](SetupChoices &c) { c.dateChoice = 1; }, [](AppSettings &s) { s.dateStyle = "EURO"; });
    // In this row and the six after it one list text changes. The expected settings differ in just
    // that field, so a text stored in a neighbouring default is caught.
    row("list phone", [](SetupChoices &c) { c.listPhoneText = "Cell"; },
        [](AppSettings &s) { s.listPhoneField = "Cell"; });
    row("comp/name", [](SetupChoices &c) { c.compNameText = "Title"; },
        [](AppSettings &s) { s.defaultCompNameField = "Title"; });
    row("phone", [](SetupChoices &c) { c.telText = "Home2"; }, [](AppSettings &s) { s.defaultTelField = "Home2"; });
    row("mobile", [](SetupChoices &c) { c.mobileText = "Sat"; },
        [](AppSettings &s) { s.defaultMobileField = "Sat"; });
    row("address", [](SetupChoices &c) { c.addressText = "Other"; },
        [](AppSettings &s) { s.defaultAddressField = "Other"; });
    row("web", [](SetupChoices &c) { c.webText = "Web"; }, [](AppSettings &s) { s.defaultWebField = "Web"; });
    row("misc", [](SetupChoices &c) { c.miscText = "Child"; },
        [](AppSettings &s) { s.defaultMiscField = "Child"; });
    // The page is chosen by text but stored as a tab number: "Comp" is 0, "Address" 3, "Web" 4 and
    // "Misc" 5, while the fixture's 2 is "Mobile".
    row("default page Comp", [](SetupChoices &c) { c.defaultPageText = "Comp"; },
        [](AppSettings &s) { s.pageTab = 0; });
    row("default page Address", [](SetupChoices &c) { c.defaultPageText = "Address"; },
        [](AppSettings &s) { s.pageTab = 3; });
    row("default page Web", [](SetupChoices &c) { c.defaultPageText = "Web"; },
        [](AppSettings &s) { s.pageTab = 4; });
    row("default page Misc", [](SetupChoices &c) { c.defaultPageText = "Misc"; },
        [](AppSettings &s) { s.pageTab = 5; });
    // The four colours differ from one another and from the fixture's, so two colours stored in
    // each other's place would show.
    row("colours", [](SetupChoices &c) {
        c.listBackColour = rgb(146, 214, 239);
        c.viewBackColour = rgb(255, 0, 0);
        c.listTextColour = rgb(0, 0, 255);
        c.viewTextColour = rgb(10, 128, 0);
    }, [](AppSettings &s) {
        s.listBackColour = rgb(146, 214, 239);
        s.viewBackColour = rgb(255, 0, 0);
        s.listTextColour = rgb(0, 0, 255);
        s.viewTextColour = rgb(10, 128, 0);
    });

    // The filter and the several-category list travel together.
    row("filter ALL clears the categories", [](SetupChoices &c) { c.filterText = "ALL"; },
        [](AppSettings &s) { clearMulti(s, "ALL"); });
    // The choices still hold Family and Golf with a count of 2 from the fixture. Storing a single
    // category must ignore them and empty the stored list.
    row("filter one category clears the categories", [](SetupChoices &c) { c.filterText = "Friends"; },
        [](AppSettings &s) { clearMulti(s, "Friends"); });
    // Business stands at position 0 of Categories, so a position of 0 must count as found.
    row("filter first category", [](SetupChoices &c) { c.filterText = "Business"; },
        [](AppSettings &s) { clearMulti(s, "Business"); });
    // filterText is not touched here: it is already "MULTI" from the fixture, and only under that
    // filter are the chosen categories stored.
    row("MULTI takes the chosen categories", [](SetupChoices &c) {
        c.chosenCategories = {"Business", "Friends", "Golf"};
        c.chosenCount = 3;
    }, [](AppSettings &s) {
        s.multiCategories = {"Business", "Friends", "Golf"};
        s.multiCategoryCount = 3;
    });
    // chosenCount decides how much of chosenCategories is valid. With three names and a count of
    // 2, Golf is left out and the stored count is 2.
    row("MULTI takes only the counted categories", [](SetupChoices &c) {
        c.chosenCategories = {"Business", "Friends", "Golf"};
        c.chosenCount = 2;
    }, [](AppSettings &s) {
        s.multiCategories = {"Business", "Friends"};
        s.multiCategoryCount = 2;
    });
    // Family and Golf are still in chosenCategories, but a count of 0 makes them void. An empty
    // "MULTI" would name no category, so "ALL" is stored instead, and that counts as success.
    row("MULTI without categories stores ALL", [](SetupChoices &c) { c.chosenCount = 0; },
        [](AppSettings &s) { clearMulti(s, "ALL"); });

    // Texts the lists do not offer keep what was in force.
    row("unknown filter keeps the filter", [](SetupChoices &c) { c.filterText = "Bowling"; },
        [](AppSettings &) {}, false);
    // An empty text names no entry, even though Categories contains a position without a name.
    row("empty filter keeps the filter", [](SetupChoices &c) { c.filterText.clear(); }, [](AppSettings &) {},
        false);
    // Each list is checked against its own entries: "Cell" is accepted as the list phone above but
    // refused as the web default. All three fields keep the fixture's values, here "BFax",
    // "Email2" and tab 2.
    row("unknown default keeps the default", [](SetupChoices &c) {
        c.telText = "Fax";
        c.webText = "Cell";
        c.defaultPageText = "Notes";
    }, [](AppSettings &) {}, false);
    // A refused text does not stop the others. "Spouse" is stored although the result is false, so
    // false means that something was kept, not that nothing was stored.
    row("empty list phone keeps it, the rest is stored", [](SetupChoices &c) {
        c.listPhoneText.clear();
        c.miscText = "Spouse";
    }, [](AppSettings &s) { s.defaultMiscField = "Spouse"; }, false);
}

void TestSetupChoices::storesChoices()
{
    QFETCH(ChoiceEdit, choose);
    QFETCH(SettingsEdit, expect);
    QFETCH(bool, allStored);

    AppSettings settings = fixture();
    // The choices are filled from the same settings they are later stored into, as with a dialog
    // opened and confirmed. What the row leaves alone therefore goes back with the value it came
    // with.
    SetupChoices choices = setupChoicesFrom(settings, Categories);
    choose(choices);
    AppSettings expected = fixture();
    expect(expected);

    // The call changes settings in place, so it has to run before the two descriptions are
    // compared.
    QCOMPARE(applySetupChoices(choices, settings), allStored);
    QCOMPARE(describe(settings), describe(expected));
}

void TestSetupChoices::fillsChoices_data()
{
    QTest::addColumn<SettingsEdit>("settings");
    QTest::addColumn<ChoiceEdit>("expect");

    // Without the row helper of storesChoices_data, each lambda is wrapped by hand to give it the
    // column's type.
    QTest::newRow("sort Company") << SettingsEdit([](AppSettings &s) { s.sortMode = SortMode::Company; })
                                  << ChoiceEdit([](SetupChoices &c) { c.sortChoice = 0; });
    QTest::newRow("sort Default") << SettingsEdit([](AppSettings &s) { s.sortMode = SortMode::Default; })
                                  << ChoiceEdit([](SetupChoices &c) { c.sortChoice = 2; });
    // The cast makes a mode that has no button. It fills as -1, which the "sort none keeps" row
    // stores as no change, so such a mode survives a pass through the dialog.
    QTest::newRow("sort unknown") << SettingsEdit([](AppSettings &s) { s.sortMode = static_cast<SortMode>(7); })
                                  << ChoiceEdit([](SetupChoices &c) { c.sortChoice = -1; });
    QTest::newRow("date USA") << SettingsEdit([](AppSettings &s) { s.dateStyle = "USA"; })
                              << ChoiceEdit([](SetupChoices &c) { c.dateChoice = 0; });
    // listTabStop stays at the fixture's 99, so fontChoice 1 has to come from the weight of 700
    // and not from the tab stop.
    QTest::newRow("bold, select view") << SettingsEdit([](AppSettings &s) {
        s.fontWeight = 700;
        s.viewMode = ViewMode::Select;
    }) << ChoiceEdit([](SetupChoices &c) {
        c.fontChoice = 1;
        c.viewChoice = 1;
    });
    QTest::newRow("page tab 5") << SettingsEdit([](AppSettings &s) { s.pageTab = 5; })
                                << ChoiceEdit([](SetupChoices &c) { c.defaultPageText = "Misc"; });
    QTest::newRow("one-category filter") << SettingsEdit([](AppSettings &s) { clearMulti(s, "Golf"); })
                                         << ChoiceEdit([](SetupChoices &c) {
                                                c.filterText = "Golf";
                                                c.previousFilter = "Golf";
                                                c.chosenCategories.clear();
                                                c.chosenCount = 0;
                                            });
}

void TestSetupChoices::fillsChoices()
{
    QFETCH(SettingsEdit, settings);
    QFETCH(ChoiceEdit, expect);

    // What the fixture fills, field by field; each row changes some of it.
    SetupChoices expected;
    // Fields not set here are compared at their defaults. A new field of SetupChoices needs a line
    // here if the fixture fills it with anything else.
    expected.sortChoice = 1;
    expected.nameOrder = 0;
    expected.viewChoice = 0;
    expected.fontChoice = 0;
    expected.dateChoice = 1;
    expected.listPhoneText = "Home";
    expected.filterText = "MULTI";
    expected.compNameText = "Dept";
    expected.telText = "BFax";
    expected.mobileText = "Pager";
    expected.addressText = "Home";
    expected.webText = "Email2";
    expected.miscText = "Birth";
    expected.defaultPageText = "Mobile";
    expected.listBackColour = rgb(1, 2, 3);
    expected.viewBackColour = rgb(4, 5, 6);
    expected.listTextColour = rgb(7, 8, 9);
    expected.viewTextColour = rgb(10, 11, 12);
    expected.categoryNames = {"Business", "Family", "Friends", "Golf"};
    expected.chosenCategories = {"Family", "Golf"};
    expected.chosenCount = 2;
    expected.previousFilter = "MULTI";
    expect(expected);

    AppSettings source = fixture();
    // settings is the row's edit function, not an AppSettings; it is applied to the fixture before
    // the choices are filled.
    settings(source);
    QVERIFY(setupChoicesFrom(source, Categories) == expected);
}

// Every name is offered, the first like the others, in position order and
// however many there are; a several-category choice of hundreds is stored
// whole and comes back from the settings file.
void TestSetupChoices::everyCategoryOffered()
{
    QStringList categoryList;
    // Position 3 and every seventh after it have no name, 286 of the 2000, which leaves 1714.
    // Positions 0 and 1999 both have one, so "Cat 0000" and "Cat 1999" are the ends tested below.
    for (int i = 0; i < 2000; ++i)
        categoryList.append(i % 7 == 3 ? QString() : QStringLiteral("Cat %1").arg(i, 4, 10, QLatin1Char('0')));
    QStringList names = categoryList;
    names.removeAll(QString());

    AppSettings settings;
    SetupChoices choices = setupChoicesFrom(settings, categoryList);
    QCOMPARE(choices.categoryNames, names);
    QCOMPARE(setupFilterEntries(choices.categoryNames), QStringList({"ALL", "MULTI"}) + names);

    // The first and the last name, each alone as the filter.
    for (const QString &name : {names.first(), names.last()}) {
        choices.filterText = name;
        QVERIFY(applySetupChoices(choices, settings));
        QCOMPARE(settings.categoryFilter, name);
    }

    choices.filterText = "MULTI";
    // This takes names 100 to 549 of the list without gaps, "Cat 0117" to "Cat 0641", so the
    // stored block begins and ends away from the edges.
    choices.chosenCategories = names.mid(100, 450);
    choices.chosenCount = 450;
    QVERIFY(applySetupChoices(choices, settings));
    QCOMPARE(settings.multiCategoryCount, 450);
    QCOMPARE(settings.multiCategories, names.mid(100, 450));

    TempDataRoot root;
    QVERIFY(root.isValid());
    const QString path = root.path() + "/Telvane.ini";
    // save takes the view mode as a separate argument. Passing the settings' own mode lets the
    // loaded settings match in that field too.
    QVERIFY(settings.save(path, settings.viewMode).isOk());
    AppSettings loaded;
    loaded.load(path);
    QCOMPARE(describe(loaded), describe(settings));
    QCOMPARE(setupChoicesFrom(loaded, categoryList).chosenCategories, names.mid(100, 450));
}

// A list shows the entry its text names exactly: an entry that only begins
// like it, or differs in case, is not taken for it. The filter's search after
// "Multi Cat" starts at the second entry and wraps to the first.
void TestSetupChoices::entrySearch()
{
    // The empty name is dropped, but a category that is itself called "ALL" stays, so that text
    // stands at both 0 and 4.
    const QStringList entries = setupFilterEntries({"Golfing", "", "Golf", "ALL"});
    QCOMPARE(entries, QStringList({"ALL", "MULTI", "Golfing", "Golf", "ALL"}));
    // "Golfing" at 2 comes first and begins with the text, yet the exact match at 3 is the answer.
    QCOMPARE(setupEntryIndex(entries, "Golf"), 3);
    QCOMPARE(setupEntryIndex(entries, "Gol"), -1);
    QCOMPARE(setupEntryIndex(entries, "golf"), -1);
    QCOMPARE(setupEntryIndex(entries, "ALL"), 0);
    // The third argument is the index where the search starts. From 1 it reaches the category
    // "ALL" at 4 before it would wrap round to 0.
    QCOMPARE(setupEntryIndex(entries, "ALL", 1), 4);
    // Starting at 2, the search passes 2, 3, 4 and 0 before it finds "MULTI" at 1, the last entry
    // it can reach.
    QCOMPARE(setupEntryIndex(entries, "MULTI", 2), 1);
    QCOMPARE(setupEntryIndex(entries, ""), -1);
    QCOMPARE(setupEntryIndex({}, "ALL"), -1);
}

// The guiless main creates a QCoreApplication only, so no widget may be created in these tests.
QTEST_GUILESS_MAIN(TestSetupChoices)
#include "tst_setupchoices.moc"
