/*
 * Replays a list of changes over the positions 0 to countBefore - 1 to learn where each contact
 * went. With rewrites alone the positions stay and only the touched list is built. Otherwise a
 * list of origins is edited change by change and then inverted into m_after. The first change that
 * does not fit ends the work and leaves the map invalid.
 */
#include "data/StoreChanges.h"

#include <algorithm>

PositionMap::PositionMap(int countBefore, const std::vector<StoreChange> &changes)
    : m_countBefore(std::max(countBefore, 0)), m_countAfter(m_countBefore)
{
    m_keeps = std::none_of(changes.begin(), changes.end(),
                           [](const StoreChange &change) { return change.kind != StoreChange::Kind::Rewritten; });
    if (m_keeps) {
        for (const StoreChange &change : changes) {
            if (change.position < 0 || change.position >= m_countBefore) {
                m_valid = false;
                return;
            }
            m_touched.push_back(change.position);
        }
        // A contact may be rewritten several times; isTouched() searches by halves and needs the
        // list sorted.
        std::sort(m_touched.begin(), m_touched.end());
        m_touched.erase(std::unique(m_touched.begin(), m_touched.end()), m_touched.end());
        return;
    }
    // The changes played over the positions: for each position now, the
    // position it had before (-1: added since) and whether it was touched.
    std::vector<int> origin(static_cast<std::size_t>(m_countBefore));
    for (int position = 0; position < m_countBefore; ++position)
        origin[static_cast<std::size_t>(position)] = position;
    std::vector<char> touched(origin.size(), 0);
    for (const StoreChange &change : changes) {
        // A negative position wraps to a huge value here, so it fails the test for Added, and
        // `inside` checks the sign itself.
        const auto at = static_cast<std::size_t>(change.position);
        const bool inside = change.position >= 0 && at < origin.size();
        switch (change.kind) {
        case StoreChange::Kind::Added:
            if (at != origin.size()) {
                m_valid = false;
                return;
            }
            origin.push_back(-1);
            touched.push_back(1);
            break;
        case StoreChange::Kind::Removed:
            if (!inside) {
                m_valid = false;
                return;
            }
            // Both lists are cut at the same place so that their indexes keep matching.
            origin.erase(origin.begin() + change.position);
            touched.erase(touched.begin() + change.position);
            break;
        case StoreChange::Kind::Rewritten:
            if (!inside) {
                m_valid = false;
                return;
            }
            touched[at] = 1;
            break;
        }
    }
    m_countAfter = static_cast<int>(origin.size());
    m_after.assign(static_cast<std::size_t>(m_countBefore), -1);
    // Of 3 contacts, Removed at 1 and then Added at 2 leave the origins 0, 2, -1: m_after becomes
    // 0, -1, 1 and m_touched holds 2. Going upwards leaves m_touched sorted.
    for (int now = 0; now < m_countAfter; ++now) {
        const int before = origin[static_cast<std::size_t>(now)];
        if (before >= 0)
            m_after[static_cast<std::size_t>(before)] = now;
        if (touched[static_cast<std::size_t>(now)])
            m_touched.push_back(now);
    }
}

bool PositionMap::isTouched(int position) const
{
    return std::binary_search(m_touched.begin(), m_touched.end(), position);
}
