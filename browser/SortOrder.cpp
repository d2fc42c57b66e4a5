#include "browser/SortOrder.h"

#include "browser/BrowserState.h"
#include "data/TextOrder.h"
#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "data/HugePages.h"
#include "data/Parallel.h"
#include "data/RecordView.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <numeric>
#include <optional>

void makeListOrder(const ContactStore &store, BrowserState &state, bool sort)
{
    state.recordCount = store.recordCount();
    initSortOrder(state);
    if (sort)
        sortList(store, state);
    state.orderRevision = store.revision();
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

// One sort key: its first sixteen code units packed into four numbers that
// order as the units do (a missing unit counts as 0), and the store position
// whose whole key decides where the packs are equal. Sixteen units settle
// nearly every comparison of names without reading the keys themselves.
constexpr size_t PackCount = 4;
// Below a few thousand contacts a second thread costs more than it saves.
constexpr size_t ParallelFrom = 4096;
struct KeyEntry
{
    std::array<std::uint64_t, PackCount> packs;
    std::uint32_t position;
};

// Compares two keys whose first `from` units are equal, unit by unit as
// numbers; a proper prefix is the lesser. Equal runs are passed over with
// memcmp, which names with many namesakes meet most.
int compareKeysFrom(std::u16string_view a, std::u16string_view b, size_t from)
{
    const size_t common = std::min(a.size(), b.size());
    if (from < common && std::memcmp(a.data() + from, b.data() + from, (common - from) * sizeof(char16_t)) != 0) {
        for (size_t i = from;; ++i) {
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Orders entries by their whole keys, `keys` indexed by position.
struct KeyLess
{
    const std::vector<std::u16string_view> &keys;

    bool operator()(const KeyEntry &a, const KeyEntry &b) const
    {
        // Pack by pack, in registers (the arrays' own operators go through
        // memcmp for each comparison).
        for (size_t i = 0; i < PackCount; ++i) {
            if (a.packs[i] != b.packs[i])
                return a.packs[i] < b.packs[i];
        }
        return compareKeysFrom(keys[a.position], keys[b.position], 4 * PackCount) < 0;
    }
};

} // namespace

namespace {

// Appends the folded code units of a text property to `out`.
void appendFolded(const RecordView::Property &property, std::u16string &out)
{
    if (property.type != PropType::Text)
        return;
    const qsizetype count = property.textLength();
    const auto *bytes = reinterpret_cast<const unsigned char *>(property.value.data());
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(count));
    char16_t *dest = out.data() + start;
    if (property.latin1) {
        for (qsizetype i = 0; i < count; ++i)
            dest[i] = foldUnit(bytes[i]);
    } else {
        for (qsizetype i = 0; i < count; ++i)
            dest[i] = foldUnit(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
}

} // namespace

void sortList(const ContactStore &store, BrowserState &state)
{
    const bool byName = state.currentSortMode == SortMode::Name;
    if (!byName && state.currentSortMode != SortMode::Company)
        return;
    const size_t n = state.sortOrder.size();

    // The key of a contact is its three texts joined, by name last + first +
    // company, by company company + last + first; all keys go into one buffer,
    // indexed by store position.
    const std::uint16_t idents[3] = {byName ? PropId::LastName : PropId::Company,
                                    byName ? PropId::FirstName : PropId::LastName,
                                    byName ? PropId::Company : PropId::FirstName};
    const size_t positions = static_cast<size_t>(std::max(store.recordCount(), 0));
    // A long list reads its keys in two halves at once, each into a buffer of
    // its own.
    const size_t middle = positions >= ParallelFrom ? positions / 2 : positions;
    std::u16string buffers[2];
    std::vector<std::pair<size_t, size_t>> spans(positions);
    const auto readKeys = [&](size_t from, size_t to, std::u16string &buffer) {
        buffer.reserve((to - from) * 24);
        preferHugePages(buffer.data(), buffer.capacity() * sizeof(char16_t));
        for (size_t r = from; r < to; ++r) {
            std::optional<RecordView::Property> parts[3];
            int missing = 3;
            store.listRecordAt(static_cast<int>(r)).visit([&](const RecordView::Property &property) {
                for (int i = 0; i < 3; ++i) {
                    if (property.ident == idents[i] && !parts[i]) {
                        parts[i] = property;
                        --missing;
                    }
                }
                return missing > 0;
            });
            const size_t start = buffer.size();
            for (const auto &part : parts) {
                if (part)
                    appendFolded(*part, buffer);
            }
            spans[r] = {start, buffer.size() - start};
        }
    };
    if (middle < positions)
        runBoth([&] { readKeys(0, middle, buffers[0]); }, [&] { readKeys(middle, positions, buffers[1]); });
    else
        readKeys(0, positions, buffers[0]);

    // The entries to sort: one per contact of the order, by its store position
    // (a position the store no longer holds sorts with an empty key).
    size_t keySlots = positions;
    for (const int position : state.sortOrder)
        keySlots = std::max(keySlots, static_cast<size_t>(position) + 1);
    std::vector<std::u16string_view> keys(keySlots);
    for (size_t r = 0; r < positions; ++r)
        keys[r] = std::u16string_view(buffers[r < middle ? 0 : 1].data() + spans[r].first, spans[r].second);
    std::vector<KeyEntry> entries;
    entries.reserve(n);
    preferHugePages(entries.data(), n * sizeof(KeyEntry));
    entries.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const auto position = static_cast<std::uint32_t>(state.sortOrder[k]);
        const std::u16string_view key = keys[position];
        std::array<std::uint64_t, PackCount> packs{};
        for (size_t i = 0; i < 4 * PackCount; ++i)
            packs[i / 4] = (packs[i / 4] << 16) | (i < key.size() ? key[i] : 0u);
        entries[k] = {packs, position};
    }
    const KeyLess keyLess{keys};

    // The Shell sort's moves depend only on how keys compare, so it runs on the
    // keys' ranks, equal keys sharing a rank, which one O(n log n) sort gives.
    if (n >= ParallelFrom) {
        // Two halves sorted at once, then merged.
        const auto half = entries.begin() + static_cast<std::ptrdiff_t>(n / 2);
        runBoth([&] { std::sort(entries.begin(), half, keyLess); }, [&] { std::sort(half, entries.end(), keyLess); });
        std::inplace_merge(entries.begin(), half, entries.end(), keyLess);
    } else {
        std::sort(entries.begin(), entries.end(), keyLess);
    }
    std::vector<int> rank(keySlots);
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
