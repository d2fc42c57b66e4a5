#pragma once

// Builds the contact list: visits the contacts in list order, collects their
// categories, and makes one fitted row per contact that the sort mode, the
// search and the filter in force let through.

#include "browser/CategoryTokenizer.h"
#include "browser/RowFormat.h"

#include <QString>

#include <functional>
#include <vector>

class ContactStore;
class ContactRecord;
class PimAccess;
struct AppSettings;
struct BrowserState;

class ListBuilder
{
public:
    // Whether a visited contact is offered a row; gets the contact's categories
    // text (already in BrowserState::contactCategories too).
    using Filter = std::function<bool(const QString &contactCategories)>;
    // The search: whether the contact in this record matches.
    using Search = std::function<bool(const ContactRecord &record)>;

    // All references must outlive the builder.
    ListBuilder(ContactStore &store, PimAccess &pim, const AppSettings &settings, BrowserState &state);

    // The list font's measure; without one every name fits.
    void setTextWidth(TextWidth width) { m_width = std::move(width); }
    // The search run while BrowserState::searchActive is 'Y'; without one every
    // contact matches.
    void setSearch(Search search) { m_search = std::move(search); }

    // Brings the list order in step with the store: when the contacts changed
    // since the keys were read, the keys are read again and the order rebuilt
    // and re-sorted by the current sort mode.
    void syncOrderWithStore();

    // The full build: empties the collected categories, then visits every
    // contact. Returns the rows; BrowserState::rowRecord maps each to its store
    // position, rowCount and lastRow follow.
    std::vector<QString> buildList();
    // A filtered build: visits every contact, collecting categories without
    // emptying them first, and offers a row only to contacts `accept` lets
    // through.
    std::vector<QString> buildFiltered(const Filter &accept);

    // The per-contact steps, on the record just read into the store's current
    // record, at list position BrowserState::buildPosition.
    void collectCategories();
    // Appends the current record's row to `rows` when the contact is listed.
    void addRowForCurrentRecord(std::vector<QString> &rows);

private:
    std::vector<QString> visitAll(const Filter &accept);

    ContactStore &m_store;
    PimAccess &m_pim;
    const AppSettings &m_settings;
    BrowserState &m_state;
    TextWidth m_width;
    Search m_search;
    CategoryCollector m_categories;
};
