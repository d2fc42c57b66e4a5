// Loading the selected contact, choosing the shown fields, and the letter and
// find scans over the list rows.

#include "browser/BrowserState.h"
#include "browser/Selection.h"
#include "data/ContactStore.h"
#include "data/PimAccess.h"
#include "device/Device.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "support/TempDataRoot.h"

#include <QTest>

// Needed so that a date can be a column of test data and be fetched again.
Q_DECLARE_METATYPE(CalendarDateTime)

namespace {

// An open store and service in a temporary data root.
struct OpenStore
{
    // The root is declared first because the device takes its path while being made; being
    // destroyed last, it also outlasts the open store.
    TempDataRoot root;
    device::Device device{root.root()};
    ContactStore store;
    PimAccess pim;

    OpenStore()
    {
        QVERIFY(store.open(device));
        QVERIFY(pim.logon(device));
    }
};

} // namespace

// The field choice and the two scans work on values made by hand. Only the loading tests need a
// store, and each opens its own.
class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void shownFields_data();
    void shownFields();
    void letterScan_data();
    void letterScan();
    void findScan_data();
    void findScan();
    void loadsEveryValue();
    void datesOutsideTheYearsReadAsNoDate_data();
    void datesOutsideTheYearsReadAsNoDate();
};

void TestSelection::shownFields_data()
{
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<QString>("defaultCompName");
    QTest::addColumn<QString>("defaultAddress");
    QTest::addColumn<QStringList>("expected");

    // The six fields in their fixed order when the defaults lead to company and home address.
    // Cases that end this way share the list; the others write out what differs.
    const QStringList usual{"Comp", "Bus", "Cell", "Home", "Email1", "Cat"};
    // The row text already begins with the company, so the first field gives the name instead. The
    // fourth field comes straight from the address setting, "Comp" here.
    QTest::newRow("company sort row begins with company: Name")
        << "" << "Acme" << "Acme\t555-1234-B" << "Default" << "Comp"
        << QStringList{"Name", "Bus", "Cell", "Comp", "Email1", "Cat"};
    QTest::newRow("name sort row: Comp")
        << "" << "Acme" << "Smith, Al\t555-1234-H" << "Default" << "Home"
        << QStringList{"Comp", "Bus", "Cell", "Home", "Email1", "Cat"};
    // Without a company there is nothing to show under Comp, so Name is taken although the row
    // text begins with a person's name.
    QTest::newRow("no company always Name")
        << "" << "" << "Smith, Al\t" << "Default" << "Home"
        << QStringList{"Name", "Bus", "Cell", "Home", "Email1", "Cat"};
    // With the address setting at "Default", the last letter of the row decides: C leads to Home
    // here, B to Bus in the next case.
    QTest::newRow("row ending in C shows the home address")
        << "" << "" << "X\t555-C" << "Comp" << "Default" << usual;
    QTest::newRow("row ending in B shows the business address")
        << "" << "" << "X\t555-B" << "Comp" << "Default"
        << QStringList{"Comp", "Bus", "Cell", "Bus", "Email1", "Cat"};
    // The first unit, 2, gives Name although the setting says Comp, so a usable preference beats
    // the settings. The seventh unit has no part in the six fields.
    QTest::newRow("usable preference picks by index")
        << QString::fromUtf16(u"\x0002\x0001\x0001\x0001\x0001\x0001\x0002") << "" << "X\t" << "Comp" << "Default"
        << QStringList{"Name", "Bus", "Cell", "Home", "Email1", "Cat"};
    QTest::newRow("preference of other indexes")
        << QString::fromUtf16(u"\x0006\x0006\x0004\x0003\x0004\x0005") << "" << "X\t" << "Comp" << "Default"
        << QStringList{"Loc", "Asst", "Sat", "Other", "Web", "Spouse"};
    // 'A' is character 65. Such a first unit spoils the preference as a whole: the units after it
    // are not used either, and the row ending in H gives Home.
    QTest::newRow("first unit 'A' is not usable: defaults")
        << QStringLiteral("A\x01\x01\x01\x01\x01") << "" << "X\t1-H" << "Comp" << "Default" << usual;
    // In contrast to the case above, a first unit of 9 leaves the preference usable. Just that one
    // field comes out empty and the other five are still picked by index.
    QTest::newRow("index beyond its table reads as none")
        << QString::fromUtf16(u"\x0009\x0001\x0001\x0001\x0001\x0001") << "" << "X\t" << "Comp" << "Default"
        << QStringList{"", "Bus", "Cell", "Home", "Email1", "Cat"};
}

void TestSelection::shownFields()
{
    QFETCH(QString, preference);
    QFETCH(QString, company);
    QFETCH(QString, rowText);
    QFETCH(QString, defaultCompName);
    QFETCH(QString, defaultAddress);
    QFETCH(QStringList, expected);

    AppSettings settings;
    settings.defaultCompNameField = defaultCompName;
    settings.defaultAddressField = defaultAddress;
    settings.defaultTelField = "Bus";
    BrowserState state;
    CurrentContact contact;
    // The contact is filled by hand with the two values these cases vary, so no store has to be
    // opened.
    contact.viewPreference = preference;
    contact.texts.insert(PropId::Company, company);
    chooseShownFields(contact, rowText, settings, state);
    QCOMPARE(QStringList(state.currentField.begin(), state.currentField.end()), expected);
}

void TestSelection::letterScan_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("expected");

    // The rows are in sorted order, digits ahead of letters, which the scan needs to stop at the
    // right place.
    const QStringList rows{"1st Bank\t", "Adams\t", "Baker\t", "Brown\t", "Miller\t", "Smith\t"};
    QTest::newRow("A skips rows beginning with a digit") << rows << "A" << 1;
    QTest::newRow("B finds the first B") << rows << "B" << 2;
    // No row begins with C, so the scan stops at the first row beyond it, "Miller" at index 4.
    QTest::newRow("C finds the next row after the Bs") << rows << "C" << 4;
    QTest::newRow("Q beyond every row selects the last") << QStringList{"Adams\t", "Baker\t"} << "Q" << 1;
    // The letters are compared by code here: 'a' is 97 and 'Z' is 90, so "ann" lies after Z and
    // row 0 is the match.
    QTest::newRow("lower case rows sort after Z") << QStringList{"Zed\t", "ann\t"} << "Z" << 0;
    QTest::newRow("empty list") << QStringList{} << "A" << -1;
}

void TestSelection::letterScan()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, letter);
    QFETCH(int, expected);
    // The scan takes the letter as a number counted from A, so "C" is passed as 67 - 65 = 2.
    QCOMPARE(rowForLetter(RowList::fromTexts(rows), letter.at(0).unicode() - u'A'), expected);
}

void TestSelection::findScan_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("expected");
    QTest::newRow("s") << "s" << 3;
    QTest::newRow("sm") << "sm" << 3;
    QTest::newRow("smi, folded") << "smi" << 3;
    // "smith" comes before "smo" because 'i' is less than 'o', so the scan passes it and stops at
    // "Stone", index 4.
    QTest::newRow("smo goes past smith") << "smo" << 4;
    QTest::newRow("zzz beyond every row") << "zzz" << 4;
    QTest::newRow("empty selects the first row") << "" << 0;
    QTest::newRow("upper case input") << "BAK" << 1;
}

void TestSelection::findScan()
{
    QFETCH(QString, find);
    QFETCH(int, expected);
    // "miller" fits between "Baker" and "Smith" only when case is ignored, so these rows are in
    // order for a scan that folds both sides.
    const RowList rows = RowList::fromTexts({"Adams\t1-H", "Baker\t", "miller\t", "Smith, Jo\t", "Stone\t"});
    QCOMPARE(rowForFind(rows, find), expected);
}

void TestSelection::loadsEveryValue()
{
    OpenStore open;
    ContactStore &store = open.store;
    PimAccess &pim = open.pim;
    // This contact gets position 0 and has neither note, categories nor birthday. It is loaded
    // second, to show that the object is emptied between contacts.
    ContactBuilder().last("Plain").addTo(store);
    // The note's length is given because the data contains a zero byte: 14 characters of text, the
    // zero and "ink" make 18. Without the length the array would end at the zero.
    ContactBuilder()
        .last("Noted")
        .text(PropId::Spouse, "Kim")
        .categories("Golf, Family")
        .note(QByteArray("Call after six\0ink", 18))
        .birthday({1970, 5, 17})
        .viewPreference(QString::fromUtf16(u"\x0002\x0001\x0001\x0001\x0001\x0001\x0003"))
        .addTo(store);

    CurrentContact contact;
    QVERIFY(loadCurrentContact(store, pim, 1, contact));
    QCOMPARE(contact.recordIndex, 1);
    QCOMPARE(contact.text(PropId::LastName), QStringLiteral("Noted"));
    QCOMPARE(contact.text(PropId::Spouse), QStringLiteral("Kim"));
    // A field the contact lacks still gets an entry, with empty text, so absence shows as an empty
    // value and not as a missing key.
    QVERIFY(contact.texts.contains(PropId::Email3));
    QCOMPARE(contact.text(PropId::Email3), QString());
    QCOMPARE(contact.categories, QStringLiteral("Golf, Family"));
    // The readable text ends at the zero byte, while the blob keeps all 18 bytes.
    QCOMPARE(contact.body, QStringLiteral("Call after six"));
    QCOMPARE(contact.noteBlob.size(), 18);
    QCOMPARE(contact.birthday, (CalendarDateTime{1970, 5, 17}));
    QCOMPARE(contact.anniversary, NoDateCalendar);
    BrowserState state;
    applyPreferenceIndexes(contact.viewPreference, state);
    // The seventh unit, 3, goes to the telephone preference for the list, and the first unit, 2,
    // to the index of the first shown field.
    QCOMPARE(state.listPhonePreference, 3);
    QCOMPARE(state.currentFieldIndex[0], 2);

    // The next contact has no note: nothing of the previous one stays.
    QVERIFY(loadCurrentContact(store, pim, 0, contact));
    QVERIFY(contact.noteBlob.isEmpty());
    QVERIFY(contact.body.isEmpty());
    QVERIFY(contact.categories.isEmpty());
    QCOMPARE(contact.birthday, NoDateCalendar);

    QVERIFY(!loadCurrentContact(store, pim, 2, contact));
    // Two contacts have positions 0 and 1, so 2 is just past the end. The failed load must also
    // reset the index, or the object would still claim to be contact 0.
    QCOMPARE(contact.recordIndex, -1);
}

void TestSelection::datesOutsideTheYearsReadAsNoDate_data()
{
    QTest::addColumn<CalendarDateTime>("stored");
    QTest::addColumn<bool>("shown");
    // Both limits are tested on either side: 1900-01-01 and 4499-12-31 are still dates, and a day
    // outside that span is shown as no date.
    QTest::newRow("1899-12-30") << CalendarDateTime{1899, 12, 30} << false;
    QTest::newRow("1601-01-01") << CalendarDateTime{1601, 1, 1} << false;
    QTest::newRow("1900-01-01") << CalendarDateTime{1900, 1, 1} << true;
    QTest::newRow("4499-12-31") << CalendarDateTime{4499, 12, 31} << true;
    QTest::newRow("4500-01-01") << CalendarDateTime{4500, 1, 1} << false;
}

void TestSelection::datesOutsideTheYearsReadAsNoDate()
{
    QFETCH(CalendarDateTime, stored);
    QFETCH(bool, shown);
    OpenStore open;
    // The same date goes into both fields, so one load checks that birthday and anniversary follow
    // the same limits.
    ContactBuilder().last("Dated").birthday(stored).anniversary(stored).addTo(open.store);
    CurrentContact contact;
    QVERIFY(loadCurrentContact(open.store, open.pim, 0, contact));
    QCOMPARE(contact.birthday, shown ? stored : NoDateCalendar);
    QCOMPARE(contact.anniversary, shown ? stored : NoDateCalendar);
}

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
