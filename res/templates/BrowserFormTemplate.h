#pragma once

// Form 101, the contact browser, 160 x 166 dialog units down to the bottom of
// the detail box. The letter tabs stand over the contact list; the find box,
// "Multi Cat" and the category box share one row; the six group buttons stand
// above "Notes" on the left. The page tabs lie over the group buttons and are
// hidden until the Page View shows them. The tab bars and the contact list are
// the browser's own widgets (browser/ui/BrowserForm gives them to the builder).

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control BrowserControls[] = {
    {Ids::IDC_LETTER_TABS, Kind::TabBar, nullptr, 0, 0, 160, 12, &Texts::LettersName},
    {Ids::IDC_CONTACT_LIST, Kind::ListView, nullptr, 0, 12, 160, 57, &Texts::ContactsName},
    {0, Kind::Text, &Texts::Find, 1, 73, 14, 8, nullptr, Ids::IDC_FIND},
    {Ids::IDC_FIND, Kind::Edit, nullptr, 17, 71, 50, 12, &Texts::Find},
    {Ids::IDC_MULTI_CAT, Kind::Button, &Texts::MultiCat, 68, 71, 31, 12},
    // Closed, as high as the find box; open, its list reaches 87 units down.
    {Ids::IDC_CATEGORY, Kind::ComboBox, nullptr, 98, 71, 63, 12, &Texts::CategoryName},
    {Ids::IDC_COMPNAME_BUTTON, Kind::Button, &Texts::CompButton, 0, 84, 30, 10, nullptr, 0, NoFocus},
    {Ids::IDC_TEL_BUTTON, Kind::Button, &Texts::BusButton, 0, 93, 30, 9, nullptr, 0, NoFocus},
    {Ids::IDC_MOBILE_BUTTON, Kind::Button, &Texts::CellButton, 0, 101, 30, 10, nullptr, 0, NoFocus},
    {Ids::IDC_ADDRESS_BUTTON, Kind::Button, &Texts::BusAddButton, 0, 110, 30, 20, nullptr, 0, NoFocus},
    {Ids::IDC_WEB_BUTTON, Kind::Button, &Texts::EmailButton, 0, 129, 30, 10, nullptr, 0, NoFocus},
    {Ids::IDC_MISC_BUTTON, Kind::Button, &Texts::CatButton, 0, 138, 30, 11, nullptr, 0, NoFocus},
    // Opens the selected contact's note; offered while a contact is selected.
    {Ids::IDC_NOTES_BUTTON, Kind::Button, &Texts::Notes, 0, 148, 30, 18, nullptr, 0, NoFocus},
    {Ids::IDC_DETAIL, Kind::TextBox, nullptr, 32, 148, 129, 18, &Texts::Notes},
    {Ids::IDC_PAGE_TABS, Kind::TabBar, nullptr, 0, 85, 160, 13, &Texts::PagesName, 0, Hidden},
};

inline constexpr Dialog Browser{Ids::IDD_TELVANE_FORM, nullptr, 160, 166, BrowserControls};

} // namespace Templates
