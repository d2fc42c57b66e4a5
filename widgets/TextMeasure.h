#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <vector>

// Measures texts in the contact list's font, as QFontMetrics::horizontalAdvance
// does, but fast enough to fit every row of a long list.
//
// The list font does not kern, so for text that is not shaped in context the
// width of a text is the rounded sum of its characters' advances; those are
// looked up once per character. Text that may be shaped in context (surrogate
// pairs, combining marks, scripts written right to left or joined) is measured
// by the font metrics directly.
class TextMeasure
{
public:
    explicit TextMeasure(const QFont &font);

    // The pixel width of `text`, equal to QFontMetrics(font).horizontalAdvance(text).
    int width(QStringView text) const;

private:
    double advance(char16_t unit) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    mutable std::vector<double> m_advances; // by code unit; negative while unknown
};
