#include "browser/SortOrder.h"

#include "browser/BrowserState.h"
#include "browser/TextOrder.h"
#include "data/ContactStore.h"

#include <algorithm>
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
    const long n = static_cast<long>(order.size());
    long gap = n == 2 ? 1 : (n - 1) / 2;
    while (gap > 0) {
        for (long i = 0; i < n - gap; ++i) {
            for (long j = i; j >= 0; j -= gap) {
                const int lower = order[static_cast<size_t>(j)];
                const int higher = order[static_cast<size_t>(j + gap)];
                if (rank[static_cast<size_t>(lower)] <= rank[static_cast<size_t>(higher)])
                    break;
                order[static_cast<size_t>(j)] = higher;
                order[static_cast<size_t>(j + gap)] = lower;
            }
        }
        gap /= 2;
    }
}

void sortList(BrowserState &state)
{
    const bool byName = state.currentSortMode == QLatin1String("Name");
    if (!byName && state.currentSortMode != QLatin1String("Company"))
        return;
    const size_t n = std::min(state.sortOrder.size(), state.lastNameKeys.size());

    // The Shell sort's moves depend only on how keys compare, so it runs on the
    // keys' ranks: equal keys share a rank. The ranks come from one
    // O(n log n) sort of the concatenated keys.
    std::vector<QString> keys(n);
    for (size_t r = 0; r < n; ++r) {
        keys[r] = byName ? state.lastNameKeys[r] + state.firstNameKeys[r] + state.companyKeys[r]
                         : state.companyKeys[r] + state.lastNameKeys[r] + state.firstNameKeys[r];
    }
    std::vector<int> byKey(n);
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&keys](int a, int b) {
        return codeUnitLess(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
    });
    std::vector<int> rank(n);
    bool ties = false;
    int current = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && keys[static_cast<size_t>(byKey[i])] != keys[static_cast<size_t>(byKey[i - 1])])
            ++current;
        else if (i > 0)
            ties = true;
        rank[static_cast<size_t>(byKey[i])] = current;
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
