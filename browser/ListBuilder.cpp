#include "browser/ListBuilder.h"

#include "browser/BrowserState.h"
#include "browser/SortOrder.h"
#include "data/ContactStore.h"
#include "data/Parallel.h"
#include "data/PimAccess.h"
#include "data/RecordView.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <thread>

namespace {

// Past this many contacts changed since the last read, a list reads every
// contact again: one look at each costs less than so many placed one by one.
constexpr std::size_t FewChanges = 16;

} // namespace

std::uint32_t CategoryTexts::idOf(const QString &text)
{
    auto it = m_ids.constFind(text);
    if (it == m_ids.constEnd()) {
        it = m_ids.insert(text, static_cast<std::uint32_t>(m_texts.size()));
        m_texts.push_back(text);
    }
    return *it;
}

void CategoryTexts::sync(const ContactStore &store, const PimAccess &pim)
{
    const int count = store.recordCount();
    if (m_numbering != 0 && m_revision == store.revision() && static_cast<int>(m_idOf.size()) == count)
        return;
    const std::optional<std::vector<StoreChange>> changes =
        m_numbering != 0 ? store.changesSince(m_revision) : std::nullopt;
    const PositionMap map(static_cast<int>(m_idOf.size()), changes.value_or(std::vector<StoreChange>()));
    if (!changes || !map.isValid() || map.countAfter() != count || map.touched().size() > FewChanges) {
        readWhole(store, pim);
        return;
    }
    if (!map.keepsPositions()) {
        std::vector<std::uint32_t> moved(static_cast<size_t>(count), 0);
        for (int before = 0; before < map.countBefore(); ++before) {
            const int now = map.positionAfter(before);
            if (now >= 0)
                moved[static_cast<size_t>(now)] = m_idOf[static_cast<size_t>(before)];
        }
        m_idOf = std::move(moved);
    }
    for (const int position : map.touched()) {
        m_read.resize(0);
        if (!pim.appendContactCategories(position + 1, m_read))
            m_read.resize(0);
        m_idOf[static_cast<size_t>(position)] = idOf(m_read);
    }
    m_revision = store.revision();
}

void CategoryTexts::readWhole(const ContactStore &store, const PimAccess &pim)
{
    const int count = store.recordCount();
    m_idOf.assign(static_cast<size_t>(count), 0);
    m_texts.clear();
    m_ids.clear();
    for (int position = 0; position < count; ++position) {
        m_read.resize(0);
        if (!pim.appendContactCategories(position + 1, m_read))
            m_read.resize(0);
        m_idOf[static_cast<size_t>(position)] = idOf(m_read);
    }
    m_revision = store.revision();
    ++m_numbering;
}

ListBuilder::ListBuilder(ContactStore &store, PimAccess &pim, const AppSettings &settings, BrowserState &state)
    : m_store(store), m_pim(pim), m_settings(settings), m_state(state)
{
}

void ListBuilder::setTextWidth(TextWidth width)
{
    m_width = std::move(width);
    ++m_helpers;
}

void ListBuilder::setSearch(SearchMaker maker)
{
    m_makeSearch = std::move(maker);
    ++m_helpers;
}

void ListBuilder::syncOrderWithStore()
{
    if (m_state.orderRevision == m_store.revision() && m_state.recordCount == m_store.recordCount()
        && static_cast<int>(m_state.sortOrder.size()) == m_state.recordCount)
        return;
    orderByCurrentMode();
}

void ListBuilder::orderByCurrentMode()
{
    const SortMode mode = m_state.currentSortMode;
    const SortMode made = mode == SortMode::Name || mode == SortMode::Company ? mode : SortMode::Default;
    if (m_state.orderFollowsStore && m_state.orderSortMode == made) {
        if (m_state.orderRevision == m_store.revision() && m_state.recordCount == m_store.recordCount()
            && static_cast<int>(m_state.sortOrder.size()) == m_state.recordCount)
            return;
        const std::optional<std::vector<StoreChange>> changes = m_store.changesSince(m_state.orderRevision);
        if (changes && moveListOrder(m_store, m_state, *changes))
            return;
    }
    makeListOrder(m_store, m_state);
}

const RowList &ListBuilder::buildList()
{
    m_state.categoryList.clear();
    m_state.editorCategoryList.clear();
    m_categories.clear();
    return build({}, true);
}

const RowList &ListBuilder::buildFiltered(const Filter &accept) { return build(accept, false); }

void ListBuilder::clearRows()
{
    m_rows.clear();
    m_rowsFollowStore = false;
}

const RowList &ListBuilder::build(const Filter &accept, bool anew)
{
    syncOrderWithStore();
    m_categoryTexts.sync(m_store, m_pim);
    Basis basis;
    basis.mode = m_state.currentSortMode;
    basis.listPhoneField = m_settings.listPhoneField;
    basis.fontWeight = m_settings.fontWeight;
    basis.helpers = m_helpers;
    basis.categoryNumbering = m_categoryTexts.numbering();
    basis.searching = m_state.searchActive == SearchMode::On;
    if (basis.searching) {
        basis.searchText = m_state.searchText;
        basis.searchGroups = m_state.searchGroups;
    }
    // The filter's answer for each distinct text, asked once per build.
    if (accept) {
        const size_t distinct = m_categoryTexts.distinctCount();
        basis.accepted.resize(distinct);
        for (size_t id = 0; id < distinct; ++id)
            basis.accepted[id] = accept(m_categoryTexts.text(static_cast<std::uint32_t>(id))) ? 1 : 0;
    }
    m_met.clear();
    m_lastBuildMade = 0;
    if (moveRows(basis))
        collectCategories(anew);
    else
        visitAll(basis.accepted, basis.searching);
    if (anew) {
        m_collected.numbering = m_categoryTexts.numbering();
        m_collected.met = m_met;
        m_collected.names = m_state.categoryList;
        m_collected.editorNames = m_state.editorCategoryList;
        m_collected.collector = m_categories;
    }
    m_basis = std::move(basis);
    m_rowsFollowStore = true;
    m_rowsRevision = m_store.revision();
    m_rowsCount = m_store.recordCount();
    m_state.rowCount = static_cast<int>(m_rows.size());
    m_state.lastRow = m_state.rowCount - 1;
    return m_rows;
}

bool ListBuilder::moveRows(const Basis &basis)
{
    const Basis &last = m_basis;
    // A filter's answers for the texts numbered at the last build must be the
    // same; texts numbered since belong to changed contacts only.
    const bool sameFilter = basis.accepted.empty() == last.accepted.empty()
                            && basis.accepted.size() >= last.accepted.size()
                            && std::equal(last.accepted.begin(), last.accepted.end(), basis.accepted.begin());
    if (!m_rowsFollowStore || !sameFilter || basis.mode != last.mode || basis.listPhoneField != last.listPhoneField
        || basis.fontWeight != last.fontWeight || basis.helpers != last.helpers
        || basis.categoryNumbering != last.categoryNumbering || basis.searching != last.searching
        || basis.searchText != last.searchText || basis.searchGroups != last.searchGroups)
        return false;
    const std::optional<std::vector<StoreChange>> changes = m_store.changesSince(m_rowsRevision);
    if (!changes)
        return false;
    const PositionMap map(m_rowsCount, *changes);
    const int count = m_store.recordCount();
    if (!map.isValid() || map.countAfter() != count || map.touched().size() > FewChanges
        || static_cast<int>(m_state.sortOrder.size()) != count)
        return false;
    const std::vector<int> &touched = map.touched();
    const auto accepted = [&basis, this](int position) {
        return basis.accepted.empty() || basis.accepted[m_categoryTexts.idAt(position)];
    };

    // The search's answers, for the contacts kept and the changed ones.
    if (basis.searching && m_makeSearch) {
        if (!map.keepsPositions()) {
            std::vector<char> hits(static_cast<size_t>(count), 0);
            for (int before = 0; before < map.countBefore(); ++before) {
                const int now = map.positionAfter(before);
                if (now >= 0)
                    hits[static_cast<size_t>(now)] = m_searchHits[static_cast<size_t>(before)];
            }
            m_searchHits = std::move(hits);
        }
        const Search search = m_makeSearch();
        for (const int position : touched)
            m_searchHits[static_cast<size_t>(position)] = accepted(position) && search(m_store.recordAt(position));
    }

    // The rows of the contacts that did not change, at their positions now and
    // in the order now.
    m_rows.follow(map);
    std::vector<int> indexOf(static_cast<size_t>(count), -1);
    for (size_t k = 0; k < m_state.sortOrder.size(); ++k) {
        const int position = m_state.sortOrder[k];
        if (position >= 0 && position < count)
            indexOf[static_cast<size_t>(position)] = static_cast<int>(k);
    }
    m_rows.orderBy(indexOf);

    // The changed contacts' rows, each where the order puts it.
    for (const int position : touched) {
        const int index = indexOf[static_cast<size_t>(position)];
        if (index < 0 || !accepted(position))
            continue;
        if (basis.searching && m_makeSearch && !m_searchHits[static_cast<size_t>(position)])
            continue;
        ++m_lastBuildMade;
        if (makeRow(m_store.listRecordAt(position)))
            m_rows.insert(m_rows.rowAfter(index, indexOf), m_name, m_phone, position, m_store.oidAt(position));
    }
    m_state.buildPosition = static_cast<int>(m_state.sortOrder.size());
    return true;
}

void ListBuilder::collectCategories(bool anew)
{
    // Each distinct text in the order its first contact is listed in, as the
    // whole build meets them.
    std::vector<char> collected(m_categoryTexts.distinctCount(), 0);
    const int stored = m_store.recordCount();
    for (const int position : m_state.sortOrder) {
        if (position < 0 || position >= stored)
            continue;
        const std::uint32_t id = m_categoryTexts.idAt(position);
        if (!collected[id]) {
            collected[id] = 1;
            m_met.push_back(id);
        }
    }
    // The same texts met in the same order as by the last build that started
    // anew: the same names, without reading the texts.
    if (anew && m_collected.numbering == m_categoryTexts.numbering() && m_collected.met == m_met) {
        m_state.categoryList = m_collected.names;
        m_state.editorCategoryList = m_collected.editorNames;
        m_categories = m_collected.collector;
        return;
    }
    const std::vector<std::uint32_t> met = std::move(m_met);
    m_met.clear();
    for (const std::uint32_t id : met)
        collectText(id);
}

void ListBuilder::collectText(std::uint32_t id)
{
    m_met.push_back(id);
    m_categories.collect(m_categoryTexts.text(id), m_state.categoryList, m_state.editorCategoryList);
}

void ListBuilder::visitAll(const std::vector<signed char> &accepted, bool searching)
{
    const size_t distinct = m_categoryTexts.distinctCount();
    // Per distinct categories text: collected in this build yet.
    std::vector<char> collected(distinct, 0);
    if (searching && m_makeSearch)
        searchAll(accepted);
    const int stored = m_store.recordCount();

    m_rows.clear();
    const int count = static_cast<int>(m_state.sortOrder.size());
    m_rows.reserve(static_cast<size_t>(count));
    // Records far apart in memory (a sorted list) are fetched a few rows ahead;
    // while a search is in force only the few it lets through are read.
    constexpr int Ahead = 8;
    constexpr int PlaceAhead = 2 * Ahead;
    for (m_state.buildPosition = 0; m_state.buildPosition < count; ++m_state.buildPosition) {
        if (!searching && m_state.buildPosition + PlaceAhead < count)
            m_store.prefetchPlace(m_state.sortOrder[static_cast<size_t>(m_state.buildPosition + PlaceAhead)]);
        if (!searching && m_state.buildPosition + Ahead < count)
            m_store.prefetch(m_state.sortOrder[static_cast<size_t>(m_state.buildPosition + Ahead)]);
        const int position = m_state.sortOrder[static_cast<size_t>(m_state.buildPosition)];
        if (position < 0 || position >= stored)
            continue;
        const std::uint32_t id = m_categoryTexts.idAt(position);
        if (!collected[id]) {
            collected[id] = 1;
            collectText(id);
        }
        if (!accepted.empty() && !accepted[id])
            continue;
        // The search goes first: a contact it refuses costs nothing more. (The
        // telephone letter a refused contact would leave behind never shows:
        // a later row reuses it only when it has no telephone to show.)
        if (searching) {
            m_state.searchHit = !m_makeSearch || m_searchHits[static_cast<size_t>(position)];
            if (!m_state.searchHit)
                continue;
        }
        ++m_lastBuildMade;
        if (makeRow(m_store.listRecordAt(position)))
            m_rows.append(m_name, m_phone, position, m_store.oidAt(position));
    }
}

void ListBuilder::searchAll(const std::vector<signed char> &accepted)
{
    // The search reads every field of a contact: it runs before the rows are
    // made, over the contacts in the order they lie in memory; the rows then
    // take its answers in list order.
    const int stored = m_store.recordCount();
    m_searchHits.assign(static_cast<size_t>(stored), 0);
    const auto searchPart = [this, &accepted](int from, int to, const Search &search) {
        for (int position = from; position < to; ++position) {
            if (accepted.empty() || accepted[m_categoryTexts.idAt(position)])
                m_searchHits[static_cast<size_t>(position)] = search(m_store.recordAt(position)) ? 1 : 0;
        }
    };
    // Below a few thousand contacts a second thread costs more than it saves.
    constexpr int ThreadFrom = 4096;
    if (stored < ThreadFrom || std::thread::hardware_concurrency() < 2) {
        searchPart(0, stored, m_makeSearch());
        return;
    }
    const int middle = stored / 2;
    const Search first = m_makeSearch();
    const Search second = m_makeSearch();
    runBoth([&] { searchPart(0, middle, first); }, [&] { searchPart(middle, stored, second); });
}

bool ListBuilder::makeRow(const RecordView &record)
{
    m_fields.read(record);
    const SortMode mode = m_state.currentSortMode;
    const PhoneColumn phone = chooseTelephone(m_fields, m_settings.listPhoneField, mode);
    if (!phone.letter.isNull())
        m_state.phoneTypeLetter = phone.letter;

    nameColumn(m_fields, mode, m_name);
    if (!isListed(m_fields, m_name, mode))
        return false;

    m_phone.resize(0);
    appendTelephone(phone.text(), m_state.phoneTypeLetter, m_phone);
    if (m_width)
        m_name = fitName(m_name, mode, nameWidthLimit(m_settings.fontWeight), m_width);
    if (mode == SortMode::Company)
        m_phone.truncate(14);
    finishName(m_name);
    return true;
}
