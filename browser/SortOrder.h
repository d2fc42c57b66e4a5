#pragma once

// The list order: a permutation of store positions, left in the store's order
// or sorted by company or by name on case-folded keys.

#include <vector>

#include <QString>

class ContactStore;
struct BrowserState;

// Makes the list order for the contacts the store holds now: sets
// recordCount, puts the records in the store's order and, with `sort`, sorts
// them by the current sort mode; orderRevision becomes the store's revision.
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

// The Shell sort itself over ranks: `order` holds indexes into `rank`, and two
// entries are in order when the lower one's rank is less than or equal to the
// higher one's. A long order's passes with wide gaps run on a few threads,
// with the same outcome.
void shellSortByRank(std::vector<int> &order, const std::vector<int> &rank);
