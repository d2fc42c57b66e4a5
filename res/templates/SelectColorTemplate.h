/*
 * Constant data for the colour dialog in three linked parts: the control table, the dialog record
 * that refers to it, and a list of 24 colours. A swatch and its colour are joined only by the
 * offset k: the control is numbered IDC_COLOR_SWATCH_FIRST + k and the colour is entry k of the
 * list. The swatch numbers therefore have to stay consecutive, and no other control may use a
 * number in that range. The picture rows carry no colour themselves, so changing a swatch's colour
 * means changing the list, not the table.
 */
#pragma once

// Dialog 7000 "Select Color": 24 swatches at the left, the current colour and
// its red, green and blue values at the right, "Reset" below the swatches.
// The template has no OK; the title row gives one. Each value is one spin box
// (edit and arrows), covering the edit's place and its arrows'. 160 x 100
// dialog units, 240 pixels across.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"
#include "settings/ColorRef.h"

namespace Templates {

// Offsets do not follow the screen throughout. In the third column, x = 36, offsets 16 and 17
// stand at the top (y = 14 and 26) and 12 to 15 below them (y = 38 to 74). So the swatch at the
// top of that column takes entry 16, colorRef(146, 214, 239), and the one at y = 38 takes entry
// 12, colorRef(10, 128, 0). Look up a colour by control number, never by position. With 160 units
// across 240 pixels, a swatch 10 units wide comes to 15 pixels.
inline constexpr Control SelectColorControls[] = {
    {0, Kind::Text, &Texts::SelectColorLabel, 4, 1, 60, 10},
    {Ids::IDC_COLOR_SWATCH_FIRST + 0, Kind::Picture, nullptr, 4, 14, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 1, Kind::Picture, nullptr, 4, 26, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 2, Kind::Picture, nullptr, 4, 38, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 3, Kind::Picture, nullptr, 4, 50, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 4, Kind::Picture, nullptr, 4, 62, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 5, Kind::Picture, nullptr, 4, 74, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 6, Kind::Picture, nullptr, 20, 14, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 7, Kind::Picture, nullptr, 20, 27, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 8, Kind::Picture, nullptr, 20, 38, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 9, Kind::Picture, nullptr, 20, 50, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 10, Kind::Picture, nullptr, 20, 62, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 11, Kind::Picture, nullptr, 20, 74, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 12, Kind::Picture, nullptr, 36, 38, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 13, Kind::Picture, nullptr, 36, 50, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 14, Kind::Picture, nullptr, 36, 62, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 15, Kind::Picture, nullptr, 36, 74, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 16, Kind::Picture, nullptr, 36, 14, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 17, Kind::Picture, nullptr, 36, 26, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 18, Kind::Picture, nullptr, 51, 14, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 19, Kind::Picture, nullptr, 51, 26, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 20, Kind::Picture, nullptr, 51, 38, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 21, Kind::Picture, nullptr, 51, 50, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 22, Kind::Picture, nullptr, 51, 62, 10, 10, &Texts::SwatchName},
    {Ids::IDC_COLOR_SWATCH_FIRST + 23, Kind::Picture, nullptr, 51, 74, 10, 10, &Texts::SwatchName},
    {0, Kind::Text, &Texts::CurrentColorLabel, 73, 2, 60, 9},
    {Ids::IDC_CURRENT_COLOR, Kind::Picture, nullptr, 74, 12, 55, 24, &Texts::CurrentColorName},
    {0, Kind::Text, &Texts::RedLabel, 74, 44, 22, 9, nullptr, Ids::IDC_COLOR_RED},
    {Ids::IDC_COLOR_RED, Kind::Edit, nullptr, 97, 41, 35, 14, &Texts::RedLabel},
    {0, Kind::Text, &Texts::GreenLabel, 74, 61, 22, 9, nullptr, Ids::IDC_COLOR_GREEN},
    {Ids::IDC_COLOR_GREEN, Kind::Edit, nullptr, 97, 59, 35, 14, &Texts::GreenLabel},
    {0, Kind::Text, &Texts::BlueLabel, 74, 82, 22, 9, nullptr, Ids::IDC_COLOR_BLUE},
    {Ids::IDC_COLOR_BLUE, Kind::Edit, nullptr, 97, 79, 35, 14, &Texts::BlueLabel},
    {Ids::IDC_COLOR_RESET, Kind::Button, &Texts::ColorReset, 4, 87, 57, 10, nullptr, 0, NoAutoDefault},
};

// Adding a swatch takes a row in the table, the next offset and an entry in the list below. The
// list has a fixed length of 24: one entry too many does not compile, but one too few does, and
// the last entry is then silently 0.
inline constexpr Dialog SelectColor{Ids::IDD_SELECT_COLOR, &Texts::SelectColorCaption, 160, 100,
                                    SelectColorControls};

// The colour of swatch IDC_COLOR_SWATCH_FIRST + k is entry k.
inline constexpr quint32 SelectColorSwatches[24] = {
    colorRef(255, 255, 255), colorRef(0, 255, 255),   colorRef(255, 0, 255),   colorRef(0, 0, 255),
    colorRef(192, 192, 192), colorRef(128, 128, 128), colorRef(0, 128, 128),   colorRef(128, 0, 128),
    colorRef(0, 0, 128),     colorRef(255, 255, 0),   colorRef(0, 255, 0),     colorRef(128, 128, 0),
    colorRef(10, 128, 0),    colorRef(255, 0, 0),     colorRef(128, 0, 0),     colorRef(0, 0, 0),
    colorRef(146, 214, 239), colorRef(255, 128, 128), colorRef(255, 255, 150), colorRef(48, 100, 160),
    colorRef(120, 100, 160), colorRef(255, 128, 0),   colorRef(255, 0, 128),   colorRef(128, 0, 64),
};

} // namespace Templates
