#pragma once

// Page 137 "Web" of the contact editor, 160 x 128 dialog units: three e-mail
// addresses, then the web page address in a box of several lines below its
// label.

#include "data/FieldCatalogue.h"
#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control Page4Controls[] = {
    {0, Kind::Text, &Texts::Email1Label, 1, 5, 41, 8, nullptr, 1002},
    {1002, Kind::Edit, nullptr, 43, 3, 115, 11, &Texts::Email1Label, 0, NoStyle, PropId::Email1},
    {0, Kind::Text, &Texts::Email2Label, 1, 17, 41, 8, nullptr, 1010},
    {1010, Kind::Edit, nullptr, 43, 15, 115, 11, &Texts::Email2Label, 0, NoStyle, PropId::Email2},
    {0, Kind::Text, &Texts::Email3Label, 1, 29, 41, 8, nullptr, 1011},
    {1011, Kind::Edit, nullptr, 43, 27, 115, 11, &Texts::Email3Label, 0, NoStyle, PropId::Email3},
    {0, Kind::Text, &Texts::WebAddLabel, 2, 42, 60, 8, nullptr, 1024},
    {1024, Kind::TextBox, nullptr, 2, 51, 156, 36, &Texts::WebAddLabel, 0, NoStyle, PropId::WebPage},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 118, 114, 40, 12, nullptr, 0, NoAutoDefault},
};

inline constexpr Dialog Page4{Ids::IDD_PAGE4, &Texts::PageWeb, 160, 128, Page4Controls};

} // namespace Templates
