#pragma once

// The list order: a permutation of store positions, left in the store's order
// or sorted by company or by name on case-folded keys.

#include <vector>

#include <QString>

class ContactStore;
struct BrowserState;

// Reads last name, first name and company of every record into the state's key
// arrays (case-folded) and sets recordCount to the store's count. Run at
// start-up and whenever the store has changed since the keys were read.
void scanSortKeys(ContactStore &store, BrowserState &state);

// Re-reads the keys when the store changed since the last scan, so the sort
// always covers exactly the records the store holds now.
void refreshSortKeys(ContactStore &store, BrowserState &state);

// sortOrder[k] = k for every record.
void initSortOrder(BrowserState &state);

// Sorts sortOrder by the state's current sort mode: "Name" orders by last name,
// first name, company; "Company" by company, last name, first name (the keys
// concatenated without separators, compared by code units). Other modes leave
// the order as it is. Contacts with equal keys end in the order a Shell sort
// with halving gaps (first gap (n - 1) / 2, or 1 for two contacts) leaves them.
void sortList(BrowserState &state);

// The Shell sort itself over ranks: `order` holds indexes into `rank`, and two
// entries are in order when the lower one's rank is less than or equal to the
// higher one's.
void shellSortByRank(std::vector<int> &order, const std::vector<int> &rank);
