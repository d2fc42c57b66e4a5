#pragma once

// Dialog 183 "Add Sync Account": the server's address, the user name and the
// password (an edit that shows nothing of what is typed), "Allow plain http",
// Find, the address books found, a line that tells how the finding went, and
// Add and Cancel. 160 x 134 dialog units, 240 pixels across.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control SyncAddControls[] = {
    {0, Kind::Text, &Texts::SyncServerLabel, 4, 4, 32, 8, nullptr, Ids::IDC_SYNC_SERVER},
    {Ids::IDC_SYNC_SERVER, Kind::Edit, nullptr, 38, 2, 118, 12, &Texts::SyncServerName},
    {0, Kind::Text, &Texts::SyncUserLabel, 4, 18, 32, 8, nullptr, Ids::IDC_SYNC_USER},
    {Ids::IDC_SYNC_USER, Kind::Edit, nullptr, 38, 16, 118, 12, &Texts::SyncUserName},
    {0, Kind::Text, &Texts::SyncPasswordLabel, 4, 32, 32, 8, nullptr, Ids::IDC_SYNC_ADD_PASSWORD},
    {Ids::IDC_SYNC_ADD_PASSWORD, Kind::Edit, nullptr, 38, 30, 118, 12, &Texts::PasswordName, 0, Secret},
    {Ids::IDC_SYNC_ALLOW_HTTP, Kind::CheckBox, &Texts::SyncAllowHttp, 4, 46, 100, 10},
    {Ids::IDC_SYNC_FIND, Kind::Button, &Texts::SyncFind, 116, 45, 40, 12, &Texts::SyncFindName, 0, DefaultButton},
    {Ids::IDC_SYNC_BOOKS, Kind::ListBox, nullptr, 4, 60, 152, 38, &Texts::SyncBooksName},
    {Ids::IDC_SYNC_ADD_STATUS, Kind::Text, nullptr, 4, 100, 152, 16, nullptr, 0, WordWrap},
    {Ids::IDOK, Kind::Button, &Texts::SyncAdd, 34, 119, 40, 12, nullptr, 0, Disabled},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 83, 119, 40, 12},
};

inline constexpr Dialog SyncAdd{Ids::IDD_SYNC_ADD, &Texts::SyncAddCaption, 160, 134, SyncAddControls};

} // namespace Templates
