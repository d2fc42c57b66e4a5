#pragma once

// Form and dialog templates are laid out in dialog units of the 8-point form
// font: one unit is 3/2 pixel across and 13/8 pixel down. Each edge of a
// rectangle is mapped on its own and rounded half away from zero, so adjacent
// controls stay adjacent.

#include <QRect>

namespace DialogUnits {

constexpr int toPixelsX(int units)
{
    const int scaled = units * 3;
    return scaled >= 0 ? (scaled + 1) / 2 : -((-scaled + 1) / 2);
}

constexpr int toPixelsY(int units)
{
    const int scaled = units * 13;
    return scaled >= 0 ? (scaled + 4) / 8 : -((-scaled + 4) / 8);
}

// The pixel rectangle of a template rectangle given as x, y, width, height in units.
inline QRect toPixels(int x, int y, int width, int height)
{
    const int left = toPixelsX(x);
    const int top = toPixelsY(y);
    return QRect(left, top, toPixelsX(x + width) - left, toPixelsY(y + height) - top);
}

} // namespace DialogUnits
