#include "widgets/DetailFont.h"

#include <QFontMetricsF>

#include <cmath>

QFont detailFont(int fontWeight)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    // Text is measured and drawn without kerning, character by character.
    font.setKerning(false);
    font.setWeight(fontWeight >= 700 ? QFont::Bold : static_cast<QFont::Weight>(std::clamp(fontWeight, 100, 900)));
    // Narrow the face until its average character is 5 pixels wide.
    const qreal average = QFontMetricsF(font).averageCharWidth();
    if (average > 0)
        font.setStretch(std::clamp(static_cast<int>(std::lround(500.0 / average)), 50, 200));
    return font;
}
