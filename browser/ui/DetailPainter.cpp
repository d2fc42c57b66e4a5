/*
 * Turns a computed drawing into strokes on a painter, in the fixed order lines, box, texts,
 * closing lines, so that each step lies over what was drawn before it.
 */
#include "browser/ui/DetailPainter.h"

#include "browser/DetailDrawing.h"
#include "browser/ui/BrowserForm.h"
#include "settings/AppSettings.h"
#include "widgets/DetailFont.h"

#include <QFontMetrics>
#include <QPainter>

using BrowserLook::fromColorRef;

void paintDetail(QPainter &painter, const DetailDrawing &drawing, const AppSettings &settings)
{
    const QPen browserPen(Qt::black, 0); // one pixel at any scale
    painter.setPen(browserPen);
    for (const QLine &line : drawing.lines)
        painter.drawLine(line);
    if (!drawing.box.isNull()) {
        painter.setBrush(fromColorRef(settings.viewBackColour));
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's size each way,
        // so a box 100 wide is passed on as 99.
        painter.drawRect(drawing.box.adjusted(0, 0, -1, -1));
    }

    const QFont font = detailFont(settings.fontWeight);
    painter.setFont(font);
    painter.setPen(fromColorRef(settings.viewTextColour));
    // drawText wants the baseline while `at` gives the top of the text: y 20 with an ascent of 12
    // is drawn at 32.
    const int ascent = QFontMetrics(font).ascent();
    for (const DrawnText &text : drawing.texts) {
        if (!text.text.isEmpty())
            painter.drawText(text.at.x(), text.at.y() + ascent, text.text);
    }

    painter.setPen(browserPen);
    for (const QLine &line : drawing.closingLines)
        painter.drawLine(line);
}
