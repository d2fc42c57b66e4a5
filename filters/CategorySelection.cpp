/*
 * Turns category names and a stored selection text into sorted entries and row numbers for a list.
 * listEntries builds the entries, preselection yields the names to mark, and rowsOf maps those
 * names to rows of the entries; reversed works on row numbers alone. The functions share no state.
 */
#include "filters/CategorySelection.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace CategorySelection {

QStringList listEntries(const QStringList &names, int count)
{
    const qsizetype considered = std::clamp<qsizetype>(count, 0, names.size());
    QStringList entries;
    entries.reserve(considered);
    // Empty names are counted in `considered` but not listed: with count 2, {"b", "", "A"} gives
    // only "b".
    for (qsizetype i = 0; i < considered; ++i) {
        if (!names.at(i).isEmpty())
            entries.append(names.at(i));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // "Work" and "work" are equal when folded, so code units decide and "Work" comes first.
        return folded != 0 ? folded < 0 : a < b;
    });
    return entries;
}

QStringList preselection(const QString &selectionText, const QStringList &selectedNames, int selectedCount)
{
    if (selectionText == QLatin1String("~"))
        return selectedNames.mid(0, std::clamp<qsizetype>(selectedCount, 0, selectedNames.size()));
    if (!selectionText.contains(QLatin1Char(',')))
        return {selectionText};
    // "Work, Home" gives "Work" and "Home". Trailing spaces stay, and "a,,b" keeps an empty piece,
    // which matches no row of listEntries.
    QStringList pieces = selectionText.split(QLatin1Char(','));
    for (QString &piece : pieces) {
        qsizetype blanks = 0;
        while (blanks < piece.size() && piece.at(blanks) == QLatin1Char(' '))
            ++blanks;
        piece.remove(0, blanks);
    }
    return pieces;
}

QList<int> rowsOf(const QStringList &entries, const QStringList &names)
{
    QHash<QString, int> firstRow;
    firstRow.reserve(entries.size());
    // Walking backwards lets the lowest row overwrite later duplicates: for {"Home", "Work",
    // "Work"} the name "Work" ends at row 1.
    for (qsizetype row = entries.size() - 1; row >= 0; --row)
        firstRow.insert(entries.at(row), int(row));
    QList<int> rows;
    for (const QString &name : names) {
        const auto found = firstRow.constFind(name);
        if (found != firstRow.constEnd())
            rows.append(found.value());
    }
    std::sort(rows.begin(), rows.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<int> reversed(int rowCount, const QList<int> &selectedRows)
{
    // The set holds each valid row once, so the size reserved below is exact. Of 4 rows with {1,
    // 1, 7} selected, only 1 counts and the result is 0, 2, 3.
    QSet<int> selected;
    for (int row : selectedRows) {
        if (row >= 0 && row < rowCount)
            selected.insert(row);
    }
    if (selected.isEmpty())
        return {};
    QList<int> rows;
    rows.reserve(rowCount - selected.size());
    for (int row = 0; row < rowCount; ++row) {
        if (!selected.contains(row))
            rows.append(row);
    }
    return rows;
}

} // namespace CategorySelection
