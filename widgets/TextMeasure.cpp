#include "widgets/TextMeasure.h"

#include <QFontMetrics>

#include <cmath>

namespace {

// Characters whose advance never depends on their neighbours in an unkerned
// font: Latin, Greek and Cyrillic letters and the common punctuation, but no
// combining marks.
bool measuredAlone(char16_t unit)
{
    if (unit < 0x0300)
        return true;
    if (QChar::isSurrogate(unit) || !(unit < 0x0590 || (unit >= 0x1E00 && unit < 0x2000)))
        return false;
    const QChar::Category category = QChar::category(static_cast<char32_t>(unit));
    return category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
        && category != QChar::Mark_Enclosing;
}

} // namespace

TextMeasure::TextMeasure(const QFont &font) : m_font(font), m_metrics(font), m_advances(0x10000, -1.0) {}

double TextMeasure::advance(char16_t unit) const
{
    double &cached = m_advances[unit];
    if (cached < 0)
        cached = m_metrics.horizontalAdvance(QChar(unit));
    return cached;
}

int TextMeasure::width(QStringView text) const
{
    double total = 0;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (!measuredAlone(unit))
            return QFontMetrics(m_font).horizontalAdvance(text.toString());
        total += advance(unit);
    }
    // Advances are whole 64ths of a pixel, so the sum is exact; halves round up.
    return static_cast<int>(std::floor(total + 0.5));
}
