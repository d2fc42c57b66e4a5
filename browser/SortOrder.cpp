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
#include <memory>
#include <cstring>
#include <string>
#include <string_view>
#include <numeric>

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

namespace {

// Below a few thousand contacts a second thread costs more than it saves.
constexpr size_t ParallelFrom = 4096;
// The threads a sort of a long list uses at most.
constexpr int MostParts = 4;
// A Shell sort pass whose gap is below this runs on one thread: its chains are
// few and long, and threads sharing them would share cache lines.
constexpr long ParallelGap = 64;
// How many records ahead the reading of the keys asks for.
constexpr size_t KeysAhead = 8;

// One pass of the Shell sort over the chains whose first entries are `first`
// to `last` - 1: each chain (the entries `gap` apart) sorted by insertion,
// which keeps equal ranks in the order they came.
void insertionPass(std::vector<std::uint64_t> &items, long gap, long first, long last)
{
    const long count = static_cast<long>(items.size());
    for (long row = 0; row + first < count - gap; row += gap) {
        for (long i = row + first; i < row + last && i < count - gap; ++i) {
            for (long j = i; j >= 0; j -= gap) {
                std::uint64_t &lower = items[static_cast<size_t>(j)];
                std::uint64_t &higher = items[static_cast<size_t>(j + gap)];
                if ((lower >> 32) <= (higher >> 32))
                    break;
                std::swap(lower, higher);
            }
        }
    }
}

} // namespace

void shellSortByRank(std::vector<int> &order, const std::vector<int> &rank)
{
    // Each entry carries its rank beside it, so the passes read memory in order.
    const size_t n = order.size();
    std::vector<std::uint64_t> items(n);
    for (size_t k = 0; k < n; ++k) {
        const auto position = static_cast<std::uint32_t>(order[k]);
        items[k] = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(rank[position])) << 32) | position;
    }
    // The chains of one pass never meet, so a pass with a wide gap sorts
    // blocks of neighbouring chains at once, one thread each; each chain goes
    // through the same moves as on one thread.
    const int parts = partsFor(n, ParallelFrom, MostParts);
    const long count = static_cast<long>(n);
    long gap = count == 2 ? 1 : (count - 1) / 2;
    while (gap > 0) {
        if (parts > 1 && gap >= ParallelGap) {
            runParts(parts, [&items, gap, parts](int part) {
                insertionPass(items, gap, gap * part / parts, gap * (part + 1) / parts);
            });
        } else {
            insertionPass(items, gap, 0, gap);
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

// Sorts the n entries at `entries` and returns where they are, sorted:
// `entries` itself or `scratch`. The parts are sorted at once, then merged
// pairwise, level by level, between the two blocks; each merge is cut into
// `parts` pieces merged at once, a piece of the first run with the entries of
// the second that sort below its end.
const KeyEntry *sortEntries(KeyEntry *entries, size_t n, int parts, const KeyLess &less,
                            std::unique_ptr<KeyEntry[]> &scratch)
{
    std::vector<size_t> runs;
    for (int part = 0; part <= parts; ++part)
        runs.push_back(n * static_cast<size_t>(part) / static_cast<size_t>(parts));
    runParts(parts, [&](int part) {
        std::sort(entries + runs[static_cast<size_t>(part)], entries + runs[static_cast<size_t>(part) + 1], less);
    });
    if (parts == 1)
        return entries;
    scratch.reset(new KeyEntry[n]);
    preferHugePages(scratch.get(), n * sizeof(KeyEntry));
    KeyEntry *from = entries;
    KeyEntry *to = scratch.get();
    struct Piece
    {
        size_t firstBegin, firstEnd, secondBegin, secondEnd;
        size_t out; // after everything of both runs that sorts before it
    };
    while (runs.size() > 2) {
        std::vector<Piece> pieces;
        std::vector<size_t> merged{0};
        for (size_t run = 0; run + 1 < runs.size(); run += 2) {
            const size_t begin = runs[run];
            const size_t middle = runs[run + 1];
            const size_t end = run + 2 < runs.size() ? runs[run + 2] : middle;
            size_t first = begin;
            size_t second = middle;
            for (int piece = 1; piece <= parts; ++piece) {
                const size_t firstEnd = piece == parts ? middle : begin + (middle - begin) * static_cast<size_t>(piece)
                                                                        / static_cast<size_t>(parts);
                const size_t secondEnd =
                    firstEnd == middle
                        ? end
                        : static_cast<size_t>(std::lower_bound(from + second, from + end, from[firstEnd], less) - from);
                pieces.push_back({first, firstEnd, second, secondEnd, first + second - middle});
                first = firstEnd;
                second = secondEnd;
            }
            merged.push_back(end);
        }
        runParts(parts, [&](int part) {
            for (size_t i = static_cast<size_t>(part); i < pieces.size(); i += static_cast<size_t>(parts)) {
                const Piece &p = pieces[i];
                std::merge(from + p.firstBegin, from + p.firstEnd, from + p.secondBegin, from + p.secondEnd,
                           to + p.out, less);
            }
        });
        std::swap(from, to);
        runs = std::move(merged);
    }
    return from;
}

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
    // company, by company company + last + first; each key a view into the
    // buffer its part read it into, indexed by store position.
    const std::uint16_t idents[3] = {byName ? PropId::LastName : PropId::Company,
                                    byName ? PropId::FirstName : PropId::LastName,
                                    byName ? PropId::Company : PropId::FirstName};
    const size_t positions = static_cast<size_t>(std::max(store.recordCount(), 0));
    // A long list is worked on in a few parts at once: each reads the keys of
    // a run of positions into a buffer of its own.
    const int parts = partsFor(std::max(positions, n), ParallelFrom, MostParts);
    const auto bound = [parts](size_t total, int part) {
        return total * static_cast<size_t>(part) / static_cast<size_t>(parts);
    };
    // The entries to sort: one per contact of the order, by its store position
    // (a position the store no longer holds sorts with an empty key).
    size_t keySlots = positions;
    for (const int position : state.sortOrder)
        keySlots = std::max(keySlots, static_cast<size_t>(position) + 1);
    std::vector<std::u16string_view> keys(keySlots);
    std::vector<std::u16string> buffers(static_cast<size_t>(parts));
    runParts(parts, [&](int part) {
        const size_t from = bound(positions, part);
        const size_t to = bound(positions, part + 1);
        std::u16string &buffer = buffers[static_cast<size_t>(part)];
        buffer.reserve((to - from) * 24);
        preferHugePages(buffer.data(), buffer.capacity() * sizeof(char16_t));
        std::vector<std::pair<size_t, size_t>> spans(to - from);
        for (size_t r = from; r < to; ++r) {
            // Records lie one after another, but a few lines apart: the
            // processor is asked for the next ones ahead of their reading.
            store.prefetchPlace(static_cast<int>(r + 2 * KeysAhead));
            store.prefetch(static_cast<int>(r + KeysAhead));
            RecordView::Property found[3];
            bool have[3] = {false, false, false};
            int missing = 3;
            store.listRecordAt(static_cast<int>(r)).visit([&](const RecordView::Property &property) {
                for (int i = 0; i < 3; ++i) {
                    if (property.ident == idents[i] && !have[i]) {
                        found[i] = property;
                        have[i] = true;
                        --missing;
                    }
                }
                return missing > 0;
            });
            const size_t start = buffer.size();
            for (int i = 0; i < 3; ++i) {
                if (have[i])
                    appendFolded(found[i], buffer);
            }
            spans[r - from] = {start, buffer.size() - start};
        }
        // The buffer no longer grows: the views into it hold.
        for (size_t r = from; r < to; ++r)
            keys[r] = std::u16string_view(buffer.data() + spans[r - from].first, spans[r - from].second);
    });

    // Left uninitialised: the parts fill it at once, each faulting in its own
    // pages.
    const std::unique_ptr<KeyEntry[]> entries(new KeyEntry[n]);
    preferHugePages(entries.get(), n * sizeof(KeyEntry));
    runParts(parts, [&](int part) {
        for (size_t k = bound(n, part); k < bound(n, part + 1); ++k) {
            const auto position = static_cast<std::uint32_t>(state.sortOrder[k]);
            const std::u16string_view key = keys[position];
            std::array<std::uint64_t, PackCount> packs{};
            for (size_t i = 0; i < 4 * PackCount; ++i)
                packs[i / 4] = (packs[i / 4] << 16) | (i < key.size() ? key[i] : 0u);
            entries[k] = {packs, position};
        }
    });
    const KeyLess keyLess{keys};

    // The Shell sort's moves depend only on how keys compare, so it runs on the
    // keys' ranks, equal keys sharing a rank, which one O(n log n) sort gives
    // (any: equal keys need no order among themselves).
    std::unique_ptr<KeyEntry[]> scratch;
    const KeyEntry *sorted = sortEntries(entries.get(), n, parts, keyLess, scratch);
    // An entry starts a new rank where it sorts after the one before it.
    std::vector<char> startsRank(n);
    runParts(parts, [&](int part) {
        for (size_t i = std::max<size_t>(bound(n, part), 1); i < bound(n, part + 1); ++i)
            startsRank[i] = keyLess(sorted[i - 1], sorted[i]) ? 1 : 0;
    });
    std::vector<int> rank(keySlots);
    bool ties = false;
    int current = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            if (startsRank[i])
                ++current;
            else
                ties = true;
        }
        rank[static_cast<size_t>(sorted[i].position)] = current;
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
