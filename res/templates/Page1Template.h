/*
 * Describes one editor page as constant data: each input row carries a control number, a position
 * and the PropId it edits, so the link between box and contact property lives in the table. A
 * label row carries no property and points to its input by that input's number. The Dialog at the
 * end ties the rows to the page's number, caption and size.
 */
#pragma once

// Page 134 "Com/Nam" of the contact editor, 160 x 128 dialog units: labels in
// a left column, the boxes to their right; Title shares the First Name row and
// Suffix the Midd Name row.

#include "data/FieldCatalogue.h"
#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// Control numbers are unique only within a page: 1002 is Last Name here but the home telephone on
// Page2, so look a control up inside its own page. A number stands twice, in the input's row and
// in its label's row before it, and both must change together; 1003 is also Ids::IDC_FILE_AS. Rows
// step by 12 units with labels 2 lower than their boxes, e.g. box 15, label 17.
inline constexpr Control Page1Controls[] = {
    {0, Kind::Text, &Texts::FileAsLabel, 1, 5, 41, 8, nullptr, 1003},
    {1003, Kind::ComboBox, nullptr, 43, 3, 115, 11, &Texts::FileAsLabel, 0, Editable, PropId::FileAs},
    {0, Kind::Text, &Texts::LastNameLabel, 1, 17, 41, 8, nullptr, 1002},
    {1002, Kind::Edit, nullptr, 43, 15, 115, 11, &Texts::LastNameLabel, 0, NoStyle, PropId::LastName},
    {0, Kind::Text, &Texts::FirstNameLabel, 1, 29, 41, 8, nullptr, 1010},
    {1010, Kind::Edit, nullptr, 43, 27, 47, 11, &Texts::FirstNameLabel, 0, NoStyle, PropId::FirstName},
    {0, Kind::Text, &Texts::TitleLabel, 92, 29, 21, 8, nullptr, 1017},
    {1017, Kind::Edit, nullptr, 114, 27, 44, 11, &Texts::TitleLabel, 0, NoStyle, PropId::Title},
    {0, Kind::Text, &Texts::MiddNameLabel, 1, 41, 41, 8, nullptr, 1015},
    {1015, Kind::Edit, nullptr, 43, 39, 47, 11, &Texts::MiddNameLabel, 0, NoStyle, PropId::MiddleName},
    {0, Kind::Text, &Texts::SuffixLabel, 92, 41, 21, 8, nullptr, 1018},
    {1018, Kind::Edit, nullptr, 114, 39, 44, 11, &Texts::SuffixLabel, 0, NoStyle, PropId::Suffix},
    {0, Kind::Text, &Texts::CompanyLabel, 1, 53, 41, 8, nullptr, 1011},
    {1011, Kind::Edit, nullptr, 43, 51, 115, 11, &Texts::CompanyLabel, 0, NoStyle, PropId::Company},
    {0, Kind::Text, &Texts::JobTitleLabel, 1, 65, 41, 8, nullptr, 1013},
    {1013, Kind::Edit, nullptr, 43, 63, 115, 11, &Texts::JobTitleLabel, 0, NoStyle, PropId::JobTitle},
    {0, Kind::Text, &Texts::DepartmentLabel, 1, 77, 41, 8, nullptr, 1024},
    {1024, Kind::Edit, nullptr, 43, 75, 115, 11, &Texts::DepartmentLabel, 0, NoStyle, PropId::Department},
    {0, Kind::Text, &Texts::AssistantLabel, 1, 89, 41, 8, nullptr, 1014},
    {1014, Kind::Edit, nullptr, 43, 87, 115, 11, &Texts::AssistantLabel, 0, NoStyle, PropId::AssistantName},
    {0, Kind::Text, &Texts::OfficeLocLabel, 1, 101, 41, 8, nullptr, 1016},
    {1016, Kind::Edit, nullptr, 43, 99, 115, 11, &Texts::OfficeLocLabel, 0, NoStyle, PropId::OfficeLocation},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 118, 114, 40, 12, nullptr, 0, NoAutoDefault},
};

// Takes the array without a row count, so added rows need no change here.
inline constexpr Dialog Page1{Ids::IDD_PAGE1, &Texts::PageComNam, 160, 128, Page1Controls};

} // namespace Templates
