#pragma once

// Builds the contact list: visits the contacts in list order, collects their
// categories, and makes one fitted row per contact that the sort mode, the
// search and the filter in force let through.
//
// Speed: a build reads each record once, in place in the store's arena, into
// strings it reuses, so it allocates nothing per contact. Each contact's
// categories text is read once per change of the store and kept as a number
// into a table of the distinct texts; a filter is asked once per distinct text.

#include "browser/CategoryTokenizer.h"
#include "browser/RowFormat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class ContactStore;
class PimAccess;
class RecordView;
struct AppSettings;
struct BrowserState;

// The categories text of every contact, by store position, as numbers into a
// table of the distinct texts. Read again when the store's revision changes.
class CategoryTexts
{
public:
    // Brings the table in step with the store; reads every contact's
    // categories through the personal-information service when the store
    // changed since the last read. A contact whose categories cannot be read
    // has none.
    void sync(const ContactStore &store, const PimAccess &pim);

    // Precondition: 0 <= position < the store's count at the last sync().
    std::uint32_t idAt(int position) const { return m_idOf[static_cast<size_t>(position)]; }
    const QString &text(std::uint32_t id) const { return m_texts[id]; }
    std::size_t distinctCount() const { return m_texts.size(); }

private:
    std::vector<std::uint32_t> m_idOf;
    std::vector<QString> m_texts;
    std::uint64_t m_revision = 0;
    bool m_read = false;
};

class ListBuilder
{
public:
    // Whether a contact whose categories text is `contactCategories` is offered
    // a row.
    using Filter = std::function<bool(const QString &contactCategories)>;
    // The search: whether the contact in this record matches.
    using Search = std::function<bool(const RecordView &record)>;
    // Makes a search; the searches it makes may run at the same time, in
    // threads of their own (each is used by one thread only).
    using SearchMaker = std::function<Search()>;

    // All references must outlive the builder.
    ListBuilder(ContactStore &store, PimAccess &pim, const AppSettings &settings, BrowserState &state);

    // The list font's measure; without one every name fits.
    void setTextWidth(TextWidth width) { m_width = std::move(width); }
    // The search run while BrowserState::searchActive is On; without one every
    // contact matches. A long list is searched by two threads at once, each
    // with a search of its own from `maker`.
    void setSearch(SearchMaker maker) { m_makeSearch = std::move(maker); }

    // Brings the list order in step with the store: when the contacts changed
    // since the order was made, it is made again (the store's order, sorted by
    // the current sort mode).
    void syncOrderWithStore();

    // The full build: empties the collected categories, then visits every
    // contact. Returns the rows, each with its store position; rowCount and
    // lastRow follow.
    RowList buildList();
    // A filtered build: visits every contact, collecting categories without
    // emptying them first, and offers a row only to contacts `accept` lets
    // through.
    RowList buildFiltered(const Filter &accept);

private:
    RowList visitAll(const Filter &accept);
    // Runs the search over every stored contact whose categories text
    // `accepted` lets through (by text number; empty: all), in memory order,
    // into m_searchHits.
    void searchAll(const std::vector<signed char> &accepted);
    // Appends the row of the contact at store position `position` when the
    // sort mode lists it.
    void addRow(int position, const RecordView &record, RowList &rows);

    ContactStore &m_store;
    PimAccess &m_pim;
    const AppSettings &m_settings;
    BrowserState &m_state;
    TextWidth m_width;
    SearchMaker m_makeSearch;
    CategoryCollector m_categories;
    CategoryTexts m_categoryTexts;
    // Reused by every row, so that a build allocates nothing per contact.
    RowFields m_fields;
    QString m_name;
    QString m_phone;
    std::vector<char> m_searchHits; // by store position, while a search is in force
};
