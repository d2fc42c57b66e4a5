#include "browser/SortOrder.h"

#include "browser/BrowserState.h"
#include "data/TextOrder.h"
#include "data/ContactStore.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <numeric>

void scanSortKeys(ContactStore &store, BrowserState &state)
{
    const int count = store.recordCount();
    state.recordCount = count;
    state.lastNameKeys.assign(static_cast<size_t>(count), QString());
    state.firstNameKeys.assign(static_cast<size_t>(count), QString());
    state.companyKeys.assign(static_cast<size_t>(count), QString());
    for (int position = 0; position < count && store.seekToPosition(position); ++position) {
        if (!store.readCurrent())
            continue;
        const ContactRecord &record = store.currentRecord();
        const auto at = static_cast<size_t>(position);
        state.lastNameKeys[at] = foldCase(record.text(PropId::LastName));
        state.firstNameKeys[at] = foldCase(record.text(PropId::FirstName));
        state.companyKeys[at] = foldCase(record.text(PropId::Company));
    }
    state.keysRevision = store.revision();
}

void refreshSortKeys(ContactStore &store, BrowserState &state)
{
    if (state.keysRevision != store.revision() || state.recordCount != store.recordCount())
        scanSortKeys(store, state);
}

void initSortOrder(BrowserState &state)
{
    state.sortOrder.resize(static_cast<size_t>(state.recordCount));
    std::iota(state.sortOrder.begin(), state.sortOrder.end(), 0);
}

void shellSortByRank(std::vector<int> &order, const std::vector<int> &rank)
{
    // Each entry carries its rank beside it, so the passes read memory in order.
    const size_t n = order.size();
    std::vector<std::uint64_t> items(n);
    for (size_t k = 0; k < n; ++k) {
        const auto position = static_cast<std::uint32_t>(order[k]);
        items[k] = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(rank[position])) << 32) | position;
    }
    const long count = static_cast<long>(n);
    long gap = count == 2 ? 1 : (count - 1) / 2;
    while (gap > 0) {
        for (long i = 0; i < count - gap; ++i) {
            for (long j = i; j >= 0; j -= gap) {
                std::uint64_t &lower = items[static_cast<size_t>(j)];
                std::uint64_t &higher = items[static_cast<size_t>(j + gap)];
                if ((lower >> 32) <= (higher >> 32))
                    break;
                std::swap(lower, higher);
            }
        }
        gap /= 2;
    }
    for (size_t k = 0; k < n; ++k)
        order[k] = static_cast<int>(items[k] & 0xFFFFFFFFu);
}

namespace {

// One sort key: its first eight code units packed into two numbers that order
// as the units do (a missing unit counts as 0), and the store position whose
// whole key decides where the packs are equal.
struct KeyEntry
{
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t position;
};

// Orders entries by their whole keys, `keys` indexed by position.
struct KeyLess
{
    const std::vector<std::u16string_view> &keys;

    bool operator()(const KeyEntry &a, const KeyEntry &b) const
    {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return keys[a.position] < keys[b.position];
    }
};

} // namespace

void sortList(BrowserState &state)
{
    const bool byName = state.currentSortMode == QLatin1String("Name");
    if (!byName && state.currentSortMode != QLatin1String("Company"))
        return;
    const size_t n = std::min(state.sortOrder.size(), state.lastNameKeys.size());

    // The key of a contact is its three keys joined, by name last + first +
    // company, by company company + last + first; all keys go into one buffer.
    const std::vector<QString> &part1 = byName ? state.lastNameKeys : state.companyKeys;
    const std::vector<QString> &part2 = byName ? state.firstNameKeys : state.lastNameKeys;
    const std::vector<QString> &part3 = byName ? state.companyKeys : state.firstNameKeys;
    size_t total = 0;
    for (size_t r = 0; r < n; ++r)
        total += static_cast<size_t>(part1[r].size() + part2[r].size() + part3[r].size());
    std::u16string buffer;
    buffer.reserve(total);
    std::vector<std::pair<size_t, size_t>> spans(n);
    for (size_t r = 0; r < n; ++r) {
        const size_t start = buffer.size();
        for (const QString *part : {&part1[r], &part2[r], &part3[r]})
            buffer.append(reinterpret_cast<const char16_t *>(part->constData()), static_cast<size_t>(part->size()));
        spans[r] = {start, buffer.size() - start};
    }
    std::vector<std::u16string_view> keys(n);
    std::vector<KeyEntry> entries(n);
    for (size_t r = 0; r < n; ++r) {
        keys[r] = std::u16string_view(buffer.data() + spans[r].first, spans[r].second);
        std::uint64_t packs[2] = {0, 0};
        for (size_t i = 0; i < 8; ++i)
            packs[i / 4] = (packs[i / 4] << 16) | (i < keys[r].size() ? keys[r][i] : 0u);
        entries[r] = {packs[0], packs[1], static_cast<std::uint32_t>(r)};
    }
    const KeyLess keyLess{keys};

    // The Shell sort's moves depend only on how keys compare, so it runs on the
    // keys' ranks, equal keys sharing a rank, which one O(n log n) sort gives.
    std::sort(entries.begin(), entries.end(), keyLess);
    std::vector<int> rank(n);
    bool ties = false;
    int current = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            if (keyLess(entries[i - 1], entries[i]))
                ++current;
            else
                ties = true;
        }
        rank[static_cast<size_t>(entries[i].position)] = current;
    }

    std::vector<int> order(state.sortOrder.begin(), state.sortOrder.begin() + static_cast<long>(n));
    if (!ties) {
        // With all keys distinct every correct sort gives the same order.
        std::sort(order.begin(), order.end(),
                  [&rank](int a, int b) { return rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)]; });
    } else {
        shellSortByRank(order, rank);
    }
    std::copy(order.begin(), order.end(), state.sortOrder.begin());
}
