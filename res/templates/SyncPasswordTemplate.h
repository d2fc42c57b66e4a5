#pragma once

// Dialog 181 "Sync Password": the password of one account, asked for at a
// sync where no secret store keeps it. The account's words above an edit
// that shows nothing of what is typed; OK and Cancel. 160 x 62 dialog units.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control SyncPasswordControls[] = {
    {Ids::IDC_SYNC_PASSWORD_ACCOUNT, Kind::Text, nullptr, 4, 4, 152, 26, nullptr, Ids::IDC_SYNC_PASSWORD, WordWrap},
    {Ids::IDC_SYNC_PASSWORD, Kind::Edit, nullptr, 4, 32, 152, 12, &Texts::PasswordName, 0, Secret},
    {Ids::IDOK, Kind::Button, &Texts::OkButton, 34, 48, 40, 12, nullptr, 0, DefaultButton},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 83, 48, 40, 12},
};

inline constexpr Dialog SyncPassword{Ids::IDD_SYNC_PASSWORD, &Texts::SyncPasswordCaption, 160, 62,
                                     SyncPasswordControls};

} // namespace Templates
