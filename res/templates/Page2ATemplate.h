/*
 * Constant table for the mobile numbers page, where each label row is followed by the edit it
 * names and the edit's PropId says which number it holds.
 */
#pragma once

// Page 136 "Mobile" of the contact editor, 160 x 128 dialog units.

#include "data/FieldCatalogue.h"
#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// The numbers do not follow the rows, and 1015 and 1016 mean other properties on Page1, so go by
// PropId. Rows step by 12 units; the last box ends at 39 + 11 = 50, well above Cancel at 114.
inline constexpr Control Page2AControls[] = {
    {0, Kind::Text, &Texts::CellLabel, 1, 5, 41, 8, nullptr, 1015},
    {1015, Kind::Edit, nullptr, 43, 3, 115, 11, &Texts::CellLabel, 0, NoStyle, PropId::MobileTel},
    {0, Kind::Text, &Texts::PagerLabel, 1, 17, 41, 8, nullptr, 1016},
    {1016, Kind::Edit, nullptr, 43, 15, 115, 11, &Texts::PagerLabel, 0, NoStyle, PropId::Pager},
    {0, Kind::Text, &Texts::Cell2Label, 1, 29, 41, 8, nullptr, 1002},
    {1002, Kind::Edit, nullptr, 43, 27, 115, 11, &Texts::Cell2Label, 0, NoStyle, PropId::Mobile2Tel},
    {0, Kind::Text, &Texts::SatelliteLabel, 1, 41, 41, 8, nullptr, 1010},
    {1010, Kind::Edit, nullptr, 43, 39, 115, 11, &Texts::SatelliteLabel, 0, NoStyle, PropId::SatelliteTel},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 118, 114, 40, 12, nullptr, 0, NoAutoDefault},
};

inline constexpr Dialog Page2A{Ids::IDD_PAGE2A, &Texts::PageMobile, 160, 128, Page2AControls};

} // namespace Templates
