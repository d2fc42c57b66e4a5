#include "browser/ListBuilder.h"

#include "browser/BrowserState.h"
#include "browser/SortOrder.h"
#include "data/ContactStore.h"
#include "data/PimAccess.h"
#include "settings/AppSettings.h"

ListBuilder::ListBuilder(ContactStore &store, PimAccess &pim, const AppSettings &settings, BrowserState &state)
    : m_store(store), m_pim(pim), m_settings(settings), m_state(state)
{
}

void ListBuilder::syncOrderWithStore()
{
    if (m_state.keysRevision == m_store.revision() && m_state.recordCount == m_store.recordCount()
        && static_cast<int>(m_state.sortOrder.size()) == m_state.recordCount)
        return;
    scanSortKeys(m_store, m_state);
    initSortOrder(m_state);
    sortList(m_state);
}

std::vector<QString> ListBuilder::buildList()
{
    m_state.categoryList.clear();
    m_state.editorCategoryList.clear();
    m_categories.clear();
    return visitAll({});
}

std::vector<QString> ListBuilder::buildFiltered(const Filter &accept) { return visitAll(accept); }

std::vector<QString> ListBuilder::visitAll(const Filter &accept)
{
    syncOrderWithStore();
    std::vector<QString> rows;
    m_state.rowRecord.clear();
    m_state.rowCount = 0;
    const int count = static_cast<int>(m_state.sortOrder.size());
    rows.reserve(static_cast<size_t>(count));
    m_state.rowRecord.reserve(static_cast<size_t>(count));
    for (m_state.buildPosition = 0; m_state.buildPosition < count; ++m_state.buildPosition) {
        if (!m_store.seekToPosition(m_state.sortOrder[static_cast<size_t>(m_state.buildPosition)])
            || !m_store.readCurrent())
            continue;
        collectCategories();
        if (!accept || accept(m_state.contactCategories))
            addRowForCurrentRecord(rows);
    }
    m_state.lastRow = m_state.rowCount - 1;
    return rows;
}

void ListBuilder::collectCategories()
{
    const int position = m_state.sortOrder[static_cast<size_t>(m_state.buildPosition)];
    QString categories;
    if (!m_pim.contactCategories(position + 1, categories))
        categories.clear();
    m_state.contactCategories = categories;
    m_categories.collect(m_state.contactCategories, m_state.categoryList, m_state.editorCategoryList);
}

void ListBuilder::addRowForCurrentRecord(std::vector<QString> &rows)
{
    const ContactRecord &record = m_store.currentRecord();
    // The search goes first: a contact it refuses costs nothing more. (The
    // telephone letter a refused contact would leave behind never shows: a
    // later row reuses it only when it has no telephone to show.)
    if (m_state.searchActive == 'Y') {
        m_state.searchHit = !m_search || m_search(record) ? 'Y' : 'N';
        if (m_state.searchHit != 'Y')
            return;
    }
    const RowFields fields = RowFields::fromRecord(record);
    const SortMode mode = sortModeFromText(m_state.currentSortMode);
    const PhoneColumn phone = chooseTelephone(fields, m_settings.listPhoneField, mode);
    if (!phone.letter.isEmpty())
        m_state.phoneTypeLetter = phone.letter;

    const QString name = nameColumn(fields, mode);
    if (!isListed(fields, name, mode))
        return;

    QString phoneText = formatTelephone(phone.text, m_state.phoneTypeLetter);
    const QString fitted = m_width ? fitName(name, mode, nameWidthLimit(m_settings.fontWeight), m_width) : name;
    if (mode == SortMode::Company)
        phoneText.truncate(14);

    m_state.rowRecord.push_back(m_state.sortOrder[static_cast<size_t>(m_state.buildPosition)]);
    rows.push_back(finishRowText(fitted, phoneText));
    ++m_state.rowCount;
}
