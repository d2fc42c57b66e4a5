/*
 * Constant table for the address page: three blocks with the same layout, each edit bound by its
 * PropId to one part of one address. The blocks are written out row by row, so a change to the
 * layout has to be made in all three. Labels find their edits by page-local numbers.
 */
#pragma once

// Page 139 "Address" of the contact editor, 160 x 128 dialog units: the home,
// business and other addresses, each a street row, a row of city, state and
// postal code, and a country row, with a one-pixel line between the blocks.

#include "data/FieldCatalogue.h"
#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// Each block lies 37 units below the one before: the street boxes are at 2, 39 and 76. The home
// block's country box ends at 26 + 11 = 37, where the line is drawn, and the business block begins
// at 39. The control numbers follow no such step (the country edits are 1003, 1012 and 1025), so
// none can be worked out from another block's. City, St, Zip and Cntry labels repeat, hence the
// separate names like HomeCityName; the street labels differ already and serve as names
// themselves.
inline constexpr Control Page3AControls[] = {
    {0, Kind::Text, &Texts::HomStrLabel, 2, 4, 30, 8, nullptr, 1002},
    {1002, Kind::Edit, nullptr, 34, 2, 124, 11, &Texts::HomStrLabel, 0, NoStyle, PropId::HomeStreet},
    {0, Kind::Text, &Texts::CityLabel, 2, 16, 17, 8, nullptr, 1010},
    {1010, Kind::Edit, nullptr, 20, 14, 50, 11, &Texts::HomeCityName, 0, NoStyle, PropId::HomeCity},
    {0, Kind::Text, &Texts::StLabel, 72, 16, 10, 8, nullptr, 1011},
    {1011, Kind::Edit, nullptr, 83, 14, 18, 11, &Texts::HomeStateName, 0, NoStyle, PropId::HomeState},
    {0, Kind::Text, &Texts::ZipLabel, 103, 16, 14, 8, nullptr, 1024},
    {1024, Kind::Edit, nullptr, 118, 14, 40, 11, &Texts::HomeZipName, 0, NoStyle, PropId::HomePostalCode},
    {0, Kind::Text, &Texts::CntryLabel, 2, 28, 30, 8, nullptr, 1003},
    {1003, Kind::Edit, nullptr, 34, 26, 124, 11, &Texts::HomeCountryName, 0, NoStyle, PropId::HomeCountry},
    {0, Kind::Line, nullptr, 2, 37, 156, 1},
    {0, Kind::Text, &Texts::BusStrLabel, 2, 41, 30, 8, nullptr, 1013},
    {1013, Kind::Edit, nullptr, 34, 39, 124, 11, &Texts::BusStrLabel, 0, NoStyle, PropId::BusinessStreet},
    {0, Kind::Text, &Texts::CityLabel, 2, 53, 17, 8, nullptr, 1014},
    {1014, Kind::Edit, nullptr, 20, 51, 50, 11, &Texts::BusinessCityName, 0, NoStyle, PropId::BusinessCity},
    {0, Kind::Text, &Texts::StLabel, 72, 53, 10, 8, nullptr, 1015},
    {1015, Kind::Edit, nullptr, 83, 51, 18, 11, &Texts::BusinessStateName, 0, NoStyle, PropId::BusinessState},
    {0, Kind::Text, &Texts::ZipLabel, 103, 53, 14, 8, nullptr, 1016},
    {1016, Kind::Edit, nullptr, 118, 51, 40, 11, &Texts::BusinessZipName, 0, NoStyle, PropId::BusinessPostalCode},
    {0, Kind::Text, &Texts::CntryLabel, 2, 65, 30, 8, nullptr, 1012},
    {1012, Kind::Edit, nullptr, 34, 63, 124, 11, &Texts::BusinessCountryName, 0, NoStyle, PropId::BusinessCountry},
    {0, Kind::Line, nullptr, 2, 74, 156, 1},
    {0, Kind::Text, &Texts::OthStrLabel, 2, 78, 30, 8, nullptr, 1017},
    {1017, Kind::Edit, nullptr, 34, 76, 124, 11, &Texts::OthStrLabel, 0, NoStyle, PropId::OtherStreet},
    {0, Kind::Text, &Texts::CityLabel, 2, 90, 17, 8, nullptr, 1018},
    {1018, Kind::Edit, nullptr, 20, 88, 50, 11, &Texts::OtherCityName, 0, NoStyle, PropId::OtherCity},
    {0, Kind::Text, &Texts::StLabel, 72, 90, 10, 8, nullptr, 1020},
    {1020, Kind::Edit, nullptr, 83, 88, 18, 11, &Texts::OtherStateName, 0, NoStyle, PropId::OtherState},
    {0, Kind::Text, &Texts::ZipLabel, 103, 90, 14, 8, nullptr, 1021},
    {1021, Kind::Edit, nullptr, 118, 88, 40, 11, &Texts::OtherZipName, 0, NoStyle, PropId::OtherPostalCode},
    {0, Kind::Text, &Texts::CntryLabel, 2, 102, 30, 8, nullptr, 1025},
    {1025, Kind::Edit, nullptr, 34, 100, 124, 11, &Texts::OtherCountryName, 0, NoStyle, PropId::OtherCountry},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 118, 114, 40, 12, nullptr, 0, NoAutoDefault},
};

// The height of 128 leaves little to spare: the last country box ends at 111 and Cancel starts at
// 114, so another row needs a taller page or tighter blocks.
inline constexpr Dialog Page3A{Ids::IDD_PAGE3A, &Texts::PageAddress, 160, 128, Page3AControls};

} // namespace Templates
