/*
 * Constant data for the search dialog: one text field, a date hint split over two rows, the
 * include boxes, then OK and Cancel. The dialog record at the end refers to the control table,
 * whose row order is the tab order.
 */
#pragma once

// Dialog 148 "Search For Text", 157 x 92 dialog units. The six check boxes
// stand in two columns of three.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// The boxes are listed column by column, so Tab runs down x = 4 before x = 80. Rows step by 11
// units with a height of 10, leaving one unit between them.
inline constexpr Control SearchControls[] = {
    {0, Kind::Text, &Texts::SearchTextLabel, 4, 4, 44, 8, nullptr, Ids::IDC_SEARCH_TEXT},
    {Ids::IDC_SEARCH_TEXT, Kind::Edit, nullptr, 50, 2, 103, 12, &Texts::SearchTextName},
    {0, Kind::Text, &Texts::SearchDateHint, 4, 17, 149, 8},
    {0, Kind::Text, &Texts::SearchDateFormat, 4, 26, 149, 8},
    {0, Kind::Text, &Texts::SearchInclude, 4, 37, 60, 8},
    {Ids::IDC_INCLUDE_COMPNAME, Kind::CheckBox, &Texts::IncludeCompanyName, 4, 47, 72, 10},
    {Ids::IDC_INCLUDE_TEL, Kind::CheckBox, &Texts::IncludeTelephone, 4, 58, 72, 10},
    {Ids::IDC_INCLUDE_MOBILE, Kind::CheckBox, &Texts::IncludeMobile, 4, 69, 72, 10},
    {Ids::IDC_INCLUDE_ADDRESS, Kind::CheckBox, &Texts::IncludeAddress, 80, 47, 72, 10},
    {Ids::IDC_INCLUDE_WEB, Kind::CheckBox, &Texts::IncludeWeb, 80, 58, 72, 10},
    {Ids::IDC_INCLUDE_MISC, Kind::CheckBox, &Texts::IncludeMisc, 80, 69, 72, 10},
    {Ids::IDOK, Kind::Button, &Texts::OkButton, 34, 80, 40, 11, nullptr, 0, DefaultButton},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 83, 80, 40, 11},
};

// The buttons end at 80 + 11 = 91, one unit inside the height of 92.
inline constexpr Dialog Search{Ids::IDD_SEARCH, &Texts::SearchCaption, 157, 92, SearchControls};

} // namespace Templates
