#include "widgets/DetailFont.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int CharacterHeight = 12;   // pixels
constexpr double AverageWidth = 5.0;  // pixels
constexpr int MinStretch = 50;
constexpr int MaxStretch = 200;

// How often each of 'a' to 'z' and then the blank occurs in text, in
// thousandths (they add up to 1000). The handheld's average character width
// weights the advances so; a face's OS/2 table held the same figure in
// xAvgCharWidth up to table version 2. From version 3 on that field averages
// every glyph of the face, and Qt's averageCharWidth reads it: for a face with
// many wide glyphs beyond the letters it comes out a fifth or more wider than
// the letters, and a font fitted to it draws text that much too narrow.
constexpr std::array<int, 27> LetterWeights = {
    64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2, 166,
};

// A bold face must leave at least this much more ink than the regular face on
// the same letters to count as visibly bold (a true bold face leaves half as
// much again or more).
constexpr double VisiblyBolder = 1.25;

// The face's own average in pixels from its OS/2 table, where the table keeps
// the letter-weighted figure (version 0 to 2); negative where the table is
// missing, too short, of a later version or holds no width.
double tableAverage(const QFont &font)
{
    const QRawFont face = QRawFont::fromFont(font);
    if (!face.isValid() || face.unitsPerEm() <= 0)
        return -1;
    const QByteArray table = face.fontTable("OS/2");
    if (table.size() < 4)
        return -1;
    const auto version = qFromBigEndian<quint16>(table.constData());
    const auto units = qFromBigEndian<qint16>(table.constData() + 2);
    if (version > 2 || units <= 0)
        return -1;
    return units * face.pixelSize() / face.unitsPerEm();
}

// The ink `font` leaves on the letters 'a' to 'z', dark on light: the sum of
// the coverage of every pixel, in whole pixels.
double inkOf(const QFont &font)
{
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    QImage image(static_cast<int>(std::ceil(metrics.horizontalAdvance(letters))) + 8,
                 static_cast<int>(std::ceil(metrics.height())) + 4, QImage::Format_Grayscale8);
    image.fill(255);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(4, 2 + metrics.ascent()), letters);
    }
    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - line[x];
    }
    return ink / 255.0;
}

// What detailFont adds to the requested font: the face to ask for by style
// name (empty: the one the weight resolves to) and the stretch.
struct Fitting
{
    QString styleName;
    int stretch = 100;
};

Fitting fit(QFont font)
{
    Fitting fitting;
    if (font.weight() >= QFont::Bold) {
        QFont regular = font;
        regular.setWeight(QFont::Normal);
        if (inkOf(font) < VisiblyBolder * inkOf(regular)) {
            // The bold face draws regular strokes: take the regular face by
            // name with the bold weight, which Qt draws emboldened.
            fitting.styleName = QFontInfo(regular).styleName();
            font.setStyleName(fitting.styleName);
        }
    }

    double natural = tableAverage(font);
    if (natural <= 0)
        natural = letterAverage(font);
    if (natural <= 0)
        return fitting; // a face without letters: left as it is
    fitting.stretch = std::clamp(static_cast<int>(std::lround(100 * AverageWidth / natural)), MinStretch, MaxStretch);
    font.setStretch(fitting.stretch);

    // A stretch may bring in another face of the family (a condensed one,
    // which Qt then scales from its own width, not the regular face's), so
    // measure what is drawn and correct once where it is off by more than the
    // rounding of the stretch.
    const double drawn = letterAverage(font);
    if (drawn > 0 && std::abs(drawn - AverageWidth) > 0.02 * AverageWidth)
        fitting.stretch = std::clamp(static_cast<int>(std::lround(fitting.stretch * AverageWidth / drawn)),
                                     MinStretch, MaxStretch);
    return fitting;
}

} // namespace

double letterAverage(const QFont &font)
{
    const QFontMetricsF metrics(font);
    double sum = 0;
    for (int i = 0; i < 26; ++i)
        sum += LetterWeights[i] * metrics.horizontalAdvance(QChar(u'a' + i));
    sum += LetterWeights[26] * metrics.horizontalAdvance(QChar(u' '));
    return sum / 1000.0;
}

QFont detailFont(int fontWeight)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(CharacterHeight);
    // Text is measured and drawn without kerning, character by character.
    font.setKerning(false);
    font.setWeight(fontWeight >= 700 ? QFont::Bold : static_cast<QFont::Weight>(std::clamp(fontWeight, 100, 900)));

    // The measurements hold for the face the request resolves to, which
    // changes when fonts are added to or removed from the process.
    struct Entry
    {
        int weight;
        QString family;
        QString style;
        Fitting fitting;
    };
    static std::vector<Entry> fitted;
    const QFontInfo resolved(font);
    const auto known = std::find_if(fitted.begin(), fitted.end(), [&](const Entry &entry) {
        return entry.weight == font.weight() && entry.family == resolved.family() && entry.style == resolved.styleName();
    });
    const Fitting fitting = known != fitted.end() ? known->fitting : fit(font);
    if (known == fitted.end())
        fitted.push_back({font.weight(), resolved.family(), resolved.styleName(), fitting});

    if (!fitting.styleName.isEmpty())
        font.setStyleName(fitting.styleName);
    font.setStretch(fitting.stretch);
    return font;
}
