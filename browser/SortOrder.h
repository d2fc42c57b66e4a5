#pragma once

// The list order: a permutation of store positions, left in the store's order
// or sorted by company or by name on case-folded keys.

#include "data/StoreChanges.h"

#include <vector>

#include <QString>

class ContactStore;
struct BrowserState;

// Makes the list order for the contacts the store holds now: sets
// recordCount, puts the records in the store's order and, with `sort`, sorts
// them by the current sort mode; orderRevision becomes the store's revision.
// The order then follows the store (orderFollowsStore), for moveListOrder.
void makeListOrder(const ContactStore &store, BrowserState &state, bool sort = true);

// sortOrder[k] = k for every record (recordCount of them).
void initSortOrder(BrowserState &state);

// Sorts sortOrder by the state's current sort mode: "Name" orders by last name,
// first name, company; "Company" by company, last name, first name (the three
// texts case-folded and joined without separators, compared by code units).
// Other modes leave the order as it is, and read nothing. The keys are read
// from the store's records for this sort only (a long list in a few parts at
// once, on up to four threads). Contacts with equal keys end in the order a Shell sort with halving
// gaps (first gap (n - 1) / 2, or 1 for two contacts) leaves them.
void sortList(const ContactStore &store, BrowserState &state);

// Brings the order makeListOrder made at orderRevision in step with the
// contacts now, after `changes` (the store's changes since orderRevision):
// exactly the order makeListOrder would make now, equal keys included,
// without sorting again. Each changed contact's key is read and placed by a
// binary search; where a contact joins, leaves or passes contacts with equal
// keys, their order is found by following the Shell sort for that group alone
// (one pass over the positions a group). Past a few such groups, and when
// contacts were added or removed while some keys are equal (every group's
// order may then change), the Shell sort runs over the keys' ranks, which
// reads no key (about 12 ms at 100 000 contacts). False, changing nothing,
// when the order does not follow the store for the current sort mode or more
// than a few contacts changed: makeListOrder then makes it whole.
bool moveListOrder(const ContactStore &store, BrowserState &state, const std::vector<StoreChange> &changes);

// The Shell sort itself over ranks: `order` holds indexes into `rank`, and two
// entries are in order when the lower one's rank is less than or equal to the
// higher one's. A long order's passes with wide gaps run on a few threads,
// with the same outcome.
void shellSortByRank(std::vector<int> &order, const std::vector<int> &rank);

// Where that Shell sort, run over 0, 1, ..., rank.size() - 1, leaves one
// group of entries it takes for equal: those whose rank lies in [from, to).
// Gives the group's entries in the order the sort leaves them, found without
// sorting: each pass of the sort puts, in each of its chains, the entries
// below the group first, then the group's in the order they came, so a count
// of those below per chain and the group's own places are all a pass needs.
// One pass over `rank`, then passes over ever shorter counts.
std::vector<int> shellSortGroup(const std::vector<int> &rank, int from, int to);
