/*
 * Folds text to upper case one UTF-16 code unit at a time and orders texts by the folded units.
 */
#include "data/TextOrder.h"

#include <algorithm>

char16_t foldNonAscii(char16_t unit)
{
    // Half of a surrogate pair is no character by itself, so it has no upper case.
    if (QChar::isSurrogate(unit))
        return unit;
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(unit));
    return upper > 0xFFFF ? unit : static_cast<char16_t>(upper);
}

const std::array<unsigned char, 256> &latin1Folds()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> folded{};
        for (int unit = 1; unit < 256; ++unit) {
            const char16_t fold = foldUnit(static_cast<char16_t>(unit));
            // U+00FF folds to U+0178, which does not fit a byte, so its entry is 0.
            folded[static_cast<size_t>(unit)] = fold < 0x100 ? static_cast<unsigned char>(fold) : 0;
        }
        return folded;
    }();
    return table;
}

QString foldCase(const QString &text)
{
    QString folded(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = foldUnit(in[i]);
    return folded;
}

bool foldedLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    // Folds only up to the first difference; with none, the shorter text is less, and equal folds
    // give false both ways.
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = foldUnit(a.at(i).unicode());
        const char16_t y = foldUnit(b.at(i).unicode());
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}
