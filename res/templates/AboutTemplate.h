#pragma once

// Dialog 100, the About box, 175 x 35 dialog units: the program's picture at
// the left, the version and copyright lines beside it, OK at the right.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control AboutControls[] = {
    {0, Kind::Picture, nullptr, 7, 7, 22, 20, &Texts::AppTitle},
    {0, Kind::Text, &Texts::AboutVersion, 32, 7, 80, 9},
    {0, Kind::Text, &Texts::AboutCopyright, 32, 19, 80, 9},
    {Ids::IDOK, Kind::Button, &Texts::OkButton, 114, 7, 54, 13, nullptr, 0, DefaultButton},
};

inline constexpr Dialog About{Ids::IDD_ABOUTBOX, &Texts::AboutCaption, 175, 35, AboutControls};

} // namespace Templates
