// The detail area's texts and drawings as data: the name line, dates with age
// and days to go, the select view's lines and buttons with their empty-field
// skips, and the six pages of the page view. `today` is always given.

#include "browser/DetailDrawing.h"
#include "browser/DetailText.h"
#include "browser/GroupFields.h"
#include "browser/Selection.h"
#include "settings/AppSettings.h"

#include <QTest>

// Checks the functions that turn a contact into detail-area text and drawings, with plain values
// going in and plain data coming out, so no window is needed. The helpers build a contact and a
// set of shown fields, the function under test makes a string, a drawing or a changed set of
// fields, and textsOf flattens drawings for comparison. Each table function supplies the rows for
// the test of the same name. These declarations let the three types be used as columns in those
// tables. The tests share no state, since each builds its own contact and settings.
Q_DECLARE_METATYPE(CalendarDateTime)
Q_DECLARE_METATYPE(DateKind)
Q_DECLARE_METATYPE(FieldGroup)

namespace {

// Stands for the categories text in a list of filled fields.
constexpr int CategoriesField = 0;

// The date is not checked here, so special values such as 30 December 1899 can be built as well.
CalendarDateTime day(int year, int month, int dayOfMonth, int hour = 0)
{
    return CalendarDateTime{year, month, dayOfMonth, hour, 0, 0, 0};
}

// The default hour is 10, not midnight, so that the tests notice when a time of day leaks into a
// count. From 10 March at 10:00 to the start of 15 March is about 4.6 days, yet 5 is expected.
OleDate at(int year, int month, int dayOfMonth, int hour = 10)
{
    return OleDate::fromCalendar(day(year, month, dayOfMonth, hour));
}

// A contact whose listed fields hold "<ident in hex>" (dates: 1 January 2000,
// categories: "Golf").
CurrentContact contactWith(const QList<int> &filled)
{
    CurrentContact contact;
    contact.recordIndex = 0;
    // Categories and the two dates have members of their own, and the remaining fields go into the
    // map of texts. The hex number merely makes the field non-empty and different from the others.
    for (const int ident : filled) {
        if (ident == CategoriesField)
            contact.categories = QStringLiteral("Golf");
        else if (ident == PropId::Anniversary)
            contact.anniversary = day(2000, 1, 1);
        else if (ident == PropId::Birthday)
            contact.birthday = day(2000, 1, 1);
        else
            contact.texts.insert(static_cast<std::uint16_t>(ident), QString::number(ident, 16));
    }
    return contact;
}

// Fills only the map of texts. Categories and dates have to be set on the result, as fullContact
// does.
CurrentContact contactOf(const QList<std::pair<std::uint16_t, QString>> &values)
{
    CurrentContact contact;
    contact.recordIndex = 0;
    for (const auto &[ident, value] : values)
        contact.texts.insert(ident, value);
    return contact;
}

// A drawing's texts as "x,y text" lines.
QStringList textsOf(const DetailDrawing &drawing)
{
    // The lines keep the drawing order, so the tests check that too. An empty text still gives a
    // line, which then ends in the blank after the coordinates, as in "49,151 ". The text is put
    // in last, so a percent marker inside it would not be replaced.
    QStringList lines;
    for (const DrawnText &text : drawing.texts)
        lines << QStringLiteral("%1,%2 %3").arg(text.at.x()).arg(text.at.y()).arg(text.text);
    return lines;
}

// The keys stand in group order: CompName, Tel, Mobile, Address, Web, Misc. A list that is too
// short leaves the remaining groups with an empty key, because value() returns an empty string
// past the end.
GroupFields fieldsOf(const QStringList &keys)
{
    GroupFields fields;
    for (int group = 0; group < FieldGroupCount; ++group)
        fields[static_cast<size_t>(group)] = keys.value(group);
    return fields;
}

// A contact with every field of the detail area filled.
CurrentContact fullContact()
{
    using namespace PropId;
    // The values differ from field to field, so a text taken from the wrong field shows up in the
    // comparison.
    CurrentContact contact = contactOf({
        {Title, "Dr"}, {FirstName, "Ann"}, {MiddleName, "B"}, {LastName, "Smith"}, {Suffix, "Jr"},
        {Company, "Acme"}, {AssistantName, "Al"}, {Department, "Sales"}, {JobTitle, "Boss"},
        {OfficeLocation, "B2"}, {BusinessTel, "b1"}, {Business2Tel, "b2"}, {HomeTel, "h1"}, {Home2Tel, "h2"},
        {BusinessFax, "bf"}, {HomeFax, "hf"}, {AssistantTel, "at"}, {MobileTel, "c1"}, {Pager, "pg"},
        {Mobile2Tel, "c2"}, {SatelliteTel, "st"}, {BusinessStreet, "1 Bus St"}, {BusinessCity, "Bcity"},
        {BusinessState, "BS"}, {BusinessPostalCode, "11111"}, {BusinessCountry, "BC"},
        {HomeStreet, "2 Home St"}, {HomeCity, "Hcity"}, {HomeState, "HS"}, {HomePostalCode, "22222"},
        {HomeCountry, "HC"}, {OtherStreet, "3 Other St"}, {OtherCity, "Ocity"}, {OtherState, "OS"},
        {OtherPostalCode, "33333"}, {OtherCountry, "OC"}, {Email1, "a@x.org"}, {Email2, "b@x.org"},
        {Email3, "c@x.org"}, {WebPage, "www.x.org"}, {Spouse, "Sam"}, {Children, "Kim"},
    });
    contact.categories = QStringLiteral("Golf, Work");
    // With 10 March 2025 as today, this date is 92 days ahead and the birthday below is 5 days
    // ahead.
    contact.anniversary = day(2000, 6, 10);
    contact.birthday = day(1970, 3, 15);
    return contact;
}

} // namespace

class TestDetailArea : public QObject
{
    Q_OBJECT

private slots:
    void nameLine_data();
    void nameLine();
    void dateLine_data();
    void dateLine();
    void daysUntilNext_data();
    void daysUntilNext();
    void selectViewLines_data();
    void selectViewLines();
    void selectViewUnknownFieldsDrawEmptyLines();
    void groupButtons_data();
    void groupButtons();
    void pageViewPages_data();
    void pageViewPages();
    void webAddressSplitsAfter35Characters_data();
    void webAddressSplitsAfter35Characters();
    void emptyListDrawsOnlyTheFrame();
};

// The order number 1 puts the last name and suffix before the comma and title, first and middle
// name after it. Parts that are missing must leave neither a double blank nor a stray comma.
void TestDetailArea::nameLine_data()
{
    using namespace PropId;
    QTest::addColumn<CurrentContact>("contact");
    QTest::addColumn<int>("nameOrder");
    QTest::addColumn<QString>("expected");
    const CurrentContact full = contactOf({{Title, "Dr"}, {FirstName, "Ann"}, {MiddleName, "B"}, {LastName, "Smith"},
                                           {Suffix, "Jr"}});
    QTest::newRow("all parts, last first") << full << 1 << "Smith Jr, Dr Ann B";
    QTest::newRow("all parts, first first") << full << 0 << "Dr Ann B Smith Jr";
    QTest::newRow("any order but 1 is first first") << full << 7 << "Dr Ann B Smith Jr";
    const CurrentContact firstOnly = contactOf({{FirstName, "Ann"}});
    // With nothing before the comma the comma goes too, so both orders give the same text.
    QTest::newRow("first name only, last first") << firstOnly << 1 << "Ann";
    QTest::newRow("first name only, first first") << firstOnly << 0 << "Ann";
    QTest::newRow("no name parts, last first") << CurrentContact() << 1 << "";
    QTest::newRow("no name parts, first first") << CurrentContact() << 0 << "";
    // Without last name and suffix the line would begin with the comma.
    QTest::newRow("leading comma dropped")
        << contactOf({{Title, "Dr"}, {FirstName, "Ann"}, {MiddleName, "B"}}) << 1 << "Dr Ann B";
    QTest::newRow("no middle name") << contactOf({{FirstName, "Ann"}, {LastName, "Smith"}}) << 0 << "Ann Smith";
    QTest::newRow("middle name without first")
        << contactOf({{Title, "Dr"}, {MiddleName, "B"}, {LastName, "Smith"}}) << 0 << "Dr B Smith";
    QTest::newRow("last name and suffix, last first")
        << contactOf({{LastName, "Smith"}, {Suffix, "Jr"}, {FirstName, "Ann"}}) << 1 << "Smith Jr, Ann";
}

void TestDetailArea::nameLine()
{
    QFETCH(CurrentContact, contact);
    QFETCH(int, nameOrder);
    QFETCH(QString, expected);
    QCOMPARE(formatNameLine(contact, nameOrder), expected);
}

void TestDetailArea::dateLine_data()
{
    QTest::addColumn<CalendarDateTime>("date");
    QTest::addColumn<DateKind>("kind");
    QTest::addColumn<QString>("dateStyle");
    QTest::addColumn<OleDate>("today");
    QTest::addColumn<QString>("expected");
    const auto birthday = DateKind::Birthday;
    const auto anniversary = DateKind::Anniversary;
    // The 55th birthday is still five days off, so the age is 54.
    QTest::newRow("birthday five days ahead, USA")
        << day(1970, 3, 15) << birthday << "USA" << at(2025, 3, 10) << "03/15/1970 54 yo-5 days away";
    // The European birthday line writes "Days" with a capital, while the European anniversary line
    // and both USA lines use a small letter. The comparison is exact, so this spelling is part of
    // the rule.
    QTest::newRow("birthday five days ahead, European")
        << day(1970, 3, 15) << birthday << "EURO" << at(2025, 3, 10) << "15.03.1970 54 yo-5 Days away";
    // 20089 days divided by 365.25 is just over 55, so here the age changes on the day itself.
    QTest::newRow("birthday today") << day(1970, 3, 15) << birthday << "USA" << at(2025, 3, 15)
                                    << "03/15/1970 55 yo-0 days away";
    // The 25th anniversary still shows 24: 9131 days divided by 365.25 is 24.999. This also shows
    // that the time of day is dropped, since 9131.4 days would already give 25.
    QTest::newRow("anniversary, USA") << day(2000, 6, 10) << anniversary << "USA" << at(2025, 6, 10)
                                      << "06/10/2000 24 yr-0 days away";
    QTest::newRow("anniversary, European") << day(2000, 6, 10) << anniversary << "EURO" << at(2025, 6, 1)
                                           << "10.06.2000 24 yr-9 days away";
    QTest::newRow("any other style is European") << day(2000, 6, 10) << anniversary << "" << at(2025, 6, 1)
                                                 << "10.06.2000 24 yr-9 days away";
    // Years are days / 365.25, not calendar years.
    QTest::newRow("365 days are 0 years") << day(2021, 3, 1) << birthday << "USA" << at(2022, 3, 1)
                                          << "03/01/2021 0 yo-0 days away";
    // 366 divided by 365.25 is just over 1. The day has passed by one, so the next 1 March is 364
    // days away.
    QTest::newRow("366 days are 1 year") << day(2021, 3, 1) << birthday << "USA" << at(2022, 3, 2)
                                         << "03/01/2021 1 yo-364 days away";
    // The date is 365 days ahead, which gives -0.999 years, cut to 0. The days to go look only at
    // month and day, so they are 0 although the year has not come yet.
    QTest::newRow("future date, under a year") << day(2026, 1, 1) << birthday << "USA" << at(2025, 1, 1)
                                               << "01/01/2026 0 yo-0 days away";
    // 881 days ahead are -2.41 years, cut to -2 and not rounded down to -3. The 151 days run to 1
    // June of the current year, not to 2027.
    QTest::newRow("future date, toward zero") << day(2027, 6, 1) << birthday << "USA" << at(2025, 1, 1)
                                              << "06/01/2027 -2 yo-151 days away";
    QTest::newRow("no date") << NoDateCalendar << birthday << "USA" << at(2025, 1, 1) << "";
    // This is day zero of OLE dates. It counts as no date and gives an empty line.
    QTest::newRow("never loaded") << day(1899, 12, 30) << anniversary << "USA" << at(2025, 1, 1) << "";
}

void TestDetailArea::dateLine()
{
    QFETCH(CalendarDateTime, date);
    QFETCH(DateKind, kind);
    QFETCH(QString, dateStyle);
    QFETCH(OleDate, today);
    QFETCH(QString, expected);
    QCOMPARE(formatDateLine(date, kind, dateStyle, today), expected);
}

void TestDetailArea::daysUntilNext_data()
{
    QTest::addColumn<CalendarDateTime>("date");
    QTest::addColumn<OleDate>("today");
    QTest::addColumn<int>("expected");
    // Late in the evening of the day itself the count is still 0, not a wrap to next year.
    QTest::newRow("same month and day") << day(2000, 6, 10) << at(2025, 6, 10, 23) << 0;
    // From 10 June 2025 to 9 June 2026.
    QTest::newRow("one day past, common year next") << day(2000, 6, 9) << at(2025, 6, 10) << 364;
    // From 10 June 2023 to 9 June 2024, with 29 February 2024 in between, which adds a day.
    QTest::newRow("one day past, leap year next") << day(2000, 6, 9) << at(2023, 6, 10) << 365;
    QTest::newRow("later this year") << day(1990, 12, 31) << at(2025, 1, 1) << 364;
    // The two moments are only 22 hours apart, but calendar days are counted, so the answer is 1.
    QTest::newRow("date with a time of day") << day(2000, 6, 11, 18) << at(2025, 6, 10, 20) << 1;
    // A 29 February returns on 1 March in a year without one.
    QTest::newRow("leap day, common year") << day(2000, 2, 29) << at(2025, 2, 20) << 9;
    QTest::newRow("leap day, 1 March of a common year") << day(2000, 2, 29) << at(2025, 3, 1) << 0;
    // In a leap year the day itself is the goal: 20 to 29 February is 9 days, the same count as to
    // 1 March in 2025.
    QTest::newRow("leap day, leap year") << day(2000, 2, 29) << at(2024, 2, 20) << 9;
    // The next return is 1 March 2026, as 2026 has no 29 February.
    QTest::newRow("leap day, passed") << day(2000, 2, 29) << at(2025, 3, 2) << 364;
    // The goal here is 29 February 2024, not 1 March, otherwise the count would be 365.
    QTest::newRow("leap day, next year is leap") << day(2000, 2, 29) << at(2023, 3, 2) << 364;
}

void TestDetailArea::daysUntilNext()
{
    QFETCH(CalendarDateTime, date);
    QFETCH(OleDate, today);
    QFETCH(int, expected);
    // The leading colons are needed: inside the class the plain name means this test function,
    // which hides the function under test.
    QCOMPARE(::daysUntilNext(date, today), expected);
}

// Each row gives one key per group and the last letter of the list row, which tells what telephone
// the list already shows. The expected indexes name the member shown in each group and start at 1.
void TestDetailArea::selectViewLines_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("indexes");
    const QStringList first{"Comp", "Bus", "Cell", "Bus", "Email1", "Cat"};
    // Six groups give seven texts, because an address takes two lines: the street, then city,
    // state, postal code and country.
    const QStringList firstTexts{"49,137 Acme", "49,151 b1", "49,165 c1", "49,180 1 Bus St",
                                 "49,195 Bcity BS 11111 BC", "49,210 a@x.org", "49,224 Golf, Work"};
    const QStringList firstCaptions{"Comp", "Bus#", "Cell", "Bus Add", "Email1", "Cat"};
    const QList<int> firstIndexes{1, 1, 1, 2, 1, 1};
    QTest::newRow("row ends in H") << first << "H" << firstTexts << firstCaptions << firstIndexes;
    // The list row already shows the business number, so the Bus field shows the home number
    // instead, and its caption changes to match. The index stays 1, as the field itself has not
    // changed.
    QTest::newRow("row ends in B")
        << first << "B"
        << QStringList{"49,137 Acme", "49,151 h1", "49,165 c1", "49,180 1 Bus St", "49,195 Bcity BS 11111 BC",
                       "49,210 a@x.org", "49,224 Golf, Work"}
        << QStringList{"Comp", "Home#", "Cell", "Bus Add", "Email1", "Cat"} << firstIndexes;
    // For a row ending in C it is the Cell line that gives way to the home number, and Bus keeps
    // the business number.
    QTest::newRow("row ends in C")
        << first << "C"
        << QStringList{"49,137 Acme", "49,151 b1", "49,165 h1", "49,180 1 Bus St", "49,195 Bcity BS 11111 BC",
                       "49,210 a@x.org", "49,224 Golf, Work"}
        << QStringList{"Comp", "Bus#", "Home#", "Bus Add", "Email1", "Cat"} << firstIndexes;
    // The address index follows the order Home, Bus, Other, so Other is 3.
    QTest::newRow("last members")
        << QStringList{"Loc", "Asst", "Sat", "Other", "Web", "Child"} << "H"
        << QStringList{"49,137 B2", "49,151 at", "49,165 st", "49,180 3 Other St", "49,195 Ocity OS 33333 OC",
                       "49,210 www.x.org", "49,224 Kim"}
        << QStringList{"Loc", "Asst#", "Sat#", "Other Add", "Web", "Child"} << QList<int>{6, 6, 4, 3, 4, 4};
    // Only the first telephone and mobile fields react to the letter: Home2 stays as it is for a
    // row ending in B. The name and the date also show what default settings give here, last name
    // first and the USA date style.
    QTest::newRow("middle members")
        << QStringList{"Name", "Home2", "Pager", "Home", "Email3", "Birth"} << "B"
        << QStringList{"49,137 Smith Jr, Dr Ann B", "49,151 h2", "49,165 pg", "49,180 2 Home St",
                       "49,195 Hcity HS 22222 HC", "49,210 c@x.org", "49,224 03/15/1970 54 yo-5 days away"}
        << QStringList{"Name", "Hom2#", "Pager", "Home Add", "Email3", "Birth"} << QList<int>{2, 4, 2, 1, 3, 3};
    QTest::newRow("anniversary and spouse")
        << QStringList{"Title", "Bus2", "Cell2", "Bus", "Email2", "Anniv"} << "H"
        << QStringList{"49,137 Boss", "49,151 b2", "49,165 c2", "49,180 1 Bus St", "49,195 Bcity BS 11111 BC",
                       "49,210 b@x.org", "49,224 06/10/2000 24 yr-92 days away"}
        << QStringList{"Title", "Bus2#", "Cell2", "Bus Add", "Email2", "Anniv"} << QList<int>{5, 5, 3, 2, 2, 2};
    // Spouse has index 5 and Child 4, although the Misc button steps from Spouse to Child. The
    // index is therefore not the step order.
    QTest::newRow("spouse and fax")
        << QStringList{"Dept", "HFax", "Cell", "Bus", "Email1", "Spouse"} << "C"
        << QStringList{"49,137 Sales", "49,151 hf", "49,165 h1", "49,180 1 Bus St", "49,195 Bcity BS 11111 BC",
                       "49,210 a@x.org", "49,224 Sam"}
        << QStringList{"Dept", "HFax#", "Home#", "Bus Add", "Email1", "Spouse"} << QList<int>{4, 3, 1, 2, 1, 5};
}

void TestDetailArea::selectViewLines()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, letter);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, indexes);
    // The plain true says that the list has contacts; emptyListDrawsOnlyTheFrame passes false.
    const DetailDrawing drawing =
        selectViewDrawing(fullContact(), fieldsOf(fields), letter.at(0), true, AppSettings(), at(2025, 3, 10));
    QCOMPARE(textsOf(drawing), texts);
    QStringList shownCaptions;
    QList<int> shownIndexes;
    for (const std::optional<FieldLine> &line : drawing.groups) {
        // Each group has to report a line before its caption and index can be read from it.
        QVERIFY(line);
        shownCaptions << line->caption;
        shownIndexes << line->index;
    }
    QCOMPARE(shownCaptions, captions);
    QCOMPARE(shownIndexes, indexes);
    QCOMPARE(drawing.lines, (QList<QLine>{QLine(0, 111, 239, 111)}));
    // The box ends at x 239 and y 269. The closing line runs inside it, from its left edge to its
    // right edge.
    QCOMPARE(drawing.box, QRect(45, 136, 195, 134));
    QCOMPARE(drawing.closingLines, (QList<QLine>{QLine(45, 239, 239, 239)}));
}

void TestDetailArea::selectViewUnknownFieldsDrawEmptyLines()
{
    // A field that names no member: CompName shows the company, every other
    // group an empty line (never the line drawn before it), and no group
    // reports a caption.
    const DetailDrawing drawing = selectViewDrawing(fullContact(), fieldsOf({"Default", "x", "", "Default", "y", "z"}),
                                                    u'H', true, AppSettings(), at(2025, 3, 10));
    // An address that names no member still takes up both its lines, so the lines below it stay in
    // place.
    QCOMPARE(textsOf(drawing), (QStringList{"49,137 Acme", "49,151 ", "49,165 ", "49,180 ", "49,195 ", "49,210 ",
                                            "49,224 "}));
    for (const std::optional<FieldLine> &line : drawing.groups)
        QVERIFY(!line);

    // The CompName line loses its trailing blanks.
    const CurrentContact blankCompany = contactOf({{PropId::Company, "   "}});
    const DetailDrawing blank = selectViewDrawing(blankCompany, fieldsOf({"Comp", "Bus", "Cell", "Bus", "Email1", "Cat"}),
                                                  u'H', true, AppSettings(), at(2025, 3, 10));
    // The blank that remains belongs to the format of textsOf, not to the drawn text.
    QCOMPARE(textsOf(blank).first(), QStringLiteral("49,137 "));
}

// A row holds the fields before, the filled fields of the contact and the fields expected
// afterwards. A search goes round the members of a group, passes over empty ones, and ends at the
// default when it gets there, even if that one is empty.
void TestDetailArea::groupButtons_data()
{
    using namespace PropId;
    QTest::addColumn<FieldGroup>("group");
    QTest::addColumn<QStringList>("fields");      // before: every group's field
    QTest::addColumn<QList<int>>("filled");       // the contact's filled fields
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("defaultTel");
    QTest::addColumn<bool>("press");              // a button press; else the skip of a loaded contact
    QTest::addColumn<QStringList>("expected");    // after: every group's field
    const QStringList start{"Comp", "Bus", "Cell", "Bus", "Email1", "Cat"};
    // The list is taken by value, so each call changes a copy and start stays the same for the
    // later rows.
    const auto with = [](QStringList fields, int group, const QString &key) {
        fields[group] = key;
        return fields;
    };
    // Positions in the key lists, in the same order as fieldsOf fills the groups.
    const int compName = 0, tel = 1, mobile = 2, address = 3, web = 4, misc = 5;

    // Bus has no number, so the search moves on and stops at the fax, the only filled field.
    QTest::newRow("only a business fax, row C: loads on BFax")
        << FieldGroup::Tel << start << QList<int>{BusinessFax} << "C" << "Bus" << false << with(start, tel, "BFax");
    // With nothing to show, the search has to end somewhere, and the default field is that place.
    QTest::newRow("Tel all empty, default Bus2: Bus ends on Bus2")
        << FieldGroup::Tel << start << QList<int>{} << "H" << "Bus2" << true << with(start, tel, "Bus2");
    // The search meets Bus, the default, before it gets to the home fax and stops there, so the
    // filled fax is not shown.
    QTest::newRow("only a home fax, on Bus2: wraps and stops on the default Bus")
        << FieldGroup::Tel << with(start, tel, "Bus2") << QList<int>{HomeFax} << "H" << "Bus" << true << start;
    // For this letter the Bus line shows the home number, so that is the one tested. It is empty,
    // and the filled business number does not keep the field.
    QTest::newRow("Bus tests the home number for a row ending in B")
        << FieldGroup::Tel << start << QList<int>{BusinessTel, BusinessFax} << "B" << "Bus" << false
        << with(start, tel, "BFax");
    QTest::newRow("Bus tests the business number for a row ending in H")
        << FieldGroup::Tel << start << QList<int>{BusinessTel, BusinessFax} << "H" << "Bus" << false << start;
    // CompName is the one group here whose button changes a second group: the assistant's name
    // brings the assistant's telephone with it.
    QTest::newRow("Comp on Name with an assistant shows the assistant's name and telephone")
        << FieldGroup::CompName << with(start, compName, "Name") << QList<int>{FirstName, AssistantName} << "H"
        << "Bus" << true << with(with(start, compName, "Asst"), tel, "Asst");
    // Moving to a member other than the assistant sets Tel to its default, here from HFax to Bus2,
    // whatever it showed before.
    QTest::newRow("Comp on Comp shows the name and puts Tel back on its default")
        << FieldGroup::CompName << with(start, tel, "HFax") << QList<int>{Company, LastName} << "H" << "Bus2" << true
        << with(with(start, compName, "Name"), tel, "Bus2");
    // Only the title and suffix are filled, so Name counts as empty even though a name line could
    // be made from them. The filled company is where the search ends.
    QTest::newRow("title and suffix are no name: loads past Name")
        << FieldGroup::CompName << with(start, compName, "Name") << QList<int>{Title, Suffix, Company} << "H"
        << "Bus" << false << start;
    QTest::newRow("CompName all empty ends on Comp")
        << FieldGroup::CompName << with(start, compName, "Dept") << QList<int>{} << "H" << "Bus" << false << start;
    // The test differs from the drawing here. For a row ending in C the Cell line shows the home
    // number, but the empty cell number decides, so the filled home number does not keep the
    // field.
    QTest::newRow("Cell tests the cell number even for a row ending in C")
        << FieldGroup::Mobile << start << QList<int>{HomeTel, Pager} << "C" << "Bus" << false << with(start, mobile, "Pager");
    QTest::newRow("Mobile steps to the satellite")
        << FieldGroup::Mobile << with(start, mobile, "Cell2") << QList<int>{SatelliteTel} << "H" << "Bus" << true
        << with(start, mobile, "Sat");
    QTest::newRow("Address from Bus with only the other street ends on Other")
        << FieldGroup::Address << start << QList<int>{OtherStreet} << "H" << "Bus" << true
        << with(start, address, "Other");
    // An address counts as filled by its street alone, so a city without a street is passed over.
    // The default setting names no address member, and the search then ends on Bus.
    QTest::newRow("Address all empty, default Default, ends on Bus")
        << FieldGroup::Address << with(start, address, "Home") << QList<int>{HomeCity} << "H" << "Bus" << false
        << start;
    QTest::newRow("Web past an empty Email1")
        << FieldGroup::Web << start << QList<int>{Email2} << "H" << "Bus" << false << with(start, web, "Email2");
    // The press leaves Email3, passes the empty web page and ends at Email1, the default, without
    // coming back to the filled Email3.
    QTest::newRow("Web wraps and stops on its default, though Email3 is filled")
        << FieldGroup::Web << with(start, web, "Email3") << QList<int>{Email3} << "H" << "Bus" << true << start;
    // With every Misc field filled a press moves exactly one step, so the five rows that follow
    // trace the whole round.
    const QList<int> allMisc{CategoriesField, Anniversary, Birthday, Spouse, Children};
    QTest::newRow("Misc: Cat to Anniv") << FieldGroup::Misc << start << allMisc << "H" << "Bus" << true
                                        << with(start, misc, "Anniv");
    QTest::newRow("Misc: Anniv to Birth") << FieldGroup::Misc << with(start, misc, "Anniv") << allMisc << "H" << "Bus"
                                          << true << with(start, misc, "Birth");
    QTest::newRow("Misc: Birth to Spouse") << FieldGroup::Misc << with(start, misc, "Birth") << allMisc << "H"
                                           << "Bus" << true << with(start, misc, "Spouse");
    QTest::newRow("Misc: Spouse to Child") << FieldGroup::Misc << with(start, misc, "Spouse") << allMisc << "H"
                                           << "Bus" << true << with(start, misc, "Child");
    QTest::newRow("Misc: Child back to Cat") << FieldGroup::Misc << with(start, misc, "Child") << allMisc << "H"
                                             << "Bus" << true << start;
    // Both dates and the spouse are empty, so one press passes three fields.
    QTest::newRow("Misc: past missing dates")
        << FieldGroup::Misc << start << QList<int>{CategoriesField, Children} << "H" << "Bus" << true
        << with(start, misc, "Child");
    // An unknown key gives the search no starting point, so even a press leaves it alone.
    QTest::newRow("a field that names no member stays")
        << FieldGroup::Web << with(start, web, "Fax") << QList<int>{} << "H" << "Bus" << true
        << with(start, web, "Fax");
}

void TestDetailArea::groupButtons()
{
    QFETCH(FieldGroup, group);
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, filled);
    QFETCH(QString, letter);
    QFETCH(QString, defaultTel);
    QFETCH(bool, press);
    QFETCH(QStringList, expected);
    AppSettings settings;
    settings.defaultTelField = defaultTel;
    const CurrentContact contact = contactWith(filled);
    GroupFields shown = fieldsOf(fields);
    // A press steps off the current field before it looks for a filled one. Loading a contact
    // tests the current field first and keeps it if it is filled.
    if (press)
        advanceGroup(group, contact, letter.at(0), settings, shown);
    else
        skipEmptyFields(group, contact, letter.at(0), settings, shown);
    // The fields of the other groups are compared as well, so a change that spills over into
    // another group is noticed.
    QCOMPARE(QStringList(shown.begin(), shown.end()), expected);
}

void TestDetailArea::pageViewPages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("texts");
    // Labels and values alternate, with the labels at x 2 and the values in a column of their own.
    QTest::newRow("Com/Name") << 0
                              << QStringList{"2,160 Company:", "58,160 Acme", "2,177 Name:",
                                             "58,177 Smith Jr, Dr Ann B", "2,194 Assistant:", "58,194 Al",
                                             "2,211 Depart:", "58,211 Sales", "2,228 Job Title:", "58,228 Boss",
                                             "2,245 Office Loc:", "58,245 B2"};
    // No row letter is passed to the page view, so each number stands under its own label and none
    // is swapped for the home number.
    QTest::newRow("Tel") << 1
                         << QStringList{"2,160 Business:", "65,160 b1", "2,175 Business 2:", "65,175 b2",
                                        "2,190 Home:", "65,190 h1", "2,206 Home 2:", "65,206 h2",
                                        "2,222 Bus Fax:", "65,222 bf", "2,238 Home Fax:", "65,238 hf",
                                        "2,252 Assistant:", "65,252 at"};
    QTest::newRow("Mobile") << 2
                            << QStringList{"2,170 Cell:", "55,170 c1", "2,190 Pager:", "55,190 pg", "2,210 Cell 2:",
                                           "55,210 c2", "2,230 Satellite:", "55,230 st"};
    // The business city line starts at x 10, the other two at x 8. The positions are compared
    // exactly, so the difference has to be kept.
    QTest::newRow("Add") << 3
                         << QStringList{"2,157 Bus:", "8,169 1 Bus St", "10,181 Bcity BS 11111 BC", "2,193 Home:",
                                        "8,205 2 Home St", "8,217 Hcity HS 22222 HC", "2,231 Other:",
                                        "8,243 3 Other St", "8,255 Ocity OS 33333 OC"};
    QTest::newRow("Web") << 4
                         << QStringList{"2,168 Email 1:", "48,168 a@x.org", "2,185 Email 2:", "48,185 b@x.org",
                                        "2,204 Email 3:", "48,204 c@x.org", "2,224 Web Address:", "10,238 www.x.org"};
    // For the notes only the label is a drawn text. The two dates differ in the capital of "Days",
    // as in the date line rows.
    QTest::newRow("Misc") << 5
                          << QStringList{"2,160 Category:", "55,160 Golf, Work", "2,175 Anniv:",
                                         "55,175 10.06.2000 24 yr-92 days away", "2,190 Birthday:",
                                         "55,190 15.03.1970 54 yo-5 Days away", "2,205 Spouse:", "55,205 Sam",
                                         "2,220 Children:", "55,220 Kim", "2,245 Notes:"};
}

void TestDetailArea::pageViewPages()
{
    QFETCH(int, page);
    QFETCH(QStringList, texts);
    AppSettings settings;
    // The date style and name order are set here so that the expected texts do not rest on the
    // defaults.
    settings.dateStyle = QStringLiteral("EURO");
    settings.nameOrder = 1;
    const DetailDrawing drawing = pageViewDrawing(fullContact(), page, true, settings, at(2025, 3, 10));
    QCOMPARE(textsOf(drawing), texts);
    // The second line lies one pixel above the box, which starts at y 138.
    QCOMPARE(drawing.lines, (QList<QLine>{QLine(0, 111, 239, 111), QLine(0, 137, 239, 137)}));
    QCOMPARE(drawing.box, QRect(0, 138, 240, 132));
    QCOMPARE(drawing.notesButtonVisible, page == MiscPageTab);
    // The two lines meet at (45, 239) and form the top and left edges of the notes area. Only the
    // Misc page draws them.
    const QList<QLine> notesFrame{QLine(45, 239, 239, 239), QLine(45, 239, 45, 269)};
    QCOMPARE(drawing.closingLines, page == MiscPageTab ? notesFrame : QList<QLine>());
}

void TestDetailArea::webAddressSplitsAfter35Characters_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("lines");
    // Exactly 35 characters long, which is the longest address that stays on one line.
    const QString thirtyFive = QStringLiteral("http://www.example.org/abcdefghijkl");
    QTest::newRow("35 characters") << thirtyFive << QStringList{"10,238 " + thirtyFive};
    QTest::newRow("36 characters") << thirtyFive + "m" << QStringList{"10,238 " + thirtyFive, "10,252 m"};
    // Only one split is made: the second line takes the remaining 65 characters, however long it
    // gets.
    QTest::newRow("100 characters") << thirtyFive + QString(65, u'z')
                                    << QStringList{"10,238 " + thirtyFive, "10,252 " + QString(65, u'z')};
    // An empty address still draws its first line, with no text in it.
    QTest::newRow("none") << QString() << QStringList{"10,238 "};
}

void TestDetailArea::webAddressSplitsAfter35Characters()
{
    QFETCH(QString, address);
    QFETCH(QStringList, lines);
    const DetailDrawing drawing =
        pageViewDrawing(contactOf({{PropId::WebPage, address}}), WebPageTab, true, AppSettings(), at(2025, 1, 1));
    // Skips the seven texts before the address: a label and a value for each of the three emails,
    // which are drawn even when empty, and the label of the web address.
    QCOMPARE(textsOf(drawing).mid(7), lines);
}

void TestDetailArea::emptyListDrawsOnlyTheFrame()
{
    // The contact is full, so only the false argument can be the reason that no text is drawn.
    for (int page = 0; page < FieldGroupCount; ++page) {
        const DetailDrawing drawing = pageViewDrawing(fullContact(), page, false, AppSettings(), at(2025, 1, 1));
        QVERIFY(drawing.texts.empty());
        QCOMPARE(drawing.lines.size(), 2);
        // The notes button depends on the page alone and is there even when the list is empty.
        QCOMPARE(drawing.notesButtonVisible, page == MiscPageTab);
    }
    const DetailDrawing select = selectViewDrawing(fullContact(), fieldsOf({"Comp", "Bus", "Cell", "Bus", "Email1", "Cat"}),
                                                   u'H', false, AppSettings(), at(2025, 1, 1));
    QVERIFY(select.texts.empty());
    // No group reports a line, so there is no caption to show.
    for (const std::optional<FieldLine> &line : select.groups)
        QVERIFY(!line);
    QCOMPARE(select.box, QRect(45, 136, 195, 134));
}

// Runs with a QCoreApplication and no GUI, so the functions tested here must not come to need
// widgets or font measurements.
QTEST_GUILESS_MAIN(TestDetailArea)
#include "tst_detailarea.moc"
