#pragma once

// Colours as the settings file and the colour dialogs carry them: one 32-bit
// value 0x00BBGGRR (red in the low byte, then green, then blue; the top byte
// is zero).

#include <QtGlobal>

// The colour of `red`, `green` and `blue`, each clamped to 0..255 first, so
// that a value out of range gives the nearest colour rather than spilling into
// the next byte.
constexpr quint32 colorRef(int red, int green, int blue)
{
    const auto byte = [](int value) { return quint32(value < 0 ? 0 : value > 255 ? 255 : value); };
    return byte(red) | (byte(green) << 8) | (byte(blue) << 16);
}

// The red, green and blue bytes of `colour`; the top byte is ignored.
constexpr int redOf(quint32 colour) { return int(colour & 0xFFu); }
constexpr int greenOf(quint32 colour) { return int((colour >> 8) & 0xFFu); }
constexpr int blueOf(quint32 colour) { return int((colour >> 16) & 0xFFu); }
