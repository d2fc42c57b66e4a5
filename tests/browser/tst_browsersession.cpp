// The browser's work without a window: a BrowserSession over a real store in a
// temporary data root sorts, filters, searches, follows contacts changed by
// another connection, selects rows and reports a damaged file.

#include "browser/BrowserSession.h"
#include "browser/BrowserState.h"
#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/Device.h"
#include "filters/SearchMatch.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "support/ModeText.h"
#include "support/TempDataRoot.h"

#include <QDeadlineTimer>
#include <QTest>

#include <optional>


namespace {

// Four contacts, in store order. Clark keeps a view preference of his own
// (Name, Bus, Cell, Home, Email1, Cat); the others keep none.
QList<ContactBuilder> sampleContacts()
{
    return {
        ContactBuilder().last("Clark").first("Cy").company("Zeta Corp").homeTel("555-0103").categories("Work")
            .viewPreference(QString::fromUtf16(u"\x0002\x0001\x0001\x0001\x0001\x0001\x0002")),
        ContactBuilder().last("Baker").first("Bo").homeTel("555-0102").text(PropId::Email2, "bo@example.org")
            .text(PropId::Spouse, "Mary").text(PropId::OtherStreet, "1 Elm St").categories("Homework")
            .note(QByteArray("Call after six\0", 15)),
        ContactBuilder().last("Adams").first("Al").company("Acme").businessTel("555-0201").categories("Golf")
            .text(PropId::Spouse, "Mary"),
        ContactBuilder().company("Beta Ltd").businessTel("555-0301").categories("Work, Golf"),
    };
}

// A session over a temporary root, opened as the view opens it: the store's
// order, then the saved filter.
struct SessionFixture
{
    TempDataRoot root;
    device::Device device{root.root()};
    AppSettings settings;
    BrowserState state;
    std::optional<BrowserSession> session;

    // `checkAfterOpen`: the file's integrity is checked after the open, as the program asks.
    explicit SessionFixture(const QList<ContactBuilder> &contacts, bool checkAfterOpen = false)
    {
        seedContacts(root, contacts);
        device.checkIntegrityAfterOpen(checkAfterOpen);
    }

    bool open()
    {
        session.emplace(settings, state, device);
        const QStringList told = session->open();
        if (!told.isEmpty()) {
            qWarning() << told;
            return false;
        }
        state.filterText = settings.categoryFilter;
        return true;
    }

    // The contact each row leads to, by its last name, or its company when it has none.
    QStringList rowContacts() const
    {
        QStringList names;
        const RowList &rows = session->rows();
        for (size_t row = 0; row < rows.size(); ++row) {
            const RecordView record = session->store().recordAt(rows.at(row).record);
            const QString last = record.text(PropId::LastName);
            names << (last.isEmpty() ? record.text(PropId::Company) : last);
        }
        return names;
    }

    QStringList rowTexts() const
    {
        const std::vector<QString> texts = session->rows().texts();
        return QStringList(texts.begin(), texts.end());
    }

    QStringList shownFields() const { return QStringList(state.currentField.begin(), state.currentField.end()); }

    // The row whose contact has this last name; -1 when none.
    int rowOf(const QString &last) const { return static_cast<int>(rowContacts().indexOf(last)); }
};

constexpr std::array<int, 6> only(SearchGroup group)
{
    std::array<int, 6> groups{};
    groups[static_cast<size_t>(group)] = 1;
    return groups;
}

// The integrity verdict once the check has given one (it runs in a thread of
// its own); nothing when none came within ten seconds.
std::optional<QStringList> awaitVerdict(BrowserSession &session)
{
    std::optional<QStringList> verdict;
    QDeadlineTimer deadline(10000);
    while (!(verdict = session.takeIntegrityVerdict()) && !deadline.hasExpired())
        QTest::qWait(10);
    return verdict;
}

} // namespace

class TestBrowserSession : public QObject
{
    Q_OBJECT

private slots:
    void sortsGiveRowsLeadingToTheirContacts_data();
    void sortsGiveRowsLeadingToTheirContacts();
    void categoryFilters_data();
    void categoryFilters();
    void multiWithoutChoiceBuildsNothing();
    void searchInsideAFilterThenReset();
    void outsideChangesRebuildAndReselect();
    void ownWritesRebuildAndKeepThePlace();
    void selectRowShowsTheContact_data();
    void selectRowShowsTheContact();
    void damagedFileIsToldOnceAndClosed();
    void soundFileGivesNoSentence();
};

void TestBrowserSession::sortsGiveRowsLeadingToTheirContacts_data()
{
    QTest::addColumn<SortMode>("mode");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QString>("compNameField");

    QTest::newRow("name: every named contact, by last name")
        << SortMode::Name
        << QStringList{"Adams, Al\t555-0201-B", "Baker, Bo\t555-0102-H", "Clark, Cy\t555-0103-H"}
        << QStringList{"Adams", "Baker", "Clark"} << "Name";
    QTest::newRow("company: contacts with a company, by company")
        << SortMode::Company
        << QStringList{"Acme\t555-0201-B", "Beta Ltd\t555-0301-B", "Zeta Corp\t555-0103-H"}
        << QStringList{"Adams", "Beta Ltd", "Clark"} << "Comp";
    QTest::newRow("default: every contact, in the store's order")
        << SortMode::Default
        << QStringList{"Clark, Cy\t555-0103-H", "Baker, Bo\t555-0102-H", "Adams, Al\t555-0201-B",
                       "Beta Ltd\t555-0301-B"}
        << QStringList{"Clark", "Baker", "Adams", "Beta Ltd"} << "Comp";
}

void TestBrowserSession::sortsGiveRowsLeadingToTheirContacts()
{
    QFETCH(SortMode, mode);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, contacts);
    QFETCH(QString, compNameField);

    SessionFixture fixture(sampleContacts());
    QVERIFY(fixture.open());
    // From another sort first, so the field and the order must follow.
    QVERIFY(fixture.session->sortBy(mode == SortMode::Name ? SortMode::Company : SortMode::Name));
    QVERIFY(fixture.session->sortBy(mode));
    QCOMPARE(fixture.rowTexts(), texts);
    QCOMPARE(fixture.rowContacts(), contacts);
    QCOMPARE(fixture.state.currentField[static_cast<size_t>(FieldGroup::CompName)], compNameField);
    QCOMPARE(fixture.state.filterText, QStringLiteral("ALL"));
    // The saved sort mode is the settings' to keep.
    QCOMPARE(fixture.settings.sortMode, SortMode::Default);
}

void TestBrowserSession::categoryFilters_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<FilterMode>("filterMode");

    // One name goes through the filter text, as the category box sets it; two
    // or more through the several-category choice.
    // A category text holding the name anywhere matches, case and all:
    // "work" is inside "Homework", "Work" is not.
    QTest::newRow("Work, inside a list of names too") << QStringList{"Work"} << QStringList{"Clark", "Beta Ltd"}
                                                      << "Work" << FilterMode::Single;
    QTest::newRow("work is inside Homework") << QStringList{"work"} << QStringList{"Baker"} << "work"
                                             << FilterMode::Single;
    QTest::newRow("Golf") << QStringList{"Golf"} << QStringList{"Adams", "Beta Ltd"} << "Golf" << FilterMode::Single;
    QTest::newRow("no contact of that category") << QStringList{"Fishing"} << QStringList{} << "Fishing"
                                                 << FilterMode::Single;
    QTest::newRow("case counts") << QStringList{"golf"} << QStringList{} << "golf" << FilterMode::Single;
    QTest::newRow("ALL") << QStringList{"ALL"} << QStringList{"Clark", "Baker", "Adams", "Beta Ltd"} << "ALL"
                         << FilterMode::None;
    QTest::newRow("several: any of them") << QStringList{"Golf", "Homework"}
                                          << QStringList{"Baker", "Adams", "Beta Ltd"} << "MULTI" << FilterMode::Multi;
}

void TestBrowserSession::categoryFilters()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, contacts);
    QFETCH(QString, filterText);
    QFETCH(FilterMode, filterMode);

    SessionFixture fixture(sampleContacts());
    QVERIFY(fixture.open());
    BrowserSession &session = *fixture.session;
    QVERIFY(session.sortBy(SortMode::Default));
    if (chosen.size() == 1) {
        fixture.state.filterText = chosen.first();
        QVERIFY(session.rebuildForFilterText());
    } else {
        QVERIFY(session.chooseCategories(chosen));
    }
    QCOMPARE(fixture.rowContacts(), contacts);
    QCOMPARE(fixture.state.filterText, filterText);
    QCOMPARE(fixture.state.listFilterMode, filterMode);

    // A sort keeps the filter in force.
    QVERIFY(session.sortBy(SortMode::Default));
    QCOMPARE(fixture.rowContacts(), contacts);
    QCOMPARE(fixture.state.filterText, filterText);

    // The several-category dialog offers every name met, the one filtered by
    // already chosen.
    const CategoryChoice choice = session.categoryChoice();
    QCOMPARE(choice.names, (QStringList{"Work", "Homework", "Golf"}));
    if (filterText != QLatin1String("ALL"))
        QCOMPARE(choice.selected, filterText == QLatin1String("MULTI") ? chosen : QStringList{filterText});
    else
        QCOMPARE(choice.selected, QStringList{});
}

void TestBrowserSession::multiWithoutChoiceBuildsNothing()
{
    SessionFixture fixture(sampleContacts());
    QVERIFY(fixture.open());
    BrowserSession &session = *fixture.session;
    fixture.state.filterText = QStringLiteral("Golf");
    QVERIFY(session.rebuildForFilterText());
    const QStringList before = fixture.rowTexts();

    // The box's "MULTI" with no names chosen: the user is to choose first.
    fixture.state.filterText = QStringLiteral("MULTI");
    QVERIFY(!session.rebuildForFilterText());
    QVERIFY(!session.filterBySingleCategory());
    QVERIFY(!session.sortBy(SortMode::Name));
    QCOMPARE(fixture.rowTexts(), before);
    // No names chosen changes nothing either.
    QVERIFY(!session.chooseCategories({}));
    QCOMPARE(fixture.rowTexts(), before);
}

void TestBrowserSession::searchInsideAFilterThenReset()
{
    SessionFixture fixture(sampleContacts());
    QVERIFY(fixture.open());
    BrowserSession &session = *fixture.session;
    QVERIFY(session.sortBy(SortMode::Default));
    fixture.state.filterText = QStringLiteral("Golf");
    QVERIFY(session.rebuildForFilterText());
    QCOMPARE(fixture.rowContacts(), (QStringList{"Adams", "Beta Ltd"}));

    // Baker's spouse is Mary too, but he is not in the Golf filter.
    QVERIFY(session.startSearch(QStringLiteral("mary"), only(SearchGroup::Misc)));
    QCOMPARE(fixture.rowContacts(), QStringList{"Adams"});
    QCOMPARE(fixture.state.searchActive, SearchMode::On);
    QCOMPARE(fixture.state.filterText, QStringLiteral("Golf"));

    // A new search replaces the old one.
    QVERIFY(session.startSearch(QStringLiteral("BETA"), only(SearchGroup::CompanyName)));
    QCOMPARE(fixture.rowContacts(), QStringList{"Beta Ltd"});
    // The search and the filter stay in force through a sort.
    QVERIFY(session.sortBy(SortMode::Company));
    QCOMPARE(fixture.rowContacts(), QStringList{"Beta Ltd"});

    QVERIFY(session.resetSearch());
    QCOMPARE(fixture.state.searchActive, SearchMode::Off);
    QCOMPARE(fixture.rowContacts(), (QStringList{"Adams", "Beta Ltd"}));
    QCOMPARE(fixture.rowTexts().first(), QStringLiteral("Acme\t555-0201-B"));
    QCOMPARE(fixture.state.filterText, QStringLiteral("Golf"));
}

void TestBrowserSession::outsideChangesRebuildAndReselect()
{
    SessionFixture fixture(sampleContacts());
    QVERIFY(fixture.open());
    BrowserSession &session = *fixture.session;
    QVERIFY(session.sortBy(SortMode::Name));
    QCOMPARE(fixture.rowOf("Baker"), 1);
    const auto placeAt = [&session](int row) { return session.placeOf(row, 0, ListPlace::Restore::TopThenRow); };

    QCOMPARE(session.takeChanges(placeAt(1), "ALL"), std::nullopt);

    // Another connection to the same file adds a contact that sorts first:
    // Baker stays selected, one row further down.
    device::Device other(fixture.root.root());
    ContactStore otherStore;
    QVERIFY(otherStore.open(other));
    const ObjectId aaron = ContactBuilder().last("Aaron").first("Ab").homeTel("555-0111").addTo(otherStore);
    QCOMPARE(session.takeChanges(placeAt(1), "ALL"), std::optional<int>(2));
    QCOMPARE(fixture.rowContacts(), (QStringList{"Aaron", "Adams", "Baker", "Clark"}));
    QCOMPARE(fixture.rowTexts().first(), QStringLiteral("Aaron, Ab\t555-0111-H"));
    // Once taken, the change is not taken again.
    QCOMPARE(session.takeChanges(placeAt(2), "ALL"), std::nullopt);

    // With no contact selected, the list is still rebuilt.
    QVERIFY(otherStore.remove(aaron));
    QCOMPARE(session.takeChanges(placeAt(-1), "ALL"), std::optional<int>(-1));
    QCOMPARE(fixture.rowContacts(), (QStringList{"Adams", "Baker", "Clark"}));

    // The selected contact deleted elsewhere: the same position, as after a delete.
    const ListPlace atBaker = placeAt(1);
    QVERIFY(otherStore.remove(*atBaker.contact));
    QCOMPARE(session.takeChanges(atBaker, "ALL"), std::optional<int>(1));
    QCOMPARE(fixture.rowContacts(), (QStringList{"Adams", "Clark"}));

    // The filter in force holds through the rebuild.
    fixture.state.filterText = QStringLiteral("Golf");
    QVERIFY(session.rebuildForFilterText());
    ContactBuilder().last("Abbot").categories("Golf").addTo(otherStore);
    ContactBuilder().last("Zorn").categories("Chess").addTo(otherStore);
    QCOMPARE(session.takeChanges(placeAt(-1), "Golf"), std::optional<int>(-1));
    QCOMPARE(fixture.rowContacts(), (QStringList{"Abbot", "Adams"}));
}

// A write of ours leaves the rows behind the store until they are rebuilt; the
// place comes back by position, unless the write took in another program's
// changes, which move positions: then by the contact.
void TestBrowserSession::ownWritesRebuildAndKeepThePlace()
{
    SessionFixture fixture(sampleContacts());
    QVERIFY(fixture.open());
    BrowserSession &session = *fixture.session;
    QVERIFY(session.sortBy(SortMode::Name));
    const int bakerRow = fixture.rowOf("Baker");
    QVERIFY(session.selectRow(bakerRow));
    const ListPlace place = session.placeOf(bakerRow, 0, ListPlace::Restore::RowOnly);

    QVERIFY(session.storeViewPreference(QStringLiteral("\x0002\x0001")));
    QVERIFY(!session.rowsAreCurrent());
    QCOMPARE(session.takeChanges(place, "ALL"), std::optional<int>(bakerRow));
    QVERIFY(session.rowsAreCurrent());

    // Another program adds a contact that sorts first; our next write reads it in.
    device::Device other(fixture.root.root());
    ContactStore otherStore;
    QVERIFY(otherStore.open(other));
    ContactBuilder().last("Aaron").addTo(otherStore);
    QVERIFY(session.selectRow(bakerRow));
    QVERIFY(session.storeViewPreference(QString()));
    QCOMPARE(session.takeChanges(place, "ALL"), std::optional<int>(bakerRow + 1));
    QCOMPARE(fixture.rowContacts().at(bakerRow + 1), QStringLiteral("Baker"));

    // A row names its contact by id: selected after a write that moved
    // positions, before any rebuild, it still shows that contact.
    ContactBuilder().last("Aardvark").addTo(otherStore);
    QVERIFY(session.storeViewPreference(QString()));
    QVERIFY(!session.rowsAreCurrent());
    QVERIFY(session.selectRow(bakerRow + 1));
    QCOMPARE(session.currentContact().text(PropId::LastName), QStringLiteral("Baker"));
}

void TestBrowserSession::selectRowShowsTheContact_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QChar>("phoneLetter");
    QTest::addColumn<int>("letterTab");
    QTest::addColumn<QString>("detailText");
    QTest::addColumn<QStringList>("fields");

    // Baker keeps no preference: CompName moves off the empty company to the
    // name, Address from Home (the row shows the home telephone) to his other
    // address, Web to the second e-mail; Misc keeps his categories.
    QTest::newRow("no preference: fields move off empty ones")
        << "Baker" << QChar(u'H') << 1 << "Call after six"
        << QStringList{"Name", "Bus", "Cell", "Other", "Email2", "Cat"};
    // Clark's own preference is shown as it is, empty fields and all.
    QTest::newRow("own preference: kept") << "Clark" << QChar(u'H') << 2 << ""
                                          << QStringList{"Name", "Bus", "Cell", "Home", "Email1", "Cat"};
}

void TestBrowserSession::selectRowShowsTheContact()
{
    QFETCH(QString, last);
    QFETCH(QChar, phoneLetter);
    QFETCH(int, letterTab);
    QFETCH(QString, detailText);
    QFETCH(QStringList, fields);

    SessionFixture fixture(sampleContacts());
    QVERIFY(fixture.open());
    BrowserSession &session = *fixture.session;
    QVERIFY(session.sortBy(SortMode::Name));
    const int row = fixture.rowOf(last);
    QVERIFY(row >= 0);

    const std::optional<ContactShown> shown = session.selectRow(row);
    QVERIFY(shown);
    QCOMPARE(shown->letterTab, letterTab);
    QCOMPARE(shown->detailText, detailText);
    QCOMPARE(session.phoneLetterOf(row), phoneLetter);
    const CurrentContact &contact = session.currentContact();
    QCOMPARE(contact.text(PropId::LastName), last);
    QCOMPARE(contact.recordIndex, session.rows().at(static_cast<size_t>(row)).record);
    QCOMPARE(session.store().positionOf(contact.oid), contact.recordIndex);
    QCOMPARE(fixture.shownFields(), fields);

    // Outside the list nothing changes.
    const int rowCount = static_cast<int>(session.rows().size());
    QVERIFY(!session.selectRow(-1));
    QVERIFY(!session.selectRow(rowCount));
    QCOMPARE(session.currentContact().text(PropId::LastName), last);
    QVERIFY(session.phoneLetterOf(rowCount).isNull());
}

void TestBrowserSession::damagedFileIsToldOnceAndClosed()
{
    SessionFixture fixture(sampleContacts(), true);
    QVERIFY(fixture.root.damageBeyondTheContacts());
    QVERIFY(fixture.open());
    BrowserSession &session = *fixture.session;
    // The contacts show before the check has a verdict.
    QVERIFY(session.sortBy(SortMode::Name));
    QCOMPARE(session.rows().size(), size_t(3));
    QVERIFY(session.selectRow(0));

    const std::optional<QStringList> verdict = awaitVerdict(session);
    QVERIFY(verdict);
    QCOMPARE(verdict->size(), 1);
    QVERIFY2(verdict->first().contains(QLatin1String("is damaged")), qPrintable(verdict->first()));
    QVERIFY(session.rows().empty());
    QVERIFY(!session.store().isOpen());
    QCOMPARE(session.currentContact().recordIndex, -1);
    QCOMPARE(fixture.state.recordCount, 0);
    QCOMPARE(session.takeIntegrityVerdict(), std::nullopt);
    // Nothing is listed from the closed file, and nothing comes in from outside.
    QVERIFY(session.sortBy(SortMode::Name));
    QVERIFY(session.rows().empty());
    QCOMPARE(session.takeChanges(ListPlace(), "ALL"), std::nullopt);
}

void TestBrowserSession::soundFileGivesNoSentence()
{
    SessionFixture fixture(sampleContacts(), true);
    QVERIFY(fixture.open());
    BrowserSession &session = *fixture.session;
    QVERIFY(session.sortBy(SortMode::Name));
    const std::optional<QStringList> verdict = awaitVerdict(session);
    QVERIFY(verdict);
    QCOMPARE(*verdict, QStringList{});
    QVERIFY(session.store().isOpen());
    QCOMPARE(session.rows().size(), size_t(3));
    QCOMPARE(session.takeIntegrityVerdict(), std::nullopt);
}

QTEST_GUILESS_MAIN(TestBrowserSession)
#include "tst_browsersession.moc"
