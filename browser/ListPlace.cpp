/*
 * Turns a remembered place into a valid row of the rebuilt list.
 */
#include "browser/ListPlace.h"

#include <algorithm>

int restoredRow(const ListPlace &place, const RowList &rows, std::uint64_t outsideReadsNow)
{
    if (place.row < 0 || rows.empty())
        return -1;
    if (place.contact && outsideReadsNow != place.outsideReads) {
        if (const int row = rows.rowOf(*place.contact); row >= 0)
            return row;
    }
    // Row 9 in a list now five rows long gives 4.
    return std::min(place.row, static_cast<int>(rows.size()) - 1);
}
