/*
 * Constant table for the telephone page, tying each edit to its property through a PropId and to
 * its label through a page-local number.
 */
#pragma once

// Page 135 "Tel" of the contact editor, 160 x 128 dialog units: the home
// numbers in a "Home" group above the business numbers in a "Business" group.

#include "data/FieldCatalogue.h"
#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// Positions count from the page's corner, not from the group box: the first business edit is at
// 58, inside the group that spans 49 to 107. A further row therefore means raising the group's
// height and moving what lies below by hand. Tel, Tel2 and Fax labels occur in both groups, so the
// edits carry names of their own, such as HomeTelName and BusinessTelName, to stay
// distinguishable.
inline constexpr Control Page2Controls[] = {
    {0, Kind::GroupBox, &Texts::HomeGroup, 2, 1, 156, 46},
    {0, Kind::Text, &Texts::TelLabel, 6, 12, 30, 8, nullptr, 1002},
    {1002, Kind::Edit, nullptr, 40, 10, 114, 11, &Texts::HomeTelName, 0, NoStyle, PropId::HomeTel},
    {0, Kind::Text, &Texts::Tel2Label, 6, 24, 30, 8, nullptr, 1010},
    {1010, Kind::Edit, nullptr, 40, 22, 114, 11, &Texts::HomeTel2Name, 0, NoStyle, PropId::Home2Tel},
    {0, Kind::Text, &Texts::FaxLabel, 6, 36, 30, 8, nullptr, 1013},
    {1013, Kind::Edit, nullptr, 40, 34, 114, 11, &Texts::HomeFaxName, 0, NoStyle, PropId::HomeFax},
    {0, Kind::GroupBox, &Texts::BusinessGroup, 2, 49, 156, 58},
    {0, Kind::Text, &Texts::TelLabel, 6, 60, 30, 8, nullptr, 1011},
    {1011, Kind::Edit, nullptr, 40, 58, 114, 11, &Texts::BusinessTelName, 0, NoStyle, PropId::BusinessTel},
    {0, Kind::Text, &Texts::Tel2Label, 6, 72, 30, 8, nullptr, 1024},
    {1024, Kind::Edit, nullptr, 40, 70, 114, 11, &Texts::BusinessTel2Name, 0, NoStyle, PropId::Business2Tel},
    {0, Kind::Text, &Texts::FaxLabel, 6, 84, 30, 8, nullptr, 1014},
    {1014, Kind::Edit, nullptr, 40, 82, 114, 11, &Texts::BusinessFaxName, 0, NoStyle, PropId::BusinessFax},
    {0, Kind::Text, &Texts::AsstLabel, 6, 96, 30, 8, nullptr, 1017},
    {1017, Kind::Edit, nullptr, 40, 94, 114, 11, &Texts::AssistantTelName, 0, NoStyle, PropId::AssistantTel},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 118, 114, 40, 12, nullptr, 0, NoAutoDefault},
};

inline constexpr Dialog Page2{Ids::IDD_PAGE2, &Texts::PageTel, 160, 128, Page2Controls};

} // namespace Templates
