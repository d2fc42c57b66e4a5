/*
 * Constant table from which the multi-category dialog can be built: a labelled list, two buttons
 * acting on its selection, then OK and Cancel.
 */
#pragma once

// Dialog 133 "Select Multi-Category", 107 x 90 dialog units.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// NoAutoDefault on each button keeps Return from going to whichever button has the focus; OK adds
// DefaultButton with a bitwise or, so Return means OK.
inline constexpr Control MultiCatControls[] = {
    {0, Kind::Text, &Texts::SelectCategories, 4, 2, 99, 8, nullptr, Ids::IDC_CATEGORY_LIST},
    {Ids::IDC_CATEGORY_LIST, Kind::ListBox, nullptr, 4, 11, 99, 38, &Texts::CategoriesListName},
    {Ids::IDC_REVERSE_SELECTION, Kind::Button, &Texts::ReverseSelection, 4, 51, 99, 11, nullptr, 0, NoAutoDefault},
    {Ids::IDC_RESET_SELECTION, Kind::Button, &Texts::ResetSelection, 4, 64, 99, 11, nullptr, 0, NoAutoDefault},
    {Ids::IDOK, Kind::Button, &Texts::OkButton, 4, 77, 48, 11, nullptr, 0, DefaultButton | NoAutoDefault},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 55, 77, 48, 11, nullptr, 0, NoAutoDefault},
};

inline constexpr Dialog MultiCat{Ids::IDD_MULTICAT, &Texts::MultiCatCaption, 107, 90, MultiCatControls};

} // namespace Templates
