#pragma once

// Builds the contact list: visits the contacts in list order, collects their
// categories, and makes one fitted row per contact that the sort mode, the
// search and the filter in force let through.
//
// Speed: a build reads each record once, in place in the store's arena, into
// strings it reuses, so it allocates nothing per contact. Each contact's
// categories text is read once and kept as a number into a table of the
// distinct texts; a filter is asked once per distinct text.
//
// A build that follows the last one after a few changes this program made to
// the contacts (an edit, an add, a delete: see ContactStore::changesSince),
// with the same sort mode, settings, search and filter answers, reads only
// the changed contacts: their keys are placed in the order (moveListOrder),
// their categories read, their rows made and put in place among the rows
// kept. The rows and the categories collected are exactly what the whole
// build gives. Any other change of the contacts (another program's, an
// import) is read whole.

#include "browser/CategoryTokenizer.h"
#include "browser/RowFormat.h"
#include "settings/Modes.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class ContactStore;
class PimAccess;
class RecordView;
struct AppSettings;
struct BrowserState;

// The categories text of every contact, by store position, as numbers into a
// table of the distinct texts. Brought in step when the store's revision
// changes: after a few changes made through this program only the changed
// contacts are read (a text met for the first time gets the next number, the
// numbers given stay), after any other change every contact.
class CategoryTexts
{
public:
    // Brings the table in step with the store, reading categories through the
    // personal-information service. A contact whose categories cannot be
    // read has none.
    void sync(const ContactStore &store, const PimAccess &pim);

    // Precondition: 0 <= position < the store's count at the last sync().
    std::uint32_t idAt(int position) const { return m_idOf[static_cast<size_t>(position)]; }
    const QString &text(std::uint32_t id) const { return m_texts[id]; }
    // The texts numbered so far (some may no longer be any contact's).
    std::size_t distinctCount() const { return m_texts.size(); }
    // Grows each time every contact is read again, which numbers the texts
    // anew; while it stays, a number names the same text.
    std::uint64_t numbering() const { return m_numbering; }

private:
    std::uint32_t idOf(const QString &text);
    void readWhole(const ContactStore &store, const PimAccess &pim);

    std::vector<std::uint32_t> m_idOf;
    std::vector<QString> m_texts;
    QHash<QString, std::uint32_t> m_ids;
    QString m_read; // reused by every read
    std::uint64_t m_revision = 0;
    std::uint64_t m_numbering = 0;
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
    void setTextWidth(TextWidth width);
    // The search run while BrowserState::searchActive is On; without one every
    // contact matches. A long list is searched by two threads at once, each
    // with a search of its own from `maker`. A search is taken to answer the
    // same for the same contact while the state's search text and groups
    // stay the same.
    void setSearch(SearchMaker maker);

    // Brings the list order in step with the store: when the contacts changed
    // since the order was made, it is moved in step with a few changes made
    // through this program (moveListOrder), or else made again (the store's
    // order, sorted by the current sort mode).
    void syncOrderWithStore();
    // Makes the order the current sort mode's for the contacts now, as
    // makeListOrder makes it: nothing when it already is, moved in step after
    // a few changes, made whole otherwise.
    void orderByCurrentMode();

    // The full build: empties the collected categories, then visits every
    // contact. Returns the rows, each with its store position, kept until the
    // next build; rowCount and lastRow follow.
    const RowList &buildList();
    // A filtered build: visits every contact, collecting categories without
    // emptying them first, and offers a row only to contacts `accept` lets
    // through.
    const RowList &buildFiltered(const Filter &accept);
    // The rows of the last build; empty before the first and after clearRows().
    const RowList &rows() const { return m_rows; }
    // Empties the rows; the next build reads every contact.
    void clearRows();
    // The contacts the last build made rows for (listed or not): after a
    // whole build every one the filter and search let through, after a build
    // that moved rows only the changed ones.
    int lastBuildMade() const { return m_lastBuildMade; }

private:
    // What the rows of a build depend on besides the contacts and the order.
    struct Basis
    {
        SortMode mode = SortMode::Default;
        QString listPhoneField;
        int fontWeight = 0;
        std::uint64_t helpers = 0;          // the width and search given (m_helpers)
        std::uint64_t categoryNumbering = 0;
        bool searching = false;
        QString searchText;
        std::array<int, 6> searchGroups{};
        std::vector<signed char> accepted; // the filter's answer per categories text; empty: every contact
    };

    // `anew`: the collected categories were emptied for this build.
    const RowList &build(const Filter &accept, bool anew);
    // Brings the rows of the last build in step with a few changes of the
    // contacts; false, changing nothing, when the build's basis changed or
    // the changes are not known or not few.
    bool moveRows(const Basis &basis);
    // The full build of the rows, collecting categories on the way.
    void visitAll(const std::vector<signed char> &accepted, bool searching);
    // Collects the categories of every contact in list order.
    void collectCategories(bool anew);
    // Collects the names of the categories text `id`, first met now.
    void collectText(std::uint32_t id);
    // Runs the search over every stored contact whose categories text
    // `accepted` lets through (by text number; empty: all), in memory order,
    // into m_searchHits.
    void searchAll(const std::vector<signed char> &accepted);
    // Makes the row of `record` into m_name and m_phone; false when the sort
    // mode lists no row for the contact.
    bool makeRow(const RecordView &record);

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
    // The last build: its rows, what they depend on, and the contacts they
    // were made from (the store's revision and count then).
    RowList m_rows;
    Basis m_basis;
    bool m_rowsFollowStore = false;
    std::uint64_t m_rowsRevision = 0;
    int m_rowsCount = 0;
    std::uint64_t m_helpers = 0; // grows with each width or search given
    int m_lastBuildMade = 0;
    // What the last build that started the categories anew collected, and
    // the texts it met, in order: a build that meets the same texts in the
    // same order collects the same names.
    struct Collected
    {
        std::uint64_t numbering = 0;
        std::vector<std::uint32_t> met;
        QStringList names;
        QStringList editorNames;
        CategoryCollector collector;
    };
    Collected m_collected;
    std::vector<std::uint32_t> m_met; // the texts met by the build under way
};
