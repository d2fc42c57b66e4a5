#pragma once

// Dialog 180 "Sync": what the running sync does, in words, over a bar, and
// Cancel. It closes by itself when the sync ends, so it has no OK and no
// title row. 160 x 56 dialog units, 240 pixels across.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control SyncProgressControls[] = {
    {Ids::IDC_SYNC_PROGRESS_TEXT, Kind::Text, nullptr, 4, 4, 152, 20, nullptr, 0, WordWrap},
    {Ids::IDC_SYNC_PROGRESS_BAR, Kind::Progress, nullptr, 4, 27, 152, 10, &Texts::SyncProgressName},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 60, 41, 40, 12},
};

inline constexpr Dialog SyncProgress{Ids::IDD_SYNC_PROGRESS, &Texts::SyncProgressCaption, 160, 56,
                                     SyncProgressControls, false};

} // namespace Templates
