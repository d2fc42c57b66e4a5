#pragma once

#include <QString>

#include <array>

// The one case fold used by the sort keys, the search and the find box: each
// UTF-16 code unit is mapped to its simple upper-case form (a unit whose upper
// case lies outside the basic plane, and every surrogate, stays as it is). The
// fold keeps the length of the text, and the characters between 'Z' and 'a'
// ([ \ ] ^ _ `) sort after the letters.
QString foldCase(const QString &text);
char16_t foldNonAscii(char16_t unit);
inline char16_t foldUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
    return foldNonAscii(unit);
}
// The fold of each Latin-1 unit (U+0000..U+00FF) where it stays in Latin-1,
// for folding a text of such units byte by byte; 0 for the few whose fold
// lies beyond (and for the unit 0 itself), which such a fold must leave to
// foldUnit.
const std::array<unsigned char, 256> &latin1Folds();

// Strict order on UTF-16 code units taken as unsigned numbers, position by
// position; a proper prefix is the lesser. No locale rules.
inline bool codeUnitLess(QStringView a, QStringView b) { return a.compare(b) < 0; }
// The same order on the folded texts, without building them.
bool foldedLess(QStringView a, QStringView b);
