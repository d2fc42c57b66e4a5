// The field catalogue: group names, key tables, what each key shows, the
// property idents and types, and the stored per-contact view preference.

#include "data/FieldCatalogue.h"

#include <QtTest>

#include <limits>
#include <set>

namespace {

// The test tables carry a group as a plain int, and this turns it back into the enum. The cast
// checks nothing, so a row must hold 0 to 5.
FieldGroup groupAt(int index) { return static_cast<FieldGroup>(index); }

// A text made of the given UTF-16 code units.
QString units(std::initializer_list<int> values)
{
    // Units are appended one by one, so a zero is an ordinary character here: units({1, 0, 2}) has
    // length 3, where a C string would end at the zero. The cast keeps 16 bits, so a value above
    // 0xFFFF would be cut.
    QString text;
    for (int value : values)
        text.append(QChar(static_cast<char16_t>(value)));
    return text;
}

// Copies only the first identCount entries of the fixed-size array, so that a row lists just the
// idents in use. The slots after them are checked apart, in the keyDisplay test.
QList<int> identList(const KeyDisplay &display)
{
    QList<int> idents;
    for (int i = 0; i < display.identCount; ++i)
        idents.append(display.idents[static_cast<size_t>(i)]);
    return idents;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name plus "_data" and runs it once per row.
// Some slots share their name with the catalogue function they test, such as keyDisplay and
// decodeViewPreference. Inside the class the plain name finds the slot, so calls to the catalogue
// need the leading "::".
class TestFieldCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void keyTables_data();
    void keyTables();
    void absentKeys_data();
    void absentKeys();
    void outOfRangeIndexes_data();
    void outOfRangeIndexes();
    void sameKeyInTwoGroups_data();
    void sameKeyInTwoGroups();
    void defaultFieldValidity_data();
    void defaultFieldValidity();
    void groupNamesAndPageTabs_data();
    void groupNamesAndPageTabs();
    void keyDisplay_data();
    void keyDisplay();
    void everyKeyHasOneDisplay();
    void propertyTypes_data();
    void propertyTypes();
    void propertyCatalogueIsExactlyTheTable();
    void decodeViewPreference_data();
    void decodeViewPreference();
    void preferenceSelectsKeys();
    void encodeViewPreference_data();
    void encodeViewPreference();
    void encodeDecodeRoundTripsEveryValidPreference();
};

// The rows fix the order of the keys as well as their spelling. A stored view preference holds
// positions, not names: 2 in group 0 means "Name", so moving a key would change what saved
// preferences show.
void TestFieldCatalogue::keyTables_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("keys"); // 1-based: keys[0] has index 1

    QTest::newRow("CompName") << 0 << QStringList{"Comp", "Name", "Asst", "Dept", "Title", "Loc"};
    QTest::newRow("Tel") << 1 << QStringList{"Bus", "BFax", "HFax", "Home2", "Bus2", "Asst"};
    QTest::newRow("Mobile") << 2 << QStringList{"Cell", "Pager", "Cell2", "Sat"};
    QTest::newRow("Address") << 3 << QStringList{"Home", "Bus", "Other"};
    QTest::newRow("Web") << 4 << QStringList{"Email1", "Email2", "Email3", "Web"};
    QTest::newRow("Misc") << 5 << QStringList{"Cat", "Anniv", "Birth", "Child", "Spouse"};
}

// Checks each table in both directions: from index to key and from key back to index.
void TestFieldCatalogue::keyTables()
{
    QFETCH(int, group);
    QFETCH(QStringList, keys);
    const FieldGroup g = groupAt(group);

    const QStringList &table = keyTable(g);
    // The table is one longer than the list of keys because entry 0 stands for "no key". A failed
    // comparison leaves the test, so the at() calls below stay in range.
    QCOMPARE(table.size(), keys.size() + 1);
    QCOMPARE(table.at(0), QString());
    // For "BFax" in Tel, i is 1: table entry 2 must be "BFax", keyIndex must give 2, and keyAt(2)
    // must give "BFax" again.
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(table.at(i + 1), keys.at(i));
        QCOMPARE(keyIndex(g, keys.at(i)), i + 1);
        QCOMPARE(keyAt(g, i + 1), keys.at(i));
    }
    // The two indexes just outside the keys. For Address, with three keys, these are 0 and 4.
    QCOMPARE(keyAt(g, 0), QString());
    QCOMPARE(keyAt(g, static_cast<int>(keys.size()) + 1), QString());
}

// Near misses, which show that a key is matched whole, with its case and blanks, and only within
// the group asked for.
void TestFieldCatalogue::absentKeys_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty key") << 0 << QString();
    QTest::newRow("unknown key") << 1 << QStringLiteral("Fax");
    QTest::newRow("case differs") << 0 << QStringLiteral("comp");
    QTest::newRow("trailing blank") << 4 << QStringLiteral("Web ");
    // "Cell" is a key of Mobile, but the search must not go beyond Tel.
    QTest::newRow("key of another group") << 1 << QStringLiteral("Cell");
    // Tel has "Home2" and Address has "Home". Neither may make "Home" match in Tel.
    QTest::newRow("prefix of a key") << 1 << QStringLiteral("Home");
    // isValidDefaultField accepts "Default" for this same group, so that word has to be handled
    // apart from the key tables.
    QTest::newRow("Default is not a key") << 0 << QStringLiteral("Default");
    QTest::newRow("group name Tel") << 1 << QStringLiteral("Tel");
}

// A key its group lacks has index 0 and nothing to show.
void TestFieldCatalogue::absentKeys()
{
    QFETCH(int, group);
    QFETCH(QString, key);

    QCOMPARE(keyIndex(groupAt(group), key), 0);
    QVERIFY(::keyDisplay(groupAt(group), key) == nullptr);
}

// Index 0 is taken by "no key", so the last good index equals the number of keys: 6, 6, 4, 3, 4
// and 5 for groups 0 to 5. The rows named after a group use the number right after it.
void TestFieldCatalogue::outOfRangeIndexes_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");

    QTest::newRow("-1") << 0 << -1;
    QTest::newRow("7 of CompName") << 0 << 7;
    QTest::newRow("7 of Tel") << 1 << 7;
    QTest::newRow("5 of Mobile") << 2 << 5;
    QTest::newRow("4 of Address") << 3 << 4;
    QTest::newRow("5 of Web") << 4 << 5;
    QTest::newRow("6 of Misc") << 5 << 6;
    QTest::newRow("huge") << 5 << (1 << 30);
    // This value has no positive counterpart in an int, so a range check that negated it would
    // overflow.
    QTest::newRow("most negative") << 5 << std::numeric_limits<int>::min();
}

// An index outside the group's table names the empty key.
void TestFieldCatalogue::outOfRangeIndexes()
{
    QFETCH(int, group);
    QFETCH(int, index);

    QCOMPARE(keyAt(groupAt(group), index), QString());
}

// A key names a field only together with its group. "Asst" is index 3 in CompName and shows the
// assistant's name, but index 6 in Tel, where it shows a telephone number.
void TestFieldCatalogue::sameKeyInTwoGroups_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("ident");
    QTest::addColumn<QString>("caption");

    QTest::newRow("Asst in CompName: assistant's name") << 0 << "Asst" << 3 << int(PropId::AssistantName) << "Asst";
    QTest::newRow("Asst in Tel: assistant's telephone") << 1 << "Asst" << 6 << int(PropId::AssistantTel) << "Asst#";
    QTest::newRow("Bus in Tel: business telephone") << 1 << "Bus" << 1 << int(PropId::BusinessTel) << "Bus#";
    QTest::newRow("Bus in Address: business street") << 3 << "Bus" << 2 << int(PropId::BusinessStreet) << "Bus Add";
    QTest::newRow("Web in Web: web page") << 4 << "Web" << 4 << int(PropId::WebPage) << "Web";
}

void TestFieldCatalogue::sameKeyInTwoGroups()
{
    QFETCH(int, group);
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(int, ident);
    QFETCH(QString, caption);

    QCOMPARE(keyIndex(groupAt(group), key), index);
    const KeyDisplay *display = ::keyDisplay(groupAt(group), key);
    // Must come before the lines below, which read through the pointer: an unknown key gives null.
    QVERIFY(display != nullptr);
    QCOMPARE(int(display->group), group);
    // Looks at the first ident only. "Bus" in Address has five, beginning with the street; the
    // keyDisplay test compares the full lists.
    QCOMPARE(int(display->idents[0]), ident);
    QCOMPARE(QString::fromLatin1(display->caption), caption);
    // "Web" is at once a key of the Web group and that group's name.
    if (key == QLatin1String("Web"))
        QCOMPARE(groupName(FieldGroup::Web), key);
}

// A group accepts its own keys, and groups 0 and 3 also accept the word "Default". Case counts, so
// "default" is refused even where "Default" is good.
void TestFieldCatalogue::defaultFieldValidity_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");

    // A string literal may be streamed into a QString column: QTestData has an overload that makes
    // the QString.
    QTest::newRow("Default for CompName") << 0 << "Default" << true;
    QTest::newRow("Default for Tel") << 1 << "Default" << false;
    QTest::newRow("Default for Mobile") << 2 << "Default" << false;
    QTest::newRow("Default for Address") << 3 << "Default" << true;
    QTest::newRow("Default for Web") << 4 << "Default" << false;
    QTest::newRow("Default for Misc") << 5 << "Default" << false;
    QTest::newRow("default lower case") << 0 << "default" << false;
    QTest::newRow("empty") << 0 << "" << false;
    QTest::newRow("Name for CompName") << 0 << "Name" << true;
    QTest::newRow("Asst for Tel") << 1 << "Asst" << true;
    // "Asst" is a key of groups 0 and 1, which does not make it one for group 2.
    QTest::newRow("Asst for Mobile") << 2 << "Asst" << false;
    QTest::newRow("Other for Address") << 3 << "Other" << true;
    QTest::newRow("Home for Tel") << 1 << "Home" << false;
    QTest::newRow("Spouse for Misc") << 5 << "Spouse" << true;
    // A group's name is not by itself a key. In the Web group the two happen to be the same word,
    // in Misc they are not.
    QTest::newRow("Misc for Misc") << 5 << "Misc" << false;
}

void TestFieldCatalogue::defaultFieldValidity()
{
    QFETCH(int, group);
    QFETCH(QString, key);
    QFETCH(bool, valid);

    QCOMPARE(isValidDefaultField(groupAt(group), key), valid);
}

// The name and the tab label are separate texts and differ for two groups: "Comp" against
// "Com/Name", and "Address" against "Add". Property entries have a third spelling for the first
// page, "Com/Nam", so none of these can stand in for another.
void TestFieldCatalogue::groupNamesAndPageTabs_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tab");

    QTest::newRow("0") << 0 << "Comp" << "Com/Name";
    QTest::newRow("1") << 1 << "Tel" << "Tel";
    QTest::newRow("2") << 2 << "Mobile" << "Mobile";
    QTest::newRow("3") << 3 << "Address" << "Add";
    QTest::newRow("4") << 4 << "Web" << "Web";
    QTest::newRow("5") << 5 << "Misc" << "Misc";
}

void TestFieldCatalogue::groupNamesAndPageTabs()
{
    QFETCH(int, group);
    QFETCH(QString, name);
    QFETCH(QString, tab);

    // Entry i of AllFieldGroups must have the value i. Other tests here rely on this when they
    // cast an int to a group, or use a group as an index into fieldIndex.
    QCOMPARE(int(AllFieldGroups[static_cast<size_t>(group)]), group);
    QCOMPARE(groupName(groupAt(group)), name);
    QCOMPARE(pageTabLabel(groupAt(group)), tab);
    QCOMPARE(groupNames().size(), FieldGroupCount);
    QCOMPARE(groupNames().at(group), name);
}

// The idents are compared as a list, so their order is part of the expectation. An alternateIdent
// of 0 means the key has no alternate; only Bus in Tel and Cell in Mobile have one, and for both
// it is the home telephone.
void TestFieldCatalogue::keyDisplay_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("idents");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("alternateIdent");
    QTest::addColumn<QString>("alternateCaption");
    QTest::addColumn<bool>("composedName");
    QTest::addColumn<bool>("categories");

    using namespace PropId;
    // The return type is spelled out because the rows stream into the QTestData that Qt Test owns.
    // Without it the lambda would return by value, and QTestData cannot be copied.
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("CompName Comp") << 0 << "Comp" << QList<int>{Company} << "Comp" << 0 << "" << false << false;
    // The only composed name: one key that shows five properties, from Title to Suffix.
    row("CompName Name") << 0 << "Name" << QList<int>{Title, FirstName, MiddleName, LastName, Suffix} << "Name" << 0 << ""
                         << true << false;
    row("CompName Asst") << 0 << "Asst" << QList<int>{AssistantName} << "Asst" << 0 << "" << false << false;
    row("CompName Dept") << 0 << "Dept" << QList<int>{Department} << "Dept" << 0 << "" << false << false;
    // The key "Title" shows JobTitle. PropId::Title is a different property, the first part of the
    // "Name" key above.
    row("CompName Title") << 0 << "Title" << QList<int>{JobTitle} << "Title" << 0 << "" << false << false;
    row("CompName Loc") << 0 << "Loc" << QList<int>{OfficeLocation} << "Loc" << 0 << "" << false << false;
    // QTestData compares the type of each streamed value with its column and stops on a mismatch,
    // so the ident is cast to the column's int.
    row("Tel Bus") << 1 << "Bus" << QList<int>{BusinessTel} << "Bus#" << int(HomeTel) << "Home#" << false << false;
    row("Tel BFax") << 1 << "BFax" << QList<int>{BusinessFax} << "BFax#" << 0 << "" << false << false;
    row("Tel HFax") << 1 << "HFax" << QList<int>{HomeFax} << "HFax#" << 0 << "" << false << false;
    row("Tel Home2") << 1 << "Home2" << QList<int>{Home2Tel} << "Hom2#" << 0 << "" << false << false;
    row("Tel Bus2") << 1 << "Bus2" << QList<int>{Business2Tel} << "Bus2#" << 0 << "" << false << false;
    row("Tel Asst") << 1 << "Asst" << QList<int>{AssistantTel} << "Asst#" << 0 << "" << false << false;
    row("Mobile Cell") << 2 << "Cell" << QList<int>{MobileTel} << "Cell" << int(HomeTel) << "Home#" << false << false;
    row("Mobile Pager") << 2 << "Pager" << QList<int>{Pager} << "Pager" << 0 << "" << false << false;
    row("Mobile Cell2") << 2 << "Cell2" << QList<int>{Mobile2Tel} << "Cell2" << 0 << "" << false << false;
    row("Mobile Sat") << 2 << "Sat" << QList<int>{SatelliteTel} << "Sat#" << 0 << "" << false << false;
    // Each address is a run of five idents in the order street, city, state, zip, country, as the
    // labels in propertyTypes_data show. Home ends at 0x4044 and Bus starts at 0x4045.
    row("Address Home") << 3 << "Home" << QList<int>{0x4040, 0x4041, 0x4042, 0x4043, 0x4044} << "Home Add" << 0 << ""
                        << false << false;
    row("Address Bus") << 3 << "Bus" << QList<int>{0x4045, 0x4046, 0x4047, 0x4048, 0x4049} << "Bus Add" << 0 << ""
                       << false << false;
    row("Address Other") << 3 << "Other" << QList<int>{0x404A, 0x404B, 0x404C, 0x404D, 0x404E} << "Other Add" << 0
                         << "" << false << false;
    row("Web Email1") << 4 << "Email1" << QList<int>{0x4083} << "Email1" << 0 << "" << false << false;
    row("Web Email2") << 4 << "Email2" << QList<int>{0x4093} << "Email2" << 0 << "" << false << false;
    row("Web Email3") << 4 << "Email3" << QList<int>{0x40A3} << "Email3" << 0 << "" << false << false;
    row("Web Web") << 4 << "Web" << QList<int>{0x4008} << "Web" << 0 << "" << false << false;
    // Cat is the one key without idents; its categories flag is set instead. The expected list is
    // empty, so the ident loop at the end of the test does nothing for this row.
    row("Misc Cat") << 5 << "Cat" << QList<int>{} << "Cat" << 0 << "" << false << true;
    row("Misc Anniv") << 5 << "Anniv" << QList<int>{0x4003} << "Anniv" << 0 << "" << false << false;
    row("Misc Birth") << 5 << "Birth" << QList<int>{0x4001} << "Birth" << 0 << "" << false << false;
    row("Misc Child") << 5 << "Child" << QList<int>{0x4006} << "Child" << 0 << "" << false << false;
    row("Misc Spouse") << 5 << "Spouse" << QList<int>{0x400A} << "Spouse" << 0 << "" << false << false;
}

void TestFieldCatalogue::keyDisplay()
{
    QFETCH(int, group);
    QFETCH(QString, key);
    QFETCH(QList<int>, idents);
    QFETCH(QString, caption);
    QFETCH(int, alternateIdent);
    QFETCH(QString, alternateCaption);
    QFETCH(bool, composedName);
    QFETCH(bool, categories);

    const KeyDisplay *display = ::keyDisplay(groupAt(group), key);
    QVERIFY(display != nullptr);
    QCOMPARE(int(display->group), group);
    QCOMPARE(QString::fromLatin1(display->key), key);
    QCOMPARE(identList(*display), idents);
    // Slots past identCount must be 0. A key with one ident is checked from slot 1 on, so leftover
    // idents cannot hide behind a count that is too small.
    for (int i = display->identCount; i < int(display->idents.size()); ++i)
        QCOMPARE(int(display->idents[static_cast<size_t>(i)]), 0);
    QCOMPARE(QString::fromLatin1(display->caption), caption);
    QCOMPARE(int(display->alternateIdent), alternateIdent);
    QCOMPARE(QString::fromLatin1(display->alternateCaption), alternateCaption);
    QCOMPARE(display->composedName, composedName);
    QCOMPARE(display->categories, categories);
    // Every ident a key shows is a text or date property of the catalogue.
    for (int ident : idents) {
        const PropertyInfo *info = propertyInfo(static_cast<std::uint16_t>(ident));
        QVERIFY2(info != nullptr, qPrintable(QString::number(ident, 16)));
        QVERIFY(info->type != PropType::Blob);
    }
}

// Each key of each table has exactly one display entry, in its own group.
void TestFieldCatalogue::everyKeyHasOneDisplay()
{
    // Counts the keys visited, so that a table which came back short cannot pass merely because
    // its loop had less to do.
    int keys = 0;
    for (FieldGroup group : AllFieldGroups) {
        const QStringList &table = keyTable(group);
        // Starts at 1 because entry 0 is the empty key, which must have no display; that is
        // checked after the loop.
        for (int i = 1; i < table.size(); ++i) {
            const KeyDisplay *display = ::keyDisplay(group, table.at(i));
            QVERIFY2(display != nullptr, qPrintable(table.at(i)));
            // Matters for keys that two groups share: a search by key alone would return the
            // CompName entry for "Asst" in Tel.
            QCOMPARE(display->group, group);
            ++keys;
        }
        QVERIFY(::keyDisplay(group, QString()) == nullptr);
    }
    // The sizes of the six tables in group order, 28 keys in all. A key added to a table needs
    // this sum changed too.
    QCOMPARE(keys, 6 + 6 + 4 + 3 + 4 + 5);
}

// One row per property, with the editor page and the label of its control there.
void TestFieldCatalogue::propertyTypes_data()
{
    QTest::addColumn<int>("ident");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label");

    const int text = int(PropType::Text);
    const int date = int(PropType::FileTime);
    const int blob = int(PropType::Blob);
    // addRow formats the row's name as printf does, so ident 0x17 is reported as "0x0017".
    auto row = [](int ident) -> QTestData & { return QTest::addRow("0x%04X", ident); };
    row(0x3A05) << 0x3A05 << text << "Com/Nam" << "Suffix";
    row(0x3A06) << 0x3A06 << text << "Com/Nam" << "First Name";
    // This row and the next have the same page and label, as do the two "Fax" and the two "Tel 2"
    // rows. A label therefore does not identify a property; only the ident does.
    row(0x3A08) << 0x3A08 << text << "Tel" << "Tel";
    row(0x3A09) << 0x3A09 << text << "Tel" << "Tel";
    row(0x3A11) << 0x3A11 << text << "Com/Nam" << "Last Name";
    row(0x3A16) << 0x3A16 << text << "Com/Nam" << "Company";
    row(0x3A17) << 0x3A17 << text << "Com/Nam" << "Job Title";
    row(0x3A18) << 0x3A18 << text << "Com/Nam" << "Department";
    row(0x3A19) << 0x3A19 << text << "Com/Nam" << "Office Loc";
    row(0x3A1C) << 0x3A1C << text << "Mobile" << "Cell";
    row(0x3A1D) << 0x3A1D << text << "Mobile" << "Satellite";
    row(0x3A1E) << 0x3A1E << text << "Mobile" << "Cell 2";
    row(0x3A24) << 0x3A24 << text << "Tel" << "Fax";
    row(0x3A25) << 0x3A25 << text << "Tel" << "Fax";
    row(0x3A2F) << 0x3A2F << text << "Tel" << "Tel 2";
    row(0x4002) << 0x4002 << text << "Com/Nam" << "Assistant";
    row(0x4004) << 0x4004 << text << "Tel" << "Asst";
    row(0x4006) << 0x4006 << text << "Misc" << "Children";
    row(0x4007) << 0x4007 << text << "Tel" << "Tel 2";
    row(0x4008) << 0x4008 << text << "Web" << "Web Add";
    row(0x4009) << 0x4009 << text << "Mobile" << "Pager";
    row(0x400A) << 0x400A << text << "Misc" << "Spouse";
    row(0x4013) << 0x4013 << text << "Com/Nam" << "File As";
    row(0x4023) << 0x4023 << text << "Com/Nam" << "Title";
    row(0x4024) << 0x4024 << text << "Com/Nam" << "Midd Name";
    row(0x4040) << 0x4040 << text << "Address" << "Hom Str";
    row(0x4041) << 0x4041 << text << "Address" << "City";
    row(0x4042) << 0x4042 << text << "Address" << "St";
    row(0x4043) << 0x4043 << text << "Address" << "Zip";
    row(0x4044) << 0x4044 << text << "Address" << "Cntry";
    row(0x4045) << 0x4045 << text << "Address" << "Bus Str";
    row(0x4046) << 0x4046 << text << "Address" << "City";
    row(0x4047) << 0x4047 << text << "Address" << "St";
    row(0x4048) << 0x4048 << text << "Address" << "Zip";
    row(0x4049) << 0x4049 << text << "Address" << "Cntry";
    row(0x404A) << 0x404A << text << "Address" << "Oth Str";
    row(0x404B) << 0x404B << text << "Address" << "City";
    row(0x404C) << 0x404C << text << "Address" << "St";
    row(0x404D) << 0x404D << text << "Address" << "Zip";
    row(0x404E) << 0x404E << text << "Address" << "Cntry";
    row(0x4083) << 0x4083 << text << "Web" << "Email 1";
    row(0x4093) << 0x4093 << text << "Web" << "Email 2";
    row(0x40A3) << 0x40A3 << text << "Web" << "Email 3";
    // The two dates are stored as FileTime, but keys show them like texts: Birth and Anniv in the
    // Misc group.
    row(0x4001) << 0x4001 << date << "Misc" << "Birthday";
    row(0x4003) << 0x4003 << date << "Misc" << "Anniversary";
    // The only blob. No key may show it, which the keyDisplay test checks by type.
    row(0x0017) << 0x0017 << blob << "Misc" << "Edit Notes";
    row(0x0070) << 0x0070 << text << "" << "";
}

void TestFieldCatalogue::propertyTypes()
{
    QFETCH(int, ident);
    QFETCH(int, type);
    QFETCH(QString, page);
    QFETCH(QString, label);

    // The column is an int and the lookup takes 16 bits. The highest ident in the rows, 0x40A3,
    // fits, so the cast loses nothing.
    const PropertyInfo *info = propertyInfo(static_cast<std::uint16_t>(ident));
    QVERIFY(info != nullptr);
    QCOMPARE(int(info->ident), ident);
    QCOMPARE(int(info->type), type);
    QCOMPARE(QString::fromLatin1(info->editorPage), page);
    QCOMPARE(QString::fromLatin1(info->controlLabel), label);
}

// The catalogue holds the 47 properties above, each once, and nothing else:
// 44 texts (43 the editor writes plus the view preference), 2 dates, 1 blob.
void TestFieldCatalogue::propertyCatalogueIsExactlyTheTable()
{
    const auto properties = contactProperties();
    // The cast gives both sides of the comparison the same type.
    QCOMPARE(properties.size(), size_t(47));
    std::set<int> seen;
    int texts = 0, dates = 0, blobs = 0;
    for (const PropertyInfo &info : properties) {
        // insert() reports false for a value already in the set, so a repeated ident fails here
        // and is named in hexadecimal.
        QVERIFY2(seen.insert(info.ident).second, qPrintable(QString::number(info.ident, 16)));
        // Compares addresses: the lookup must return this very entry, not an equal copy. It works
        // only while contactProperties() gives a view of the table rather than a copy of it.
        QCOMPARE(propertyInfo(info.ident), &info);
        // Each comparison adds 1 or 0. The three totals below sum to 47, so no property can have a
        // type other than these three.
        texts += info.type == PropType::Text;
        dates += info.type == PropType::FileTime;
        blobs += info.type == PropType::Blob;
    }
    QCOMPARE(texts, 44);
    QCOMPARE(dates, 2);
    QCOMPARE(blobs, 1);
    // Idents below the table, in the gap between 0x4004 and 0x4006, and above the table.
    QVERIFY(propertyInfo(0x0000) == nullptr);
    QVERIFY(propertyInfo(0x4005) == nullptr);
    QVERIFY(propertyInfo(0xFFFF) == nullptr);
}

// Units 0 to 5 hold the key index for each group in order, and unit 6 the list phone. Only the low
// 8 bits of a unit are read, and a value outside its range becomes 0. Whether a text is usable is
// a separate question, decided by the whole first unit: up to 30 passes.
void TestFieldCatalogue::decodeViewPreference_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<int>("listPhone");
    QTest::addColumn<bool>("usable");

    QTest::newRow("2,1,1,1,1,1,2") << units({2, 1, 1, 1, 1, 1, 2}) << QList<int>{2, 1, 1, 1, 1, 1} << 2 << true;
    QTest::newRow("six units: phone from settings") << units({2, 1, 1, 1, 1, 1}) << QList<int>{2, 1, 1, 1, 1, 1} << 0
                                                    << true;
    QTest::newRow("unit 6 is 7") << units({1, 1, 1, 1, 1, 1, 7}) << QList<int>{1, 1, 1, 1, 1, 1} << 0 << true;
    QTest::newRow("unit 6 is 3") << units({1, 1, 1, 1, 1, 1, 3}) << QList<int>{1, 1, 1, 1, 1, 1} << 3 << true;
    // The list phone goes up to 3, so 4 is the first value that reads as 0.
    QTest::newRow("unit 6 is 4") << units({1, 1, 1, 1, 1, 1, 4}) << QList<int>{1, 1, 1, 1, 1, 1} << 0 << true;
    QTest::newRow("empty") << QString() << QList<int>{0, 0, 0, 0, 0, 0} << 0 << false;
    // 'A' is 65, which is past the six keys and also above 30, so index 0 and not usable. The
    // units after it are decoded all the same.
    QTest::newRow("first unit 'A'") << units({'A', 1, 1, 1, 1, 1, 1}) << QList<int>{0, 1, 1, 1, 1, 1} << 1 << false;
    // 30 is the last usable first unit although CompName has no such key: the text passes with
    // index 0. The next row, 31, is the first to be refused.
    QTest::newRow("first unit 30") << units({30, 1, 1, 1, 1, 1}) << QList<int>{0, 1, 1, 1, 1, 1} << 0 << true;
    QTest::newRow("first unit 31") << units({31, 1, 1, 1, 1, 1}) << QList<int>{0, 1, 1, 1, 1, 1} << 0 << false;
    // The two rules part here. The low 8 bits are 2, a good index, but the whole unit is 258 and
    // so above 30.
    QTest::newRow("first unit 0x0102, 16 bits above 30") << units({0x0102, 1, 1, 1, 1, 1})
                                                         << QList<int>{2, 1, 1, 1, 1, 1} << 0 << false;
    QTest::newRow("largest indexes") << units({6, 6, 4, 3, 4, 5, 3}) << QList<int>{6, 6, 4, 3, 4, 5} << 3 << true;
    // Each group is held to the size of its own table: 4 is good for Web but too large for
    // Address. The text stays usable because its first unit, 7, is not above 30.
    QTest::newRow("indexes one past each table") << units({7, 7, 5, 4, 5, 6, 2}) << QList<int>{0, 0, 0, 0, 0, 0} << 2
                                                 << true;
    QTest::newRow("units read through low 8 bits")
        << units({1, 0x0102, 0x0203, 0x0301, 0xFF04, 0x0505, 0x0102}) << QList<int>{1, 2, 3, 1, 4, 5} << 2 << true;
    // 0x0107 has the low 8 bits 7: too large for Tel, which has six keys, and for the phone, which
    // ends at 3. Both become 0 and nothing else is disturbed.
    QTest::newRow("low 8 bits out of range") << units({1, 0x0107, 1, 1, 1, 1, 0x0107}) << QList<int>{1, 0, 1, 1, 1, 1}
                                             << 0 << true;
    // Units that are not there read as 0, so a short text keeps the indexes it has.
    QTest::newRow("three units") << units({3, 2, 1}) << QList<int>{3, 2, 1, 0, 0, 0} << 0 << true;
    // A zero does not end the decoding; the units after it keep their places. The encoder never
    // writes such a text, because it stops at the first zero.
    QTest::newRow("zero unit inside") << units({1, 0, 2, 1, 1, 1, 1}) << QList<int>{1, 0, 2, 1, 1, 1} << 1 << true;
    QTest::newRow("extra units ignored") << units({1, 1, 1, 1, 1, 1, 1, 9, 9}) << QList<int>{1, 1, 1, 1, 1, 1} << 1
                                         << true;
}

void TestFieldCatalogue::decodeViewPreference()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, fields);
    QFETCH(int, listPhone);
    QFETCH(bool, usable);

    const ViewPreference decoded = ::decodeViewPreference(stored);
    // The array is turned into a QList so that it can be compared with the column.
    QCOMPARE(QList<int>(decoded.fieldIndex.begin(), decoded.fieldIndex.end()), fields);
    QCOMPARE(decoded.listPhone, listPhone);
    QCOMPARE(isViewPreferenceUsable(stored), usable);
    // Every decoded index names a key of its group, or none.
    for (int k = 0; k < FieldGroupCount; ++k)
        QCOMPARE(keyAt(AllFieldGroups[static_cast<size_t>(k)], decoded.fieldIndex[static_cast<size_t>(k)]).isEmpty(),
                 decoded.fieldIndex[static_cast<size_t>(k)] == 0);
}

// The preference 2,1,1,1,1,1,2 shows Name, Bus, Cell, Home, Email1 and Cat, and
// lists the business telephone first.
void TestFieldCatalogue::preferenceSelectsKeys()
{
    const ViewPreference decoded = ::decodeViewPreference(units({2, 1, 1, 1, 1, 1, 2}));
    QStringList keys;
    // The group serves both to choose the table and as the index into fieldIndex. For CompName the
    // stored 2 gives "Name"; for Tel the stored 1 gives "Bus".
    for (FieldGroup group : AllFieldGroups)
        keys << keyAt(group, decoded.fieldIndex[static_cast<size_t>(group)]);
    QCOMPARE(keys, (QStringList{"Name", "Bus", "Cell", "Home", "Email1", "Cat"}));
    QCOMPARE(decoded.listPhone, 2);
}

// The encoder writes one unit per group and stops at the first 0. The phone follows only when all
// six indexes were written and it is not 0 itself.
void TestFieldCatalogue::encodeViewPreference_data()
{
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<int>("listPhone");
    QTest::addColumn<QString>("stored");

    QTest::newRow("all seven") << QList<int>{2, 1, 1, 1, 1, 1} << 2 << units({2, 1, 1, 1, 1, 1, 2});
    QTest::newRow("phone 0 gives six units") << QList<int>{6, 6, 4, 3, 4, 5} << 0 << units({6, 6, 4, 3, 4, 5});
    QTest::newRow("all zero gives empty") << QList<int>{0, 0, 0, 0, 0, 0} << 0 << QString();
    // Only the unit 2 is written; the later indexes and the phone are dropped. Decoded again this
    // gives 2, 0, 0, 0, 0, 0 and phone 0, so a preference with a gap does not survive storing.
    QTest::newRow("stops at first zero") << QList<int>{2, 0, 1, 1, 1, 1} << 1 << units({2});
    // Unit 6 is the phone's fixed place. With only five units written, a 3 put next would be read
    // as the Misc index, so the phone is left out.
    QTest::newRow("zero in last group") << QList<int>{1, 1, 1, 1, 1, 0} << 3 << units({1, 1, 1, 1, 1});
}

void TestFieldCatalogue::encodeViewPreference()
{
    QFETCH(QList<int>, fields);
    QFETCH(int, listPhone);
    QFETCH(QString, stored);

    ViewPreference preference;
    // std::copy does not look at the size of its target, so a row must not have more entries than
    // fieldIndex.
    std::copy(fields.begin(), fields.end(), preference.fieldIndex.begin());
    preference.listPhone = listPhone;
    QCOMPARE(::encodeViewPreference(preference), stored);
}

// Every preference the "Set" command can store decodes back to itself.
void TestFieldCatalogue::encodeDecodeRoundTripsEveryValidPreference()
{
    int checked = 0;
    // The loops count in the members of p itself, so p is at each step the combination under test.
    // Indexes start at 1 because a 0 would cut the stored text short; the phone may be 0, which
    // gives six units and decodes to 0 again.
    ViewPreference p;
    for (p.fieldIndex[0] = 1; p.fieldIndex[0] <= 6; ++p.fieldIndex[0])
        for (p.fieldIndex[1] = 1; p.fieldIndex[1] <= 6; ++p.fieldIndex[1])
            for (p.fieldIndex[2] = 1; p.fieldIndex[2] <= 4; ++p.fieldIndex[2])
                for (p.fieldIndex[3] = 1; p.fieldIndex[3] <= 3; ++p.fieldIndex[3])
                    for (p.fieldIndex[4] = 1; p.fieldIndex[4] <= 4; ++p.fieldIndex[4])
                        for (p.fieldIndex[5] = 1; p.fieldIndex[5] <= 5; ++p.fieldIndex[5])
                            for (p.listPhone = 0; p.listPhone <= 3; ++p.listPhone) {
                                const QString stored = ::encodeViewPreference(p);
                                // The first index is at most 6 and so below the limit of 30, which
                                // makes every text stored here usable as well.
                                if (::decodeViewPreference(stored) != p || !isViewPreferenceUsable(stored))
                                    QFAIL(qPrintable(QStringLiteral("no round trip for phone %1, first %2")
                                                         .arg(p.listPhone)
                                                         .arg(p.fieldIndex[0])));
                                ++checked;
                            }
    // 34560 combinations, the last factor being the four phone values 0 to 3. The loop limits are
    // written out and do not follow the tables, so a longer table needs both the loops and this
    // product changed.
    QCOMPARE(checked, 6 * 6 * 4 * 3 * 4 * 5 * 4);
}

// The generated main makes no application object, so a test added here must not need an event
// loop. The moc output is included after the class because it needs the full definition, which
// exists only in this source file.
QTEST_APPLESS_MAIN(TestFieldCatalogue)
#include "tst_fieldcatalogue.moc"
