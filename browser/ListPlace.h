#pragma once

// Where the contact list stood before a command changed the contacts or the
// list, and how the list is put back afterwards. Taken before the command,
// restored after the rebuild: one value instead of a row and a top index
// remembered by hand around every command.
//
// The list comes back at the same row position, as the commands have always
// done (after an add, or an edit that moved the contact in the sort order, the
// position may then show another contact). Only where another program's
// changes were read in meanwhile does a position say nothing any more: then
// the row that shows the same contact is selected, and the same position only
// when that contact is gone.

#include "browser/RowFormat.h"

#include <cstdint>
#include <optional>

struct ListPlace
{
    // What is put back first: the top row, then the selected row (after a
    // store, a delete, a receive); the selected row, then the top row (after
    // a view choice was stored or removed); or the selected row alone (after
    // a note).
    enum class Restore { TopThenRow, RowThenTop, RowOnly };

    Restore restore = Restore::TopThenRow;
    int row = -1;                    // the selected row; -1: none
    int top = 0;                     // the first row shown
    std::optional<ObjectId> contact; // the selected row's contact
    std::uint64_t outsideReads = 0;  // the store's count of outside reads the rows showed
};

// The row to select in `rows` for `place`, where `outsideReadsNow` is the
// store's count of outside reads now: see above; past the end of the list the
// last row; -1 for an empty list or when no row was selected.
int restoredRow(const ListPlace &place, const RowList &rows, std::uint64_t outsideReadsNow);
