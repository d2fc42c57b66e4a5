#pragma once

// The browser's program-wide working state: what the list shows and how, which
// field each group shows, and the filter and search in force. One object, owned
// by the application and handed by reference to whoever needs it.

#include "data/FieldCatalogue.h"
#include "settings/Modes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// Which filter the list is built with.
enum class FilterMode : char {
    None = 'N',   // every contact
    Single = 'S', // the contacts of one category, filterText
    Multi = 'M',  // the contacts of any of the active several categories
};

// Whether a search is in force.
enum class SearchMode : char { Off = 'N', On = 'Y' };

struct BrowserState
{
    // Sort and view.
    SortMode currentSortMode = SortMode::Default;
    ViewMode currentViewMode = ViewMode::Select;
    int currentPageTab = 0; // 0..5, a FieldGroup index
    // The key each group shows in the select view, by FieldGroup index.
    std::array<FieldKey, FieldGroupCount> currentField{
        QStringLiteral("Comp"), QStringLiteral("Bus"), QStringLiteral("Cell"),
        QStringLiteral("Bus"), QStringLiteral("Email1"), QStringLiteral("Cat")};
    std::array<int, FieldGroupCount> currentFieldIndex{};
    int listPhonePreference = 0;

    // List order and rows.
    int recordCount = 0;
    std::vector<int> sortOrder;          // sortOrder[k]: store position of the k-th contact listed
    std::uint64_t orderRevision = 0;     // the store revision sortOrder was made at
    // While orderFollowsStore holds, sortOrder is exactly what makeListOrder
    // makes for orderSortMode at orderRevision, and sortTies[k] (Company and
    // Name) says whether the k-th entry's sort key equals the next one's:
    // what moveListOrder needs to bring the order in step with a few changes
    // of the contacts instead of sorting it again.
    bool orderFollowsStore = false;
    SortMode orderSortMode = SortMode::Default;
    std::vector<char> sortTies;
    int rowCount = 0;                    // the rows of the last build (each row carries its store position)
    int lastRow = 0;
    int buildPosition = 0;
    QChar phoneTypeLetter = u'H';      // the last type letter a build chose, reused by rows without one

    // Categories met during builds, in first-met order.
    QStringList categoryList;
    QStringList editorCategoryList;
    QString contactCategories;

    // Filter and search.
    FilterMode listFilterMode = FilterMode::None;
    QString filterText;
    int activeMultiCategoryCount = 0;
    QStringList activeMultiCategories;
    SearchMode searchActive = SearchMode::Off;
    bool searchHit = false;             // whether the search let the contact of the last row visited through
    QString searchText;                 // case-folded when the search starts
    std::array<int, 6> searchGroups{};  // Company/Name, Telephone, Mobile, Address, Web, Misc

    BrowserState &operator=(const BrowserState &) = default;
};
