// The search predicate over contact records: which group finds what, joined
// fields, the note's typed text, dates month first, and the empty cases; and
// that the search over folded bytes answers as the search over UTF-16 does,
// for records in both their stored and their compact form.

#include "data/TextOrder.h"
#include "data/FieldCatalogue.h"
#include "filters/SearchMatch.h"
#include "support/ContactBuilder.h"

#include <QTest>

#include <optional>
#include <utility>

using Groups = std::array<int, 6>;

namespace {

// The contact that the rows of matches_data() are written against. It has no anniversary, so the
// missing-date text can be searched for. The note's length is given as 21 (10 typed bytes, a zero
// byte and 10 more) because a plain C string would stop at the zero and lose the part that must
// not be found.
ContactRecord sample()
{
    return ContactBuilder()
        .company("Acme")
        .last("Smith")
        .first("John")
        .text(PropId::JobTitle, "Engineer")
        .homeTel("555-0101")
        .mobileTel("(415) 555 0199")
        .text(PropId::HomeCity, "Lyon")
        .text(PropId::BusinessPostalCode, "94107")
        .text(PropId::Email2, "john@example.org")
        .text(PropId::Spouse, "Mary")
        .note(QByteArray("Loves jazz\0JAZZHIDDEN", 21))
        .birthday({1970, 12, 25})
        .record();
}

Groups only(SearchGroup group)
{
    // The braces set all six flags to 0 before the one is switched on, so the result never
    // includes a second group.
    Groups groups{};
    groups[static_cast<size_t>(group)] = 1;
    return groups;
}

constexpr Groups All{1, 1, 1, 1, 1, 1};

// A contact as the byte test describes it: its texts, its note's bytes and its dates.
struct Described
{
    QList<std::pair<std::uint16_t, QString>> texts;
    // Null and empty differ here: record() sets a note on the contact unless this is null, so an
    // empty but non-null array would still be stored as a note.
    QByteArray note;
    std::optional<CalendarDateTime> anniversary;
    std::optional<CalendarDateTime> birthday;

    // An ident that the contact lacks gives an empty string, so the oracle can join a full list of
    // fields without testing each one.
    QString text(std::uint16_t ident) const
    {
        for (const auto &[id, value] : texts) {
            if (id == ident)
                return value;
        }
        return QString();
    }

    ContactRecord record() const
    {
        // Builds the record from the same values that oracle() reads directly, so any disagreement
        // comes from the record or the matcher and not from different data.
        ContactBuilder builder;
        for (const auto &[ident, value] : texts)
            builder.text(ident, value);
        if (!note.isNull())
            builder.note(note);
        if (anniversary)
            builder.anniversary(*anniversary);
        if (birthday)
            builder.birthday(*birthday);
        return builder.record();
    }
};

// Test rows carry just a contact's name, and this turns it into data. The contacts differ in how
// their characters fold and whether they fit in Latin-1, which is where a search over bytes could
// part from one over UTF-16.
Described described(const QString &name)
{
    using namespace PropId;
    // Plain ASCII throughout, with a home and a business city side by side, so that text running
    // from one address into the next can be tested.
    if (name == QLatin1String("ascii"))
        return {{{Company, "Acme"}, {LastName, "Smith"}, {FirstName, "John"}, {JobTitle, "Engineer"},
                 {HomeTel, "555-0101"}, {MobileTel, "(415) 555 0199"}, {HomeCity, "Lyon"}, {BusinessCity, "Paris"},
                 {Email2, "john@example.org"}, {Spouse, "Mary"}},
                QByteArray("Loves jazz\0JAZZHIDDEN", 21), std::nullopt, CalendarDateTime{1970, 12, 25}};
    // The accented letters here all fit in one Latin-1 byte, and so do their capitals.
    if (name == QLatin1String("latin1"))
        return {{{Company, "Soci\u00e9t\u00e9 G\u00e9n\u00e9rale"}, {LastName, "M\u00fcller"}, {FirstName, "Jos\u00e9"},
                 {HomeCity, "Z\u00fcrich"}, {Email1, "jos\u00e9@exemple.fr"}, {Spouse, "Fran\u00e7oise"}},
                {}, std::nullopt, std::nullopt};
    if (name == QLatin1String("beyond latin1"))
        return {{{Company, "\u0141\u00f3d\u017a Caf\u00e9"}, {LastName, "Nowak"}, {FirstName, "\u0141ukasz"},
                 {HomeCity, "Krak\u00f3w"}, {Spouse, "Zo\u00eb"}},
                QByteArray("call him\0", 9), std::nullopt, std::nullopt};
    if (name == QLatin1String("dotless i"))
        return {{{LastName, "Y\u0131ld\u0131z"}, {FirstName, "Ay\u015fe"}, {BusinessTel, "555-0300"}}, {}, std::nullopt, std::nullopt};
    // The long s lies beyond Latin-1 but folds to an ASCII letter, so a plain ASCII search text
    // has to find it.
    if (name == QLatin1String("long s"))
        return {{{Company, "Gro\u017fs AG"}, {LastName, "Wei\u017fs"}}, {}, std::nullopt, std::nullopt};
    // The opposite case: U+00FF fits in Latin-1, but its capital, U+0178, does not, so folding
    // takes the text out of the byte range.
    if (name == QLatin1String("y diaeresis"))
        return {{{LastName, "Ha\u00ff"}, {FirstName, "Zo\u00eb"}}, {}, std::nullopt, std::nullopt};
    if (name == QLatin1String("micro"))
        return {{{Company, "\u00b5Tech"}, {LastName, "Mu"}, {Email1, "\u00b5@tech.io"}}, {}, std::nullopt,
                std::nullopt};
    // The length counts bytes, not letters: the typed text has 10 letters and a space but takes 12
    // bytes in UTF-8, since its two accented letters take two bytes each. The zero byte and "ink"
    // bring it to 16.
    if (name == QLatin1String("utf8 note"))
        return {{{LastName, "Dupont"}, {Spouse, "Anne"}}, QByteArray("Caf\xc3\xa9 cr\xc3\xa8me\0ink", 16),
                std::nullopt, std::nullopt};
    // Just the anniversary is set, the reverse of the "ascii" contact, so the missing date now
    // falls at the end of the Misc text.
    if (name == QLatin1String("dates"))
        return {{{LastName, "Date"}, {Spouse, "Eve"}}, QByteArray(), CalendarDateTime{2001, 2, 3}, std::nullopt};
    // A misspelt name in a row aborts the run at once instead of testing an empty contact. qFatal
    // does not return, so no value is needed after it.
    qFatal("no contact %s", qPrintable(name));
}

// The contract of SearchMatcher, written out plainly: each included group's
// fields joined as text, folded, and searched; the three addresses joined
// apart; Misc joins spouse, children and the note's typed text, folded, then
// the anniversary and the birthday month first (01/01/4501 when missing).
bool oracle(const Described &contact, const QString &text, const Groups &groups)
{
    using namespace PropId;
    const QString needle = foldCase(text);
    // Fields are joined with nothing between them, and absent ones add nothing, so neighbours run
    // together: "Smith" and "John" become SMITHJOHN, and a text may match across the seam.
    const auto join = [&contact](std::initializer_list<std::uint16_t> idents) {
        QString joined;
        for (std::uint16_t ident : idents)
            joined += contact.text(ident);
        return foldCase(joined);
    };
    // Both numbers are padded to two digits, so 3 February 2001 reads 02/03/2001. A missing date
    // is replaced, not skipped, which is why its text can be found in a contact without dates.
    const auto date = [](const std::optional<CalendarDateTime> &value) {
        const CalendarDateTime day = value.value_or(NoDateCalendar);
        return QString::asprintf("%02d/%02d/%04d", day.month, day.day, day.year);
    };
    // The typed part ends at the first zero byte; without one, indexOf gives -1 and the whole note
    // counts as text. The cut comes before decoding, so the bytes behind it are never read as
    // UTF-8.
    const qsizetype noteEnd = contact.note.indexOf('\0');
    const QString note = QString::fromUtf8(noteEnd < 0 ? contact.note : contact.note.first(noteEnd));
    // The position in this array is the group's index in the flags, so the order must follow
    // SearchGroup. Address has three separate strings, which keeps "Lyon" and "Paris" from
    // joining. In Misc the dates are added after folding, as digits and slashes have no case.
    const std::array<QStringList, 6> joins = {
        QStringList{join({Company, LastName, FirstName, MiddleName, AssistantName, JobTitle, Department,
                          OfficeLocation, Title, Suffix})},
        QStringList{join({HomeTel, BusinessTel, HomeFax, BusinessFax, Business2Tel, Home2Tel, AssistantTel})},
        QStringList{join({MobileTel, Pager, SatelliteTel, Mobile2Tel})},
        QStringList{join({HomeStreet, HomeCity, HomePostalCode, HomeState, HomeCountry}),
                    join({BusinessStreet, BusinessCity, BusinessPostalCode, BusinessState, BusinessCountry}),
                    join({OtherStreet, OtherCity, OtherPostalCode, OtherState, OtherCountry})},
        QStringList{join({Email1, Email2, Email3, WebPage})},
        QStringList{foldCase(contact.text(Spouse) + contact.text(Children) + note) + date(contact.anniversary)
                    + date(contact.birthday)},
    };
    for (size_t group = 0; group < joins.size(); ++group) {
        // A group takes part when its flag is exactly 1; 2 counts as left out, just like 0.
        if (groups[group] != 1)
            continue;
        for (const QString &joined : joins[group]) {
            // An empty text matches as soon as one group is included. With no group included the
            // loop never gets here, and the answer is false even for empty text.
            if (needle.isEmpty() || joined.contains(needle))
                return true;
        }
    }
    return false;
}

} // namespace

// The first test compares the matcher with results written by hand. The second compares it with
// oracle(), which is itself checked against handwritten results.
class TestSearchMatch : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void bytesAndUtf16Agree_data();
    void bytesAndUtf16Agree();
};

void TestSearchMatch::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<bool>("hit");

    QTest::newRow("last name, any case") << "smith" << only(SearchGroup::CompanyName) << true;
    // The match spans the end of the last name and the start of the first name, which are joined
    // in that order.
    QTest::newRow("fields joined without separators") << "SMITHJOHN" << only(SearchGroup::CompanyName) << true;
    QTest::newRow("company then last name") << "acmesmith" << only(SearchGroup::CompanyName) << true;
    QTest::newRow("job title") << "engineer" << only(SearchGroup::CompanyName) << true;
    QTest::newRow("name not searched in Telephone") << "smith" << only(SearchGroup::Telephone) << false;
    QTest::newRow("telephone with its punctuation") << "555-0101" << only(SearchGroup::Telephone) << true;
    // Telephone numbers are compared as typed; punctuation is not stripped from either side.
    QTest::newRow("digits without the hyphen do not match") << "5550101" << only(SearchGroup::Telephone) << false;
    QTest::newRow("mobile as stored") << "(415) 555" << only(SearchGroup::Mobile) << true;
    QTest::newRow("home city") << "lyon" << only(SearchGroup::Address) << true;
    QTest::newRow("business postal code") << "94107" << only(SearchGroup::Address) << true;
    QTest::newRow("second e-mail") << "EXAMPLE.ORG" << only(SearchGroup::Web) << true;
    QTest::newRow("spouse") << "mary" << only(SearchGroup::Misc) << true;
    QTest::newRow("note's typed text") << "jazz" << only(SearchGroup::Misc) << true;
    QTest::newRow("note's drawing part is not text") << "jazzhidden" << only(SearchGroup::Misc) << false;
    QTest::newRow("birthday month first") << "12/25" << only(SearchGroup::Misc) << true;
    QTest::newRow("birthday day first does not match") << "25.12" << only(SearchGroup::Misc) << false;
    QTest::newRow("missing anniversary reads 01/01/4501") << "01/01/4501" << only(SearchGroup::Misc) << true;
    QTest::newRow("4501 without the Misc group") << "4501" << only(SearchGroup::Web) << false;
    QTest::newRow("empty text, one group") << "" << only(SearchGroup::Web) << true;
    // Together with the row above, this shows that empty text matches through an included group
    // and not by itself.
    QTest::newRow("empty text, no group") << "" << Groups{} << false;
    QTest::newRow("no group") << "smith" << Groups{} << false;
    QTest::newRow("every group, nothing matches") << "zebra" << All << false;
    // The digits stand at the end of the mobile number, and Company/Name and Telephone both fail
    // first, so the search has to go on past groups without a match.
    QTest::newRow("every group, found late") << "0199" << All << true;
    QTest::newRow("a flag other than 1 leaves the group out") << "smith" << Groups{2, 0, 0, 0, 0, 0} << false;
}

void TestSearchMatch::matches()
{
    QFETCH(QString, text);
    QFETCH(Groups, groups);
    QFETCH(bool, hit);
    // The matcher is given text that is already folded; the caller does this, and unfolded
    // lower-case text would not meet the folded fields.
    SearchMatcher matcher(SearchCriteria{foldCase(text), groups});
    QCOMPARE(matcher.matches(sample()), hit);
}

void TestSearchMatch::bytesAndUtf16Agree_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hit"); // with every group included

    // Puts the contact and the text into the row's tag, so a failure names both. The same text may
    // therefore be used for several contacts without the tags clashing.
    const auto row = [](const char *contact, const QString &text, bool hit) {
        QTest::addRow("%s: \"%s\"", contact, qPrintable(text)) << QString::fromLatin1(contact) << text << hit;
    };
    row("ascii", "smith", true);
    row("ascii", "SMITHJOHN", true);     // two fields of one group
    row("ascii", "acmesmith", true);
    // The next few rows join the end of one group to the start of another. They must fail even
    // with all groups included, because each group is searched apart.
    row("ascii", "smith555", false);     // Company/Name into Telephone
    row("ascii", "0101(415)", false);    // Telephone into Mobile
    row("ascii", "lyonparis", false);    // the home address into the business address
    row("ascii", "example.orgmary", false); // Web into Misc
    row("ascii", "maryloves jazz", true); // spouse into the note
    row("ascii", "jazzhidden", false);   // the note's drawing part
    row("ascii", "12/25/1970", true);
    // This contact has no anniversary, so its placeholder follows the typed note directly, and the
    // birthday follows that. The row below searches for both dates run together.
    row("ascii", "jazz01/01/4501", true); // the note into the missing anniversary
    row("ascii", "01/01/450112/25/1970", true);
    row("ascii", "", true);
    row("ascii", "zebra", false);
    row("latin1", u"m\u00fcller"_qs, true);
    row("latin1", u"M\u00dcLLERJOS\u00c9"_qs, true);
    // Folding changes case and does not remove accents, so a plain "u" does not find the accented
    // one.
    row("latin1", "zurich", false);
    row("latin1", u"soci\u00e9t\u00e9 g\u00e9n\u00e9rale"_qs, true);
    row("latin1", u"jos\u00e9@"_qs, true);
    row("latin1", u"fran\u00e7oise01/01/4501"_qs, true);
    row("beyond latin1", u"\u0142ukasz"_qs, true);
    row("beyond latin1", "ukasz", true);     // a byte text in a join beyond Latin-1
    // U+0141 is a letter of its own and does not fold to L, although the rest of the name matches,
    // as the row above shows.
    row("beyond latin1", "lukasz", false);
    row("beyond latin1", u"caf\u00e9nowak"_qs, true);
    row("beyond latin1", u"krak\u00f3w"_qs, true);
    row("beyond latin1", "nowakcall", false); // Company/Name into Misc
    row("dotless i", "yildiz", true);        // U+0131 folds to I
    row("dotless i", u"Y\u0131ld\u0131z"_qs, true);
    row("dotless i", u"yildizay\u015fe"_qs, true);
    // The letter U+015F keeps its cedilla when folded, so "ayse" fails, while the dotless i in the
    // same contact does fold to plain I.
    row("dotless i", "ayse", false);
    row("dotless i", "555-0300", true);
    row("long s", "weiss", true);            // U+017F folds to S
    row("long s", u"wei\u017fs"_qs, true);
    row("long s", "gross agweiss", true);
    row("y diaeresis", u"ha\u00ff"_qs, true); // U+00FF folds beyond Latin-1
    row("y diaeresis", u"\u0178"_qs, true);
    row("y diaeresis", "ha", true);
    // U+00FF does not lose its dots to become Y. The row above still matches, because "ha" ends
    // before that letter.
    row("y diaeresis", "hay", false);
    row("y diaeresis", u"ha\u00ffzo\u00eb"_qs, true);
    row("micro", u"\u00b5tech"_qs, true);    // U+00B5 folds to U+039C
    row("micro", u"\u039ctech"_qs, true);
    row("micro", "tech", true);
    // The micro sign folds to the Greek capital, which looks like a Latin M but is a different
    // character.
    row("micro", "mtech", false);
    row("micro", u"\u00b5@tech"_qs, true);
    row("utf8 note", u"cr\u00e8me"_qs, true); // the note's typed text beyond ASCII
    row("utf8 note", u"annecaf\u00e9 cr\u00e8me"_qs, true);
    row("utf8 note", "cafe", false);
    row("utf8 note", "ink", false);
    // The name and the note belong to different groups, so they do not join, while spouse and note
    // in the rows above do.
    row("utf8 note", u"dupontcaf\u00e9"_qs, false);
    row("utf8 note", u"cr\u00e8me01/01/4501"_qs, true);
    row("dates", "02/03/2001", true);
    row("dates", "2001", true);
    // The anniversary comes first and the missing birthday after it, so the reversed order in the
    // next row fails.
    row("dates", "02/03/200101/01/4501", true);
    row("dates", "01/01/450102/03/2001", false);
    // There is no note, so the spouse's name runs straight into the anniversary. In the next row
    // "eve/" fails because a digit, not a slash, follows the name.
    row("dates", "eve02/03", true);
    row("dates", "eve/", false);
    row("dates", "03/", true);
}

void TestSearchMatch::bytesAndUtf16Agree()
{
    QFETCH(QString, contact);
    QFETCH(QString, text);
    QFETCH(bool, hit);

    const Described description = described(contact);
    const ContactRecord stored = description.record();
    RecordView::Encoding encoding = RecordView::Encoding::Stored;
    // The call is given the encoding variable to set, and the view is then built from the bytes
    // together with that value, so this line has to come before the view.
    const QByteArray compactBytes = RecordView::compactForm(stored.encoded(), encoding);
    const RecordView compact(compactBytes, encoding);
    // Without this check the compact half of the test could quietly run on a record still in
    // stored form and prove nothing new.
    QVERIFY(compact.isCompact());
    // Checking the oracle against the row's own answer keeps it honest: an error shared by the
    // oracle and the matcher would otherwise pass unnoticed.
    QCOMPARE(oracle(description, text, All), hit);

    // Eight sets in all: every group, no group, and each group alone. The single ones show which
    // group a match comes from, which the full set would hide.
    std::vector<Groups> groupSets{All, Groups{}};
    for (int group = 0; group < 6; ++group)
        groupSets.push_back(only(static_cast<SearchGroup>(group)));
    for (const Groups &groups : groupSets) {
        // The row's hit holds for the full set alone, so the answer for each other set is worked
        // out by the oracle.
        const bool expected = oracle(description, text, groups);
        // One matcher for both forms, as a build reuses it.
        SearchMatcher matcher(SearchCriteria{foldCase(text), groups});
        // Six digits in group order, so a failure under "000001" points to Misc alone.
        const QByteArray label = QByteArray::number(groups[0]) + QByteArray::number(groups[1])
            + QByteArray::number(groups[2]) + QByteArray::number(groups[3]) + QByteArray::number(groups[4])
            + QByteArray::number(groups[5]);
        // The stored form goes first and the compact one second through the same matcher, so
        // anything the first search leaves behind in it must not change the second answer.
        QVERIFY2(matcher.matches(stored) == expected, "stored form, groups " + label);
        QVERIFY2(matcher.matches(compact) == expected, "compact form, groups " + label);
    }
}

// No widgets are used, so the macro that starts a QCoreApplication is enough and the tests need no
// display.
QTEST_GUILESS_MAIN(TestSearchMatch)
#include "tst_searchmatch.moc"
