#pragma once

// The browser's work without its widgets: the open contacts and the
// personal-information service, the list builder, the rows of the list and the
// current contact. It sorts, filters, searches, rebuilds and reselects, and
// makes a row's contact the current one; every answer is plain data (the rows,
// the row to select, what the detail area shows), so the view only shows it
// and tests drive it without a window.
//
// The session is the one owner of what the list shows: it remembers the store
// revision its rows were built from, and whenever the store's revision is
// another (a write of ours, another program's change read in), the rows are
// rebuilt before they are used again (takeChanges). Rows carry their
// contact's object id, so a row always names the contact it shows. After a
// write of ours to a few contacts (an edit, an add, a delete, a note), a
// rebuild reads only those contacts and moves their rows (see ListBuilder);
// what it shows is exactly what a whole build shows.
//
// The settings and the working state are the program's own (one object each,
// owned by the application) and must outlive the session, as must the device.

#include "browser/ListBuilder.h"
#include "browser/ListPlace.h"
#include "browser/RowFormat.h"
#include "data/ContactScope.h"
#include "data/ContactStore.h"
#include "data/CurrentContact.h"
#include "data/PimAccess.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DataRoot;
class SearchMatcher;
struct AppSettings;
struct BrowserState;

namespace device {
class Device;
}

// What the view does after a row's contact became the current one.
struct ContactShown
{
    int letterTab = -1;  // the letter tab to select; -1 leaves the tabs as they are
    QString detailText;  // the note text the detail box stands for
};

// What the several-category dialog offers.
struct CategoryChoice
{
    QStringList names;    // every non-empty category name the builds met, in first-met order
    QStringList selected; // the names to preselect
};

class BrowserSession
{
public:
    BrowserSession(AppSettings &settings, BrowserState &state, device::Device &device);
    ~BrowserSession();
    BrowserSession(const BrowserSession &) = delete;
    BrowserSession &operator=(const BrowserSession &) = delete;

    // Logs on to the personal-information service and opens the contacts,
    // then puts them in the store's order. Returns the sentences to tell the
    // user, each in a box of its own, in order (none when all went well): a
    // failed logon with its reason ("Logon Error", a blank line, the reason),
    // a missing contacts folder, or that the contacts are read-only. After a
    // failure the session holds no contacts and every build is empty.
    QStringList open();

    // The measure of the list font, used to fit names; without one every name fits.
    void setTextWidth(TextWidth width) { m_builder.setTextWidth(std::move(width)); }

    // The rebuilds below return false, having built nothing, where the filter
    // in force is the filter text "MULTI" with no several-category choice
    // active: the user is then to choose the categories.

    // The sort commands: sets the sort mode and the field the CompName group
    // shows ("Name" for the name sort, "Comp" otherwise), orders the list and
    // rebuilds it through the filter in force. The saved sort mode in the
    // settings stays as it is.
    [[nodiscard]] bool sortBy(SortMode mode);

    // Rebuilds through the category filter in force: the several-category
    // filter while one is active, else every contact for "ALL" (or no filter
    // text while the saved filter is "ALL"), else the single category of the
    // filter text.
    [[nodiscard]] bool rebuildForFilterText();
    // Rebuilds by the filter mode of the last build.
    [[nodiscard]] bool rebuildForFilterMode();
    // The full build: every contact, categories collected anew; the filter
    // text becomes "ALL".
    void buildList();
    // Lists the contacts whose categories text holds the filter text anywhere
    // (case and all; "ALL" lists every contact).
    [[nodiscard]] bool filterBySingleCategory();
    // Lists the contacts holding any of the active several-category names; the
    // filter text becomes the one name, or "MULTI" for two or more.
    void filterByCategories();
    // The several-category dialog's offer. A single category in force becomes
    // the active choice first, so the dialog opens with it selected.
    CategoryChoice categoryChoice();
    // Takes the several-category dialog's choice: two or more names filter by
    // all of them, one name filters by it alone, none changes nothing. False
    // when nothing was rebuilt.
    bool chooseCategories(const QStringList &names);

    // Starts a search for `text` (compared case-folded) in the groups marked
    // 1, by Company/Name, Telephone, Mobile, Address, Web, Misc, and rebuilds;
    // resetSearch lists every contact of the filter in force again.
    [[nodiscard]] bool startSearch(const QString &text, const std::array<int, 6> &groups);
    [[nodiscard]] bool resetSearch();

    // Orders the list by the sort mode in force and rebuilds it through the
    // filter in force: what every sort command does, run again after the
    // contacts changed.
    [[nodiscard]] bool rebuildInForce();
    // Drops the category filter: the next rebuild lists every contact (after
    // the last contact a filter showed was deleted).
    void forgetFilter();
    // Puts `chosen` in force: the view mode, and the category filter or
    // several-category choice the next rebuild uses. The view shows them and
    // runs the saved sort command.
    void applySettings(const AppSettings &chosen);

    // What a command on the contacts is given: the store, the
    // personal-information access, the data root and a copy of the current
    // contact (the selected row's).
    ContactScope scope();
    // The place of the list now: `row` selected, `top` the first row shown.
    ListPlace placeOf(int row, int top, ListPlace::Restore restore) const;
    // The row to select for `place` in the rows now (see ListPlace).
    int rowFor(const ListPlace &place) const;
    // True while the rows were built from the contacts as they are.
    bool rowsAreCurrent() const { return m_builtRevision == m_store.revision(); }

    // Brings the rows in line with the store: reads another program's changes
    // (one query of the file's data version when there are none) and, when
    // the rows were built from another revision than the store's now (those
    // changes, or a write of ours), rebuilds by the sort, filter and search in
    // force and gives the row to select for `place`. Nothing when the rows
    // were current. `categoryBoxText` is the category box's text: "MULTI" left
    // there by a cancelled choice names no filter, and the list then shows
    // every contact.
    std::optional<int> takeChanges(const ListPlace &place, const QString &categoryBoxText);

    // The verdict of the file's integrity check when it ran after the open:
    // nothing while it runs (or once told); then the sentences to tell the
    // user, none when the file is sound. A damaged file is closed: the list
    // is emptied and nothing is ever written to it.
    std::optional<QStringList> takeIntegrityVerdict();

    // Makes the contact of list row `row` the current contact: reads its
    // values, decodes its view preference, chooses the fields the groups show
    // (moving them off empty fields when the contact keeps no preference of its
    // own) and gives what the view shows with it. Nothing for a row outside
    // the list (the current contact then stays as it was).
    std::optional<ContactShown> selectRow(int row);
    // Stores `preference` (property 0x0070; an empty text: none) as the
    // current contact's view preference, by its object id: only that property
    // changes, in the record as the file holds it. The current contact's
    // values stay as they were. Fails, storing nothing, when no contact is
    // current, when the contact is no longer in the file, or when the write
    // fails (read-only file, full disk, ...); the status then says why in
    // words fit to show.
    Status storeViewPreference(const QString &preference);

    // Forgets the current contact (an empty list).
    void clearCurrentContact() { m_current = CurrentContact(); }

    // The phone type letter of list row `row`; null outside the list.
    QChar phoneLetterOf(int row) const;

    const RowList &rows() const { return m_builder.rows(); }
    const CurrentContact &currentContact() const { return m_current; }
    ContactStore &store() { return m_store; }
    const ContactStore &store() const { return m_store; }
    PimAccess &pim() { return m_pim; }
    const DataRoot &dataRoot() const;
    AppSettings &settings() const { return m_settings; }
    BrowserState &state() const { return m_state; }

private:
    // Notes the revision the rows of the build just made show.
    void noteBuilt();

    AppSettings &m_settings;
    BrowserState &m_state;
    device::Device &m_device;
    ContactStore m_store;
    PimAccess m_pim;
    ListBuilder m_builder; // holds the rows
    std::uint64_t m_builtRevision = 0;     // the store revision m_rows were built from
    std::uint64_t m_builtOutsideReads = 0; // the store's outside reads m_rows show
    CurrentContact m_current;
    bool m_integrityTold = false;
};
