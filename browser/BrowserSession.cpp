/*
 * Turns the filter, sort and search choices held in the shared BrowserState into the rows of the
 * contact list. A command first writes its choice into that state, then runs the full build, the
 * single-category build or the several-category build; each has the list builder make the rows and
 * then notes the store revision they show. The filter text, the filter mode and the
 * several-category count together decide which build runs, so a change to one usually has to
 * settle the others. Row numbers hold only for the last build, so reselecting and writing go by
 * object id.
 */
#include "browser/BrowserSession.h"

#include "browser/BrowserState.h"
#include "browser/GroupFields.h"
#include "browser/Selection.h"
#include "browser/SortOrder.h"
#include "data/ContactChange.h"
#include "data/TextOrder.h"
#include "device/Device.h"
#include "filters/SearchMatch.h"
#include "res/texts.h"
#include "settings/AppSettings.h"

#include <algorithm>

// The builder is handed the store and the personal-information access, so both must stay declared
// before it in the class: members are constructed in that order.
BrowserSession::BrowserSession(AppSettings &settings, BrowserState &state, device::Device &device)
    : m_settings(settings), m_state(state), m_device(device), m_builder(m_store, m_pim, settings, state)
{
    // Each search gets a matcher of its own, so that two may run at once.
    m_builder.setSearch([this]() -> ListBuilder::Search {
        // The state is read when the builder asks for a search, not at construction, so a new
        // search text needs no second setSearch. The returned closure shares ownership of the
        // matcher and keeps it alive after this factory has returned.
        auto matcher = std::make_shared<SearchMatcher>(SearchCriteria{m_state.searchText, m_state.searchGroups});
        return [matcher](const RecordView &record) { return matcher->matches(record); };
    });
}

BrowserSession::~BrowserSession() = default;

QStringList BrowserSession::open()
{
    QStringList tell;
    const Status logon = m_pim.logon(m_device);
    if (!logon) {
        // One box: the heading, then in plain words what kept the contacts
        // from opening.
        tell << (logon.message().isEmpty() ? Texts::LogonError
                                           : Texts::LogonError + QStringLiteral("\n\n") + logon.message());
    } else if (!m_pim.getDefaultFolder(static_cast<int>(PimFolderId::Contacts))) {
        // Reached only after a successful logon, so a failed logon gets one box and not two. A
        // missing folder does not keep the store from being opened below, which asks only for the
        // logon.
        tell << Texts::DefaultFolderError;
    }
    if (m_pim.isLoggedOn() && m_store.open(m_device) && m_store.isReadOnly())
        tell << m_store.readOnlyNotice();
    // The store's own order until the saved sort command runs.
    m_builder.clearRows();
    // Marks the emptied rows as matching the revision the open left behind, so takeChanges does
    // not take the open itself for a change.
    noteBuilt();
    makeListOrder(m_store, m_state, false);
    return tell;
}

bool BrowserSession::sortBy(SortMode mode)
{
    const bool byName = mode == SortMode::Name;
    m_state.currentSortMode = mode;
    m_state.currentField[static_cast<size_t>(FieldGroup::CompName)] =
        byName ? QStringLiteral("Name") : QStringLiteral("Comp");
    m_builder.orderByCurrentMode();
    return rebuildForFilterText();
}

bool BrowserSession::rebuildForFilterText()
{
    // An active several-category count wins over the filter text, which is why choosing one
    // category or forgetting the filter must also set the count to 0.
    if (m_state.activeMultiCategoryCount != 0) {
        filterByCategories();
        return true;
    }
    if (m_state.filterText == QLatin1String("ALL")
        || (m_state.filterText.isEmpty() && m_settings.categoryFilter == QLatin1String("ALL"))) {
        // buildList leaves the mode alone, so it is set here; otherwise a later
        // rebuildForFilterMode would bring back the previous filter.
        m_state.listFilterMode = FilterMode::None;
        buildList();
        return true;
    }
    return filterBySingleCategory();
}

bool BrowserSession::rebuildForFilterMode()
{
    switch (m_state.listFilterMode) {
    case FilterMode::Multi:
        filterByCategories();
        return true;
    case FilterMode::Single:
        return filterBySingleCategory();
    default:
        buildList();
        return true;
    }
}

void BrowserSession::buildList()
{
    m_builder.buildList();
    noteBuilt();
    // When takeChanges falls back to this build the mode may still be Single. With the text now
    // "ALL", the next single-category build matches every contact instead of refusing again.
    m_state.filterText = QStringLiteral("ALL");
}

bool BrowserSession::filterBySingleCategory()
{
    // "MULTI" is a marker, not a category to look for. Returning before anything is assigned
    // leaves the rows, mode and count of the last build intact.
    if (m_state.filterText == QLatin1String("MULTI"))
        return false;
    m_state.listFilterMode = FilterMode::Single;
    m_state.activeMultiCategoryCount = 0;
    const QString name = m_state.filterText;
    const bool all = name == QLatin1String("ALL");
    // A contact matches when its categories text holds the name anywhere,
    // case and all: "work" matches "Homework" too.
    m_builder.buildFiltered([&name, all](const QString &categories) { return all || categories.contains(name); });
    noteBuilt();
    return true;
}

void BrowserSession::filterByCategories()
{
    m_state.listFilterMode = FilterMode::Multi;
    // The count and the list are stored separately and may disagree: a count of 3 with 2 names
    // gives 2, a negative count gives 0.
    const int count =
        std::clamp(m_state.activeMultiCategoryCount, 0, static_cast<int>(m_state.activeMultiCategories.size()));
    const QStringList names = m_state.activeMultiCategories.mid(0, count);
    m_builder.buildFiltered([&names](const QString &categories) {
        // The same substring test as for a single category, met by any one name. With no names
        // any_of is false for each contact, so the list comes out empty.
        return std::any_of(names.begin(), names.end(),
                           [&categories](const QString &name) { return categories.contains(name); });
    });
    noteBuilt();
    m_state.filterText = count < 2 ? names.value(0) : QStringLiteral("MULTI");
}

CategoryChoice BrowserSession::categoryChoice()
{
    // This changes the state even if the dialog is then cancelled: "Work" becomes the list
    // {"Work"} with count 1. The next rebuildForFilterText then takes the several-category path,
    // which finds the same contacts for one name.
    if (m_state.filterText != QLatin1String("ALL") && m_state.filterText != QLatin1String("MULTI")) {
        m_state.activeMultiCategories = QStringList{m_state.filterText};
        m_state.activeMultiCategoryCount = 1;
    }
    CategoryChoice choice;
    // Every non-empty name collected, however many.
    for (const QString &name : std::as_const(m_state.categoryList)) {
        if (!name.isEmpty())
            choice.names.append(name);
    }
    const int selected =
        std::clamp(m_state.activeMultiCategoryCount, 0, static_cast<int>(m_state.activeMultiCategories.size()));
    choice.selected = m_state.activeMultiCategories.mid(0, selected);
    return choice;
}

bool BrowserSession::chooseCategories(const QStringList &names)
{
    if (names.size() >= 2) {
        m_state.activeMultiCategories = names;
        m_state.activeMultiCategoryCount = static_cast<int>(names.size());
        filterByCategories();
        return true;
    }
    if (names.size() == 1) {
        m_state.activeMultiCategoryCount = 0;
        m_state.filterText = names.first();
        return filterBySingleCategory();
    }
    return false;
}

bool BrowserSession::startSearch(const QString &text, const std::array<int, 6> &groups)
{
    // All three search fields are set before the rebuild, because the matcher is made from the
    // state during it. Rebuilding by mode keeps the category filter, so the search narrows the
    // filtered list.
    m_state.searchGroups = groups;
    m_state.searchText = foldCase(text);
    m_state.searchActive = SearchMode::On;
    return rebuildForFilterMode();
}

bool BrowserSession::resetSearch()
{
    m_state.searchActive = SearchMode::Off;
    return rebuildForFilterMode();
}

bool BrowserSession::rebuildInForce()
{
    return sortBy(m_state.currentSortMode);
}

void BrowserSession::forgetFilter()
{
    // The mode stays as it was, so the rebuild that follows must be one that reads the text, such
    // as sortBy. After a Multi build, rebuildForFilterMode would take 0 names and list nothing.
    m_state.filterText = QStringLiteral("ALL");
    m_state.activeMultiCategoryCount = 0;
}

void BrowserSession::applySettings(const AppSettings &chosen)
{
    // m_settings is a reference, so this overwrites the application's own settings object.
    m_settings = chosen;
    m_state.currentViewMode = m_settings.viewMode;
    m_state.activeMultiCategoryCount = m_settings.multiCategoryCount;
    if (m_state.activeMultiCategoryCount == 0)
        m_state.filterText = m_settings.categoryFilter;
    else
        m_state.activeMultiCategories = m_settings.multiCategories.mid(0, m_settings.multiCategoryCount);
}

ContactScope BrowserSession::scope()
{
    return ContactScope{m_store, m_pim, m_device.root(), m_current};
}

ListPlace BrowserSession::placeOf(int row, int top, ListPlace::Restore restore) const
{
    ListPlace place;
    place.restore = restore;
    place.row = row;
    place.top = top;
    if (row >= 0 && static_cast<size_t>(row) < rows().size())
        place.contact = rows().at(static_cast<size_t>(row)).oid;
    // The count as of the build, not the store's present one, so that rowFor can set the two
    // against each other.
    place.outsideReads = m_builtOutsideReads;
    return place;
}

int BrowserSession::rowFor(const ListPlace &place) const
{
    return restoredRow(place, rows(), m_store.outsideReads());
}

std::optional<int> BrowserSession::takeChanges(const ListPlace &place, const QString &categoryBoxText)
{
    // The refresh must come before the comparison, since reading in another program's changes is
    // what moves the revision.
    if (!m_store.isOpen() || !m_store.refresh() || rowsAreCurrent())
        return std::nullopt;
    m_builder.orderByCurrentMode();
    // Rather than ask for categories unasked, the list then shows every contact.
    if (m_state.listFilterMode == FilterMode::Single && categoryBoxText == QLatin1String("MULTI"))
        m_state.listFilterMode = FilterMode::None;
    // False only for the mode Single with the text "MULTI"; nothing was built then, so the full
    // build steps in.
    if (!rebuildForFilterMode())
        buildList();
    return rowFor(place);
}

void BrowserSession::noteBuilt()
{
    // Must follow each build or clearing of the rows. Rows noted at revision 7 count as stale once
    // the store reports 8, until the next build.
    m_builtRevision = m_store.revision();
    m_builtOutsideReads = m_store.outsideReads();
}

std::optional<QStringList> BrowserSession::takeIntegrityVerdict()
{
    if (m_integrityTold || !m_store.isOpen())
        return std::nullopt;
    const std::optional<Status> verdict = m_store.integrity();
    if (!verdict)
        return std::nullopt;
    // Set for either verdict, so a sound file is reported once, as an empty list, and later calls
    // return nothing.
    m_integrityTold = true;
    if (*verdict)
        return QStringList();
    // The store is closed before noteBuilt, so the revision noted for the emptied rows is the
    // closed store's.
    m_store.close();
    m_builder.clearRows();
    noteBuilt();
    m_current = CurrentContact();
    makeListOrder(m_store, m_state, false);
    return QStringList{verdict->message()};
}

QChar BrowserSession::phoneLetterOf(int row) const
{
    return row < 0 || static_cast<size_t>(row) >= rows().size() ? QChar()
                                                                 : phoneTypeLetter(rows().at(static_cast<size_t>(row)).text);
}

std::optional<ContactShown> BrowserSession::selectRow(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= rows().size())
        return std::nullopt;
    const ListRow listRow = rows().at(static_cast<size_t>(row));
    // 1-5, 7. The row's contact, its note, its item, its dates. A contact that
    // cannot be read shows as an empty one.
    // By the row's object id: its store position may have moved since the
    // build (a write read another program's changes in).
    static_cast<void>(loadCurrentContact(m_store, m_pim, m_store.positionOf(listRow.oid), m_current));
    // 6. The stored view preference.
    applyPreferenceIndexes(m_current.viewPreference, m_state);
    // 8-9. The shown fields.
    chooseShownFields(m_current, listRow.text, m_settings, m_state);
    // 13. Without a stored preference, groups move off empty fields.
    if (m_current.viewPreference.isEmpty()) {
        // Runs only after the shown fields are chosen, as it adjusts that choice. A stored
        // preference is left as it is, even where it names an empty field.
        const QChar letter = phoneTypeLetter(listRow.text);
        for (const FieldGroup group : AllFieldGroups)
            skipEmptyFields(group, m_current, letter, m_settings, m_state.currentField);
    }
    // 10-12. The letter tab follows the row; the page tab and the note text
    // are the view's to show.
    m_state.currentPageTab = m_settings.pageTab;
    return ContactShown{letterTabForRow(listRow.text), m_current.body};
}

Status BrowserSession::storeViewPreference(const QString &preference)
{
    // A negative record index means no contact is current. The write below goes by object id,
    // because the store position may have moved since the contact was loaded.
    if (m_current.recordIndex < 0)
        return Status::notFound(QStringLiteral("No contact is selected."));
    ContactChange change;
    change.viewPreference = preference;
    return m_store.rewriteById(m_current.oid, change);
}

const DataRoot &BrowserSession::dataRoot() const { return m_device.root(); }
