#pragma once

// Dialog 182 "Sync Accounts": the accounts (address book, user, server) in a
// list, Add... and Remove below it, and for the selected account how often
// the window syncs it. The template has no OK; the title row gives one.
// 160 x 110 dialog units, 240 pixels across.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control SyncAccountsControls[] = {
    {0, Kind::Text, &Texts::SyncAccountsLabel, 4, 2, 80, 8, nullptr, Ids::IDC_SYNC_ACCOUNT_LIST},
    {Ids::IDC_SYNC_ACCOUNT_LIST, Kind::ListBox, nullptr, 4, 11, 152, 52, &Texts::SyncAccountListName},
    {Ids::IDC_SYNC_ACCOUNT_ADD, Kind::Button, &Texts::SyncAddButton, 4, 66, 50, 12},
    {Ids::IDC_SYNC_ACCOUNT_REMOVE, Kind::Button, &Texts::SyncRemoveButton, 58, 66, 50, 12},
    {Ids::IDC_SYNC_EVERY, Kind::CheckBox, &Texts::SyncEvery, 4, 83, 54, 10},
    {Ids::IDC_SYNC_MINUTES, Kind::SpinBox, nullptr, 60, 81, 38, 13, &Texts::SyncMinutesName},
    {0, Kind::Text, &Texts::SyncMinutes, 101, 84, 40, 8, nullptr, Ids::IDC_SYNC_MINUTES},
    {Ids::IDC_SYNC_AT_START, Kind::CheckBox, &Texts::SyncAtStart, 4, 97, 100, 10},
};

inline constexpr Dialog SyncAccounts{Ids::IDD_SYNC_ACCOUNTS, &Texts::SyncAccountsCaption, 160, 110,
                                     SyncAccountsControls};

} // namespace Templates
