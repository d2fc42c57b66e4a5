/*
 * Constant data for the settings dialog: a control table and the dialog record that refers to it.
 * The rows run from sorting and name order through the list's telephone and filter, the default
 * field of each group, the view and default page, to font, colours and date format. The table
 * gives the place, wording and number of a control, but neither its current value nor the entries
 * of its drop-down lists. Nor does it mark which radio buttons belong together, so a choice added
 * here also has to be put into its group where the dialog is built.
 */
#pragma once

// Dialog 141 "Setup Defaults", 160 x 163 dialog units (the 240-pixel-wide
// window). The template has no OK; the title row gives one. Radio buttons are
// CheckBox rows that the dialog makes as radio buttons, one group per setting;
// the four colour swatches are Text rows that it makes as tappable swatches.
// Each label stands before its control, so Tab follows the rows.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// Colour swatches are the Text rows that have a number, a null text and an accessible name; the
// plain labels among the Text rows have number 0. The label "T" is used twice, so only the
// accessible names tell the list's text colour from the view's. Labels at the left edge meet
// without overlap: 23 + 18 = 41, where the filter label starts, then 41 + 11 = 52 and 52 + 18 =
// 70. The Multi Cat button is 26 units high and spans two rows, from the top of the telephone list
// at 26 to the bottom of the filter list at 52.
inline constexpr Control SetupControls[] = {
    {0, Kind::Text, &Texts::SetupSortLabel, 2, 3, 22, 10},
    {Ids::IDC_SETUP_SORT_COMPANY, Kind::CheckBox, &Texts::SetupSortCompany, 25, 3, 50, 10, &Texts::SetupSortCompanyName},
    {Ids::IDC_SETUP_SORT_NAME, Kind::CheckBox, &Texts::SetupSortName, 76, 3, 38, 10, &Texts::SetupSortNameName},
    {Ids::IDC_SETUP_SORT_DEFAULT, Kind::CheckBox, &Texts::SetupSortDefault, 115, 3, 45, 10, &Texts::SetupSortDefaultName},
    {0, Kind::Text, &Texts::SetupNameLabel, 2, 15, 22, 10},
    {Ids::IDC_SETUP_NAME_FIRST, Kind::CheckBox, &Texts::SetupNameFirst, 24, 15, 63, 10, &Texts::SetupNameFirstName},
    {Ids::IDC_SETUP_NAME_LAST, Kind::CheckBox, &Texts::SetupNameLast, 88, 15, 72, 10, &Texts::SetupNameLastName},
    {0, Kind::Text, &Texts::SetupListPhoneLabel, 2, 23, 27, 18, nullptr, Ids::IDC_SETUP_LIST_PHONE},
    {Ids::IDC_SETUP_LIST_PHONE, Kind::ComboBox, nullptr, 30, 26, 66, 12, &Texts::SetupListPhoneName},
    {Ids::IDC_SETUP_MULTI_CAT, Kind::Button, &Texts::SetupMultiCat, 100, 26, 44, 26, &Texts::SetupMultiCatName, 0, NoAutoDefault},
    {0, Kind::Text, &Texts::SetupFilterLabel, 2, 41, 27, 11, nullptr, Ids::IDC_SETUP_FILTER},
    {Ids::IDC_SETUP_FILTER, Kind::ComboBox, nullptr, 30, 40, 66, 12, &Texts::SetupFilterName},
    {0, Kind::Text, &Texts::SetupCompNameLabel, 2, 52, 27, 18, nullptr, Ids::IDC_SETUP_COMP_NAME},
    {Ids::IDC_SETUP_COMP_NAME, Kind::ComboBox, nullptr, 30, 56, 46, 12, &Texts::SetupCompNameName},
    {0, Kind::Text, &Texts::SetupTelLabel, 78, 56, 26, 12, nullptr, Ids::IDC_SETUP_TEL},
    {Ids::IDC_SETUP_TEL, Kind::ComboBox, nullptr, 105, 56, 53, 12, &Texts::SetupTelName},
    {0, Kind::Text, &Texts::SetupMobileLabel, 2, 70, 27, 12, nullptr, Ids::IDC_SETUP_MOBILE},
    {Ids::IDC_SETUP_MOBILE, Kind::ComboBox, nullptr, 30, 70, 46, 12, &Texts::SetupMobileName},
    {0, Kind::Text, &Texts::SetupAddressLabel, 78, 70, 26, 12, nullptr, Ids::IDC_SETUP_ADDRESS},
    {Ids::IDC_SETUP_ADDRESS, Kind::ComboBox, nullptr, 105, 70, 53, 12, &Texts::SetupAddressName},
    {0, Kind::Text, &Texts::SetupWebLabel, 2, 85, 27, 12, nullptr, Ids::IDC_SETUP_WEB},
    {Ids::IDC_SETUP_WEB, Kind::ComboBox, nullptr, 30, 85, 46, 12, &Texts::SetupWebName},
    {0, Kind::Text, &Texts::SetupMiscLabel, 78, 85, 26, 12, nullptr, Ids::IDC_SETUP_MISC},
    {Ids::IDC_SETUP_MISC, Kind::ComboBox, nullptr, 105, 85, 53, 12, &Texts::SetupMiscName},
    {0, Kind::Text, &Texts::SetupViewLabel, 2, 100, 28, 10},
    {Ids::IDC_SETUP_VIEW_PAGE, Kind::CheckBox, &Texts::SetupPageView, 31, 100, 53, 10},
    {Ids::IDC_SETUP_VIEW_SELECT, Kind::CheckBox, &Texts::SetupSelectView, 85, 100, 60, 10},
    {0, Kind::Text, &Texts::SetupDefaultPageLabel, 2, 113, 50, 12, nullptr, Ids::IDC_SETUP_DEFAULT_PAGE},
    {Ids::IDC_SETUP_DEFAULT_PAGE, Kind::ComboBox, nullptr, 53, 113, 65, 12, &Texts::SetupDefaultPageName},
    {0, Kind::Text, &Texts::SetupFontLabel, 2, 127, 40, 10},
    {Ids::IDC_SETUP_FONT_NORMAL, Kind::CheckBox, &Texts::SetupFontNormal, 46, 127, 42, 10, &Texts::SetupFontNormalName},
    {Ids::IDC_SETUP_FONT_BOLD, Kind::CheckBox, &Texts::SetupFontBold, 89, 127, 40, 10, &Texts::SetupFontBoldName},
    {0, Kind::Text, &Texts::SetupColourLabel, 2, 139, 22, 10},
    {0, Kind::Text, &Texts::SetupListBackLabel, 24, 139, 25, 10},
    {Ids::IDC_SETUP_LIST_BACK, Kind::Text, nullptr, 49, 139, 10, 10, &Texts::SetupListBackName},
    {0, Kind::Text, &Texts::SetupTextColourLabel, 63, 139, 6, 10},
    {Ids::IDC_SETUP_LIST_TEXT, Kind::Text, nullptr, 70, 139, 10, 10, &Texts::SetupListTextName},
    {0, Kind::Text, &Texts::SetupViewBackLabel, 88, 139, 27, 10},
    {Ids::IDC_SETUP_VIEW_BACK, Kind::Text, nullptr, 116, 139, 10, 10, &Texts::SetupViewBackName},
    {0, Kind::Text, &Texts::SetupTextColourLabel, 134, 139, 6, 10},
    {Ids::IDC_SETUP_VIEW_TEXT, Kind::Text, nullptr, 141, 139, 10, 10, &Texts::SetupViewTextName},
    {0, Kind::Text, &Texts::SetupDateLabel, 2, 151, 24, 10},
    {Ids::IDC_SETUP_DATE_USA, Kind::CheckBox, &Texts::SetupDateUsa, 27, 151, 66, 10, &Texts::SetupDateUsaName},
    {Ids::IDC_SETUP_DATE_EURO, Kind::CheckBox, &Texts::SetupDateEuro, 94, 151, 65, 10, &Texts::SetupDateEuroName},
};

// The sort and name rows already reach the right edge (115 + 45 and 88 + 72 both give 160), so
// nothing there can grow wider without moving its neighbours. The last row ends at 151 + 10 = 161,
// which leaves two units below it.
inline constexpr Dialog Setup{Ids::IDD_SETUP, &Texts::SetupCaption, 160, 163, SetupControls};

} // namespace Templates
