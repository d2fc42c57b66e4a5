#include "browser/ListBuilder.h"

#include "browser/BrowserState.h"
#include "browser/SortOrder.h"
#include "data/ContactStore.h"
#include "data/Parallel.h"
#include "data/PimAccess.h"
#include "data/RecordView.h"
#include "settings/AppSettings.h"

#include <QHash>

#include <thread>

void CategoryTexts::sync(const ContactStore &store, const PimAccess &pim)
{
    const int count = store.recordCount();
    if (m_read && m_revision == store.revision() && static_cast<int>(m_idOf.size()) == count)
        return;
    m_idOf.assign(static_cast<size_t>(count), 0);
    m_texts.clear();
    QHash<QString, std::uint32_t> ids;
    QString text;
    for (int position = 0; position < count; ++position) {
        text.resize(0);
        if (!pim.appendContactCategories(position + 1, text))
            text.resize(0);
        auto it = ids.constFind(text);
        if (it == ids.constEnd()) {
            it = ids.insert(text, static_cast<std::uint32_t>(m_texts.size()));
            m_texts.push_back(text);
        }
        m_idOf[static_cast<size_t>(position)] = *it;
    }
    m_revision = store.revision();
    m_read = true;
}

ListBuilder::ListBuilder(ContactStore &store, PimAccess &pim, const AppSettings &settings, BrowserState &state)
    : m_store(store), m_pim(pim), m_settings(settings), m_state(state)
{
}

void ListBuilder::syncOrderWithStore()
{
    if (m_state.orderRevision == m_store.revision() && m_state.recordCount == m_store.recordCount()
        && static_cast<int>(m_state.sortOrder.size()) == m_state.recordCount)
        return;
    makeListOrder(m_store, m_state);
}

RowList ListBuilder::buildList()
{
    m_state.categoryList.clear();
    m_state.editorCategoryList.clear();
    m_categories.clear();
    return visitAll({});
}

RowList ListBuilder::buildFiltered(const Filter &accept) { return visitAll(accept); }

RowList ListBuilder::visitAll(const Filter &accept)
{
    syncOrderWithStore();
    m_categoryTexts.sync(m_store, m_pim);
    const size_t distinct = m_categoryTexts.distinctCount();
    // Per distinct categories text: collected in this build yet.
    std::vector<char> collected(distinct, 0);
    // The filter's answer for each distinct text, asked once per build.
    std::vector<signed char> accepted;
    if (accept) {
        accepted.resize(distinct);
        for (size_t id = 0; id < distinct; ++id)
            accepted[id] = accept(m_categoryTexts.text(static_cast<std::uint32_t>(id))) ? 1 : 0;
    }
    const bool searching = m_state.searchActive == SearchMode::On;
    if (searching && m_makeSearch)
        searchAll(accepted);
    const int stored = m_store.recordCount();

    RowList rows;
    const int count = static_cast<int>(m_state.sortOrder.size());
    rows.reserve(static_cast<size_t>(count));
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
        const QString &categories = m_categoryTexts.text(id);
        if (!collected[id]) {
            collected[id] = 1;
            m_categories.collect(categories, m_state.categoryList, m_state.editorCategoryList);
        }
        if (accept && !accepted[id])
            continue;
        // The search goes first: a contact it refuses costs nothing more. (The
        // telephone letter a refused contact would leave behind never shows:
        // a later row reuses it only when it has no telephone to show.)
        if (searching) {
            m_state.searchHit = !m_makeSearch || m_searchHits[static_cast<size_t>(position)];
            if (!m_state.searchHit)
                continue;
        }
        addRow(position, m_store.listRecordAt(position), rows);
    }
    m_state.rowCount = static_cast<int>(rows.size());
    m_state.lastRow = m_state.rowCount - 1;
    return rows;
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

void ListBuilder::addRow(int position, const RecordView &record, RowList &rows)
{
    m_fields.read(record);
    const SortMode mode = m_state.currentSortMode;
    const PhoneColumn phone = chooseTelephone(m_fields, m_settings.listPhoneField, mode);
    if (!phone.letter.isNull())
        m_state.phoneTypeLetter = phone.letter;

    nameColumn(m_fields, mode, m_name);
    if (!isListed(m_fields, m_name, mode))
        return;

    m_phone.resize(0);
    appendTelephone(phone.text(), m_state.phoneTypeLetter, m_phone);
    if (m_width)
        m_name = fitName(m_name, mode, nameWidthLimit(m_settings.fontWeight), m_width);
    if (mode == SortMode::Company)
        m_phone.truncate(14);
    finishName(m_name);
    rows.append(m_name, m_phone, position, m_store.oidAt(position));
}
