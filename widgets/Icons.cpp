/*
 * Paints the images with QPainter instead of loading picture files. Each tool button function
 * passes a lambda to toolIcon(), which supplies a cleared canvas and wraps the result in a QIcon,
 * so the lambdas hold only drawing commands in canvas pixels. The application picture takes its
 * own route: application() draws in a fixed 32 x 32 coordinate space scaled to the requested size,
 * and applicationIcon() gathers several sizes. Nothing is cached, so each call paints anew.
 */
#include "widgets/Icons.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace Icons {

namespace {

const QColor Ink(40, 40, 40);
const QColor Card(255, 255, 230);
const QColor Blue(30, 90, 200);
const QColor Green(20, 140, 40);
const QColor Red(200, 40, 40);
const QColor Yellow(240, 200, 40);

// A transparent tool button image drawn by `draw` on a 19 x 16 canvas.
QIcon toolIcon(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(ToolButtonWidth, ToolButtonHeight);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap goes into the icon; a painter should
        // no longer be active on a pixmap that is being copied.
        QPainter painter(&pixmap);
        draw(painter);
    }
    return QIcon(pixmap);
}

void drawCard(QPainter &p, const QRect &r)
{
    p.setPen(Ink);
    p.setBrush(Card);
    // With a one pixel pen the outline reaches one pixel past the rectangle's size: QRect(1, 3,
    // 12, 10) covers x 1 to 13 and y 3 to 13.
    p.drawRect(r);
}

} // namespace

QIcon addContact()
{
    return toolIcon([](QPainter &p) {
        drawCard(p, QRect(1, 3, 12, 10));
        p.setPen(Ink);
        p.drawLine(3, 6, 8, 6);
        p.drawLine(3, 9, 10, 9);
        // The plus, in the upper right corner over the card.
        p.fillRect(QRect(14, 1, 2, 8), Green);
        // fillRect adds no outline, so this bar covers x 11 to 18, ending exactly on the canvas's
        // last column.
        p.fillRect(QRect(11, 4, 8, 2), Green);
    });
}

QIcon editContact()
{
    return toolIcon([](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        // A pencil lying from lower left to upper right.
        QPainterPath body;
        body.moveTo(4, 13);
        body.lineTo(14, 3);
        body.lineTo(16, 5);
        body.lineTo(6, 15);
        body.closeSubpath();
        p.setPen(QPen(Ink, 1));
        p.setBrush(Yellow);
        p.drawPath(body);
        QPainterPath tip;
        tip.moveTo(4, 13);
        tip.lineTo(6, 15);
        tip.lineTo(2.5, 15.5);
        tip.closeSubpath();
        p.setBrush(Ink);
        p.drawPath(tip);
        p.setBrush(Red);
        // After the shift the square runs from (14, 2) to (16, 4), over the pencil's upper end.
        p.drawRect(QRectF(14.5, 1.5, 2, 2).translated(-0.5, 0.5));
    });
}

QIcon setView()
{
    return toolIcon([](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        // A pin: round head, collar, needle.
        p.setPen(QPen(Ink, 1));
        p.setBrush(Red);
        p.drawEllipse(QRectF(6, 1, 7, 7));
        p.drawRect(QRectF(7.5, 7.5, 4, 2));
        p.setPen(QPen(Ink, 1.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(9.5, 15));
    });
}

QIcon pageView()
{
    return toolIcon([](QPainter &p) {
        // A page with a folded corner and text lines.
        p.setPen(Ink);
        p.setBrush(Qt::white);
        const QPoint outline[] = {{4, 1}, {12, 1}, {15, 4}, {15, 14}, {4, 14}};
        p.drawPolygon(outline, 5);
        p.drawLine(12, 1, 12, 4);
        p.drawLine(12, 4, 15, 4);
        p.setPen(Blue);
        for (int y = 6; y <= 12; y += 2)
            p.drawLine(6, y, 13, y);
    });
}

QIcon selectView()
{
    return toolIcon([](QPainter &p) {
        // A column of small buttons beside list lines.
        for (int row = 0; row < 4; ++row) {
            // Rows start at y 1, 5, 9 and 13; the last button fills y 13 to 15, the bottom of the
            // canvas.
            const int y = 1 + row * 4;
            p.fillRect(QRect(1, y, 5, 3), Blue);
            p.setPen(Ink);
            p.drawLine(8, y + 1, 17, y + 1);
        }
    });
}

QPixmap application(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The divisor must be floating point: 48 / 32.0 gives 1.5, while integer division would give
    // 1, and 0 for size 16.
    p.scale(size / 32.0, size / 32.0);
    // An address card with a head and text lines.
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Card);
    p.drawRoundedRect(QRectF(2, 6, 28, 20), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawEllipse(QRectF(6, 9, 7, 7));
    // Angles count in sixteenths of a degree, so this is the upper half of the ellipse: shoulders
    // from y 16 to 22, inside the card.
    p.drawPie(QRectF(4, 16, 11, 12), 0, 180 * 16);
    p.setPen(QPen(Ink, 1.5));
    p.drawLine(QPointF(17, 12), QPointF(27, 12));
    p.drawLine(QPointF(17, 16), QPointF(27, 16));
    p.drawLine(QPointF(17, 20), QPointF(24, 20));
    return pixmap;
}

QIcon applicationIcon()
{
    QIcon icon;
    // Each size is painted separately, so Qt need not rescale one picture for these three.
    for (int size : {16, 32, 48})
        icon.addPixmap(application(size));
    return icon;
}

} // namespace Icons
