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

namespace {

bool sortsByKeys(SortMode mode) { return mode == SortMode::Name || mode == SortMode::Company; }

// Sorts state.sortOrder as sortList says; `ties` (when given) receives, for
// each entry of the sorted order, whether its key equals the next one's.
void sortByKeys(const ContactStore &store, BrowserState &state, std::vector<char> *ties);

} // namespace

void makeListOrder(const ContactStore &store, BrowserState &state, bool sort)
{
    state.recordCount = store.recordCount();
    initSortOrder(state);
    const bool byKeys = sort && sortsByKeys(state.currentSortMode);
    if (byKeys)
        sortByKeys(store, state, &state.sortTies);
    state.orderRevision = store.revision();
    state.orderSortMode = byKeys ? state.currentSortMode : SortMode::Default;
    state.orderFollowsStore = true;
}

void initSortOrder(BrowserState &state)
{
    state.sortOrder.resize(static_cast<size_t>(state.recordCount));
    std::iota(state.sortOrder.begin(), state.sortOrder.end(), 0);
    state.orderFollowsStore = false;
    state.sortTies.clear();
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

// Reads sort keys: a contact's three texts folded and joined, by name last +
// first + company, by company company + last + first.
class KeyReader
{
public:
    explicit KeyReader(bool byName)
        : m_idents{byName ? PropId::LastName : PropId::Company, byName ? PropId::FirstName : PropId::LastName,
                   byName ? PropId::Company : PropId::FirstName}
    {
    }

    // Appends the key of `record` to `out`.
    void append(const RecordView &record, std::u16string &out) const
    {
        RecordView::Property parts[3];
        bool found[3] = {false, false, false};
        int missing = 3;
        record.visit([&](const RecordView::Property &property) {
            for (int i = 0; i < 3; ++i) {
                if (property.ident == m_idents[i] && !found[i]) {
                    parts[i] = property;
                    found[i] = true;
                    --missing;
                }
            }
            return missing > 0;
        });
        for (int i = 0; i < 3; ++i) {
            if (found[i])
                appendFolded(parts[i], out);
        }
    }

private:
    std::uint16_t m_idents[3];
};

} // namespace

void sortList(const ContactStore &store, BrowserState &state)
{
    // The order sorted may be any order: it no longer follows the store.
    sortByKeys(store, state, nullptr);
    state.orderFollowsStore = false;
    state.sortTies.clear();
}

namespace {

void sortByKeys(const ContactStore &store, BrowserState &state, std::vector<char> *ties)
{
    const bool byName = state.currentSortMode == SortMode::Name;
    if (!byName && state.currentSortMode != SortMode::Company)
        return;
    const size_t n = state.sortOrder.size();

    // The key of a contact is its three texts joined, by name last + first +
    // company, by company company + last + first; each key a view into the
    // buffer its part read it into, indexed by store position.
    const KeyReader keyReader(byName);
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
            const size_t start = buffer.size();
            keyReader.append(store.listRecordAt(static_cast<int>(r)), buffer);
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
    bool equalKeys = false;
    int current = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            if (startsRank[i])
                ++current;
            else
                equalKeys = true;
        }
        rank[static_cast<size_t>(sorted[i].position)] = current;
    }

    std::vector<int> order(state.sortOrder.begin(), state.sortOrder.begin() + static_cast<long>(n));
    if (!equalKeys) {
        // With all keys distinct every correct sort gives the same order.
        std::sort(order.begin(), order.end(),
                  [&rank](int a, int b) { return rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)]; });
    } else {
        shellSortByRank(order, rank);
    }
    std::copy(order.begin(), order.end(), state.sortOrder.begin());
    if (ties) {
        ties->assign(n, 0);
        for (size_t k = 0; equalKeys && k + 1 < n; ++k)
            (*ties)[k] = rank[static_cast<size_t>(order[k])] == rank[static_cast<size_t>(order[k + 1])];
    }
}

} // namespace

namespace {

// Follows the Shell sort for one group at a time (see shellSortGroup),
// keeping its counts from group to group.
class GroupSort
{
public:
    void run(const std::vector<int> &rank, int from, int to, std::vector<int> &out);

private:
    struct Member
    {
        long place; // where the entry stands
        int entry;  // the index it started at
    };
    // Moves the members to where a pass with `gap` puts them: in each chain,
    // after those below the group (m_below), in the order they stood.
    void placeMembers(long gap);

    std::vector<int> m_below; // by chain of the last pass: its entries below the group
    std::vector<int> m_next;
    std::vector<int> m_steps;
    std::vector<Member> m_members;
};

void GroupSort::placeMembers(long gap)
{
    std::sort(m_members.begin(), m_members.end(), [gap](const Member &a, const Member &b) {
        const long chainA = a.place % gap;
        const long chainB = b.place % gap;
        return chainA != chainB ? chainA < chainB : a.place < b.place;
    });
    long chain = -1;
    long rank = 0;
    for (Member &member : m_members) {
        const long own = member.place % gap;
        if (own != chain) {
            chain = own;
            rank = 0;
        }
        member.place = own + (m_below[static_cast<size_t>(own)] + rank) * gap;
        ++rank;
    }
}

void GroupSort::run(const std::vector<int> &rank, int from, int to, std::vector<int> &out)
{
    out.clear();
    m_members.clear();
    const long n = static_cast<long>(rank.size());
    const auto inGroup = [from, width = static_cast<unsigned>(to) - static_cast<unsigned>(from)](int value) {
        return static_cast<unsigned>(value) - static_cast<unsigned>(from) < width;
    };
    if (n < 2) {
        for (long i = 0; i < n; ++i) {
            if (inGroup(rank[static_cast<size_t>(i)]))
                out.push_back(static_cast<int>(i));
        }
        return;
    }
    // The first pass sorts chains of the entries as they start.
    long gap = n == 2 ? 1 : (n - 1) / 2;
    m_below.assign(static_cast<size_t>(gap), 0);
    for (long start = 0; start < n; start += gap) {
        const long end = std::min(n, start + gap);
        for (long i = start; i < end; ++i) {
            const int value = rank[static_cast<size_t>(i)];
            m_below[static_cast<size_t>(i - start)] += value < from;
            if (inGroup(value)) [[unlikely]]
                m_members.push_back(Member{i, static_cast<int>(i)});
        }
    }
    placeMembers(gap);
    // Each later pass takes the chains the pass before left sorted: entry k of
    // chain c stands at c + k * gap, the ones below the group first.
    while (gap > 1) {
        const long next = gap / 2;
        m_next.assign(static_cast<size_t>(next), 0);
        if (gap % 2 == 0) {
            // Chains c and c + next become one.
            for (long c = 0; c < next; ++c)
                m_next[static_cast<size_t>(c)] = m_below[static_cast<size_t>(c)] + m_below[static_cast<size_t>(c + next)];
        } else {
            // gap = 2 next + 1: entry k of chain c goes to chain (c + k) % next,
            // so the k below the group of a chain go to k chains in turn.
            m_steps.assign(static_cast<size_t>(next) + 1, 0);
            long everyChain = 0;
            for (long c = 0; c < gap; ++c) {
                long below = m_below[static_cast<size_t>(c)];
                if (below == 0)
                    continue;
                if (below >= next) {
                    everyChain += below / next;
                    below %= next;
                }
                const long first = c < next ? c : c < 2 * next ? c - next : c - 2 * next;
                const long last = first + below;
                ++m_steps[static_cast<size_t>(first)];
                if (last <= next) {
                    --m_steps[static_cast<size_t>(last)];
                } else {
                    --m_steps[static_cast<size_t>(next)];
                    ++m_steps[0];
                    --m_steps[static_cast<size_t>(last - next)];
                }
            }
            long running = 0;
            for (long c = 0; c < next; ++c) {
                running += m_steps[static_cast<size_t>(c)];
                m_next[static_cast<size_t>(c)] = static_cast<int>(everyChain + running);
            }
        }
        m_below.swap(m_next);
        gap = next;
        placeMembers(gap);
    }
    std::sort(m_members.begin(), m_members.end(), [](const Member &a, const Member &b) { return a.place < b.place; });
    for (const Member &member : m_members)
        out.push_back(member.entry);
}

// The Shell sort over the ranks of `order`'s keys (equal where `ties` says
// so), from the store's order, as sortList would leave them; the ties stay
// where they are.
void sortByRanks(std::vector<int> &order, const std::vector<char> &ties)
{
    std::vector<int> rank(order.size());
    int current = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        rank[static_cast<size_t>(order[k])] = current;
        if (!ties[k])
            ++current;
    }
    std::iota(order.begin(), order.end(), 0);
    shellSortByRank(order, rank);
}

// The maximal run of tied entries of `ties` that holds entry `k`: [first, last).
std::pair<size_t, size_t> tiedRun(const std::vector<char> &ties, size_t k)
{
    size_t first = k;
    while (first > 0 && ties[first - 1])
        --first;
    size_t last = k + 1;
    while (last < ties.size() && ties[last - 1])
        ++last;
    return {first, last};
}

} // namespace

std::vector<int> shellSortGroup(const std::vector<int> &rank, int from, int to)
{
    std::vector<int> out;
    GroupSort().run(rank, from, to, out);
    return out;
}

bool moveListOrder(const ContactStore &store, BrowserState &state, const std::vector<StoreChange> &changes)
{
    // Contacts placed one by one; more are sorted again.
    constexpr size_t MovedAtMost = 16;
    // Groups of equal keys followed one by one; more go through the Shell
    // sort over ranks.
    constexpr size_t GroupsAtMost = 8;

    const SortMode mode = state.currentSortMode;
    const bool byKeys = sortsByKeys(mode);
    const size_t before = state.sortOrder.size();
    if (!state.orderFollowsStore || state.orderSortMode != (byKeys ? mode : SortMode::Default)
        || before != static_cast<size_t>(std::max(state.recordCount, 0)) || (byKeys && state.sortTies.size() != before))
        return false;
    const PositionMap map(state.recordCount, changes);
    if (!map.isValid() || map.touched().size() > MovedAtMost || map.countAfter() != store.recordCount())
        return false;
    const int count = map.countAfter();
    const auto commit = [&](std::vector<int> order, std::vector<char> ties) {
        state.sortOrder = std::move(order);
        state.sortTies = std::move(ties);
        state.recordCount = count;
        state.orderRevision = store.revision();
    };
    if (!byKeys) {
        std::vector<int> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        commit(std::move(order), {});
        return true;
    }

    // The order without the touched and removed contacts, in positions now:
    // every key in it is as it was when the order was made.
    struct Moved
    {
        int position = 0;        // now
        size_t oldPlace = 0;     // where it stood before: before kept[oldPlace] (a rewritten contact)
        bool tiedBefore = false; // its old key equalled that of kept[oldPlace - 1]
        bool tiedAfter = false;  // ... and that of kept[oldPlace]
        std::u16string key;      // now
        size_t place = 0;        // among `kept`: the first whose key is not below its key
        bool equalsNext = false; // kept[place] has its key
    };
    const std::vector<int> &touched = map.touched();
    std::vector<Moved> moved(touched.size());
    for (size_t i = 0; i < touched.size(); ++i)
        moved[i].position = touched[i];
    std::vector<int> kept;
    std::vector<char> keptTies;
    kept.reserve(static_cast<size_t>(count));
    keptTies.reserve(static_cast<size_t>(count));
    bool tie = false;              // the old keys equal from the last entry kept to here
    std::vector<Moved *> sinceKept; // the moved contacts passed since the last entry kept
    for (size_t k = 0; k < before; ++k) {
        const int now = map.positionAfter(state.sortOrder[k]);
        const bool tiedAfter = state.sortTies[k] != 0;
        const auto touchedAt = std::lower_bound(touched.begin(), touched.end(), now);
        if (now < 0 || (touchedAt != touched.end() && *touchedAt == now)) {
            if (now >= 0) {
                Moved &m = moved[static_cast<size_t>(touchedAt - touched.begin())];
                m.oldPlace = kept.size();
                m.tiedBefore = !kept.empty() && tie;
                m.tiedAfter = true;
                sinceKept.push_back(&m);
            }
            for (Moved *passed : sinceKept)
                passed->tiedAfter = passed->tiedAfter && tiedAfter;
            tie = tie && tiedAfter;
            continue;
        }
        sinceKept.clear();
        if (!kept.empty())
            keptTies.back() = tie;
        kept.push_back(now);
        keptTies.push_back(0);
        tie = tiedAfter;
    }
    for (Moved *passed : sinceKept)
        passed->tiedAfter = false; // nothing kept after it

    // Each touched contact's place among the kept ones, by its key now.
    const KeyReader reader(mode == SortMode::Name);
    std::u16string probe;
    const auto keptKey = [&](size_t i) -> const std::u16string & {
        probe.clear();
        reader.append(store.listRecordAt(kept[i]), probe);
        return probe;
    };
    for (Moved &m : moved) {
        reader.append(store.listRecordAt(m.position), m.key);
        size_t low = 0;
        size_t high = kept.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (keptKey(middle) < m.key)
                low = middle + 1;
            else
                high = middle;
        }
        m.place = low;
        m.equalsNext = low < kept.size() && keptKey(low) == m.key;
    }
    // The equal keys of the kept contacts from kept index `i` on: [i, end).
    const auto equalRunFrom = [&](size_t i) {
        size_t end = i + 1;
        while (end < kept.size() && keptTies[end - 1])
            ++end;
        return end;
    };
    // The kept contacts whose keys equalled a moved contact's old key: [first, last).
    const auto oldEquals = [&](const Moved &m) {
        size_t first = m.oldPlace;
        size_t last = m.oldPlace;
        if (m.tiedBefore) {
            first = tiedRun(keptTies, m.oldPlace - 1).first;
            last = std::max(last, m.oldPlace);
        }
        if (m.tiedAfter)
            last = equalRunFrom(m.oldPlace);
        return std::pair<size_t, size_t>{first, last};
    };

    // One contact rewritten whose key keeps its place among the others: the
    // order stays as it was (what each group's order depends on is the same).
    if (map.keepsPositions() && moved.size() == 1) {
        const Moved &m = moved.front();
        const std::pair<size_t, size_t> was = oldEquals(m);
        const std::pair<size_t, size_t> now{m.place, m.equalsNext ? equalRunFrom(m.place) : m.place};
        if (was == now) {
            state.orderRevision = store.revision();
            return true;
        }
    }

    // The moved contacts in among the kept ones, by key; entries with equal
    // keys tied, their order among themselves still to be found.
    std::sort(moved.begin(), moved.end(), [](const Moved &a, const Moved &b) {
        if (a.place != b.place)
            return a.place < b.place;
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    });
    std::vector<int> order;
    std::vector<char> ties;
    order.reserve(static_cast<size_t>(count));
    ties.reserve(static_cast<size_t>(count));
    std::vector<size_t> movedAt(moved.size()); // their indexes in `order`
    size_t next = 0;
    for (size_t i = 0; i <= kept.size(); ++i) {
        while (next < moved.size() && moved[next].place == i) {
            const Moved &m = moved[next];
            movedAt[next] = order.size();
            order.push_back(m.position);
            const bool beforeAnother = next + 1 < moved.size() && moved[next + 1].place == i;
            ties.push_back(beforeAnother ? moved[next + 1].key == m.key : m.equalsNext);
            ++next;
        }
        if (i < kept.size()) {
            order.push_back(kept[i]);
            ties.push_back(keptTies[i]);
        }
    }
    // Where kept index `i` stands in `order`.
    const auto orderIndexOfKept = [&](size_t i) {
        size_t before = 0;
        while (before < moved.size() && moved[before].place <= i)
            ++before;
        return i + before;
    };

    const bool anyTie = std::any_of(ties.begin(), ties.end(), [](char t) { return t != 0; });
    if (!anyTie) {
        commit(std::move(order), std::move(ties));
        return true;
    }
    if (!map.keepsPositions()) {
        // Every group's order depends on the count and on where each contact
        // starts, and those changed.
        sortByRanks(order, ties);
        commit(std::move(order), std::move(ties));
        return true;
    }

    // The groups of equal keys whose order may have changed, by their first
    // index in `order`: those a moved contact is in now, those it left, and
    // those between where it stood and where it stands.
    std::vector<size_t> groups;
    bool tooMany = false;
    const auto addGroupAt = [&](size_t orderIndex) {
        const std::pair<size_t, size_t> run = tiedRun(ties, orderIndex);
        if (run.second - run.first < 2 || std::find(groups.begin(), groups.end(), run.first) != groups.end())
            return;
        groups.push_back(run.first);
        tooMany = groups.size() > GroupsAtMost;
    };
    for (size_t i = 0; i < moved.size() && !tooMany; ++i) {
        const Moved &m = moved[i];
        addGroupAt(movedAt[i]);
        const std::pair<size_t, size_t> was = oldEquals(m);
        if (was.second - was.first >= 2)
            addGroupAt(orderIndexOfKept(was.first));
        // The kept contacts from `from` to `to` were on one side of it and are
        // on the other now.
        const size_t from = std::min(m.oldPlace, m.place);
        const size_t to = std::max(m.oldPlace, m.place);
        for (size_t k = from; k < to && !tooMany; k = equalRunFrom(k)) {
            if (keptTies[k] || (k > 0 && keptTies[k - 1]))
                addGroupAt(orderIndexOfKept(k));
        }
    }
    if (tooMany) {
        sortByRanks(order, ties);
        commit(std::move(order), std::move(ties));
        return true;
    }
    if (!groups.empty()) {
        std::vector<int> indexOf(static_cast<size_t>(count));
        for (size_t k = 0; k < order.size(); ++k)
            indexOf[static_cast<size_t>(order[k])] = static_cast<int>(k);
        GroupSort group;
        std::vector<int> members;
        for (const size_t first : groups) {
            const size_t last = tiedRun(ties, first).second;
            group.run(indexOf, static_cast<int>(first), static_cast<int>(last), members);
            std::copy(members.begin(), members.end(), order.begin() + static_cast<std::ptrdiff_t>(first));
        }
    }
    commit(std::move(order), std::move(ties));
    return true;
}
