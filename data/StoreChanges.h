#pragma once

// What this program's writes changed in the contacts the store holds, one
// change at a time, and where the contacts held at an earlier revision stand
// after a few such changes. A list that follows the store (its order, its
// rows, its categories) brings itself in step with them instead of reading
// every contact again.

#include "data/ContactRecord.h"

#include <vector>

// One change of the contacts held, as the store made it.
struct StoreChange
{
    enum class Kind : char {
        Added,     // a new record, which came last
        Rewritten, // the record's properties replaced (its position stays)
        Removed,   // the record deleted; the ones after it moved up one
    };
    Kind kind = Kind::Rewritten;
    ObjectId oid = 0;
    // Where the record stood when the change was made: an added record's new
    // position, a removed record's last one.
    int position = 0;

    bool operator==(const StoreChange &) const = default;
};

// The positions of the contacts held before `changes` (the store's changes
// since some revision, in the order made) against their positions after them.
// Costs nothing more than the changes when none adds or removes a contact;
// otherwise one pass over the positions for each add or removal.
class PositionMap
{
public:
    // `countBefore`: the number of contacts held before the changes.
    PositionMap(int countBefore, const std::vector<StoreChange> &changes);

    // False when the changes do not fit `countBefore` (a position outside the
    // contacts held at that moment); then nothing else here means anything.
    bool isValid() const { return m_valid; }
    int countBefore() const { return m_countBefore; }
    int countAfter() const { return m_countAfter; }
    // True when no contact was added or removed: every position stays.
    bool keepsPositions() const { return m_keeps; }

    // The position now of the contact that stood at `before`; -1 when it was
    // removed since. Precondition: 0 <= before < countBefore().
    int positionAfter(int before) const
    {
        return m_keeps ? before : m_after[static_cast<std::size_t>(before)];
    }
    // The positions now of the contacts added or rewritten since (their
    // records may differ from what was seen before), ascending, each once.
    const std::vector<int> &touched() const { return m_touched; }
    // Whether the contact now at `position` is one of touched().
    bool isTouched(int position) const;

private:
    bool m_valid = true;
    bool m_keeps = true;
    int m_countBefore = 0;
    int m_countAfter = 0;
    std::vector<int> m_after;   // by position before, when positions move
    std::vector<int> m_touched; // ascending
};
