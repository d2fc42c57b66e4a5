#pragma once

// The choices of the multi-category dialog as plain functions over texts and
// row numbers, so that they can be checked without a window.

#include <QList>
#include <QString>
#include <QStringList>

namespace CategorySelection {

// The entries the dialog lists: the non-empty names among the first `count`
// of `names` (`count` is clamped to 0 .. names.size()), sorted without regard
// to case with ties broken by code units - the same order as the browser's
// category box. Duplicates are kept, each as its own entry.
QStringList listEntries(const QStringList &names, int count);

// The names to preselect. `selectionText` "~" means the first `selectedCount`
// of `selectedNames` (clamped to 0 .. selectedNames.size()); a text without a
// comma is one name; otherwise the text is split at every comma and the
// leading spaces of each piece are removed.
QStringList preselection(const QString &selectionText, const QStringList &selectedNames, int selectedCount);

// The rows of `entries` whose text equals one of `names` exactly (case
// matters), ascending and each once; a name not listed selects nothing. A name
// that is listed more than once selects its first row.
QList<int> rowsOf(const QStringList &entries, const QStringList &names);

// The selection "Reverse Selection" leaves among `rowCount` rows: with nothing
// selected the selection is kept as it is (empty); otherwise every row that
// was not selected, ascending. Rows outside 0 .. rowCount - 1 are ignored.
QList<int> reversed(int rowCount, const QList<int> &selectedRows);

} // namespace CategorySelection
