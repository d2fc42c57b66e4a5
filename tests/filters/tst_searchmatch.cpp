// The search predicate over contact records: which group finds what, joined
// fields, the note's typed text, dates month first, and the empty cases.

#include "data/TextOrder.h"
#include "data/FieldCatalogue.h"
#include "filters/SearchMatch.h"
#include "support/ContactBuilder.h"

#include <QTest>

using Groups = std::array<int, 6>;

namespace {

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
    Groups groups{};
    groups[static_cast<size_t>(group)] = 1;
    return groups;
}

constexpr Groups All{1, 1, 1, 1, 1, 1};

} // namespace

class TestSearchMatch : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
};

void TestSearchMatch::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<bool>("hit");

    QTest::newRow("last name, any case") << "smith" << only(SearchGroup::CompanyName) << true;
    QTest::newRow("fields joined without separators") << "SMITHJOHN" << only(SearchGroup::CompanyName) << true;
    QTest::newRow("company then last name") << "acmesmith" << only(SearchGroup::CompanyName) << true;
    QTest::newRow("job title") << "engineer" << only(SearchGroup::CompanyName) << true;
    QTest::newRow("name not searched in Telephone") << "smith" << only(SearchGroup::Telephone) << false;
    QTest::newRow("telephone with its punctuation") << "555-0101" << only(SearchGroup::Telephone) << true;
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
    QTest::newRow("empty text, no group") << "" << Groups{} << false;
    QTest::newRow("no group") << "smith" << Groups{} << false;
    QTest::newRow("every group, nothing matches") << "zebra" << All << false;
    QTest::newRow("every group, found late") << "0199" << All << true;
    QTest::newRow("a flag other than 1 leaves the group out") << "smith" << Groups{2, 0, 0, 0, 0, 0} << false;
}

void TestSearchMatch::matches()
{
    QFETCH(QString, text);
    QFETCH(Groups, groups);
    QFETCH(bool, hit);
    SearchMatcher matcher(SearchCriteria{foldCase(text), groups});
    QCOMPARE(matcher.matches(sample()), hit);
}

QTEST_GUILESS_MAIN(TestSearchMatch)
#include "tst_searchmatch.moc"
