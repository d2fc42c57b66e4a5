#pragma once

// The File menu's "Sync" and "Sync Accounts...": the dialogs and the words
// around the window's syncs (sync/ui/SyncRunner). The view brings the list
// in line with the store afterwards and tells what the command gives.

#include <QString>

class QWidget;
class SyncRunner;

// Syncs every account. With none, says so and offers the accounts dialog.
// Each account's password comes from the secret store, else from the
// password dialog (an account whose prompt is cancelled is skipped); then the
// accounts are synced one after the other while the progress dialog shows,
// which can stop the sync. Gives the message that tells what the sync did
// ("Sync: 12 contacts down, 3 up, 1 deleted, 0 conflicts.", the problems and
// any failure), or nothing when nothing was synced and nothing is to be told.
QString OnSyncCommand(SyncRunner &runner, QWidget *parent);

// The accounts dialog: lists the accounts; Add... finds an address book
// (the add dialog), stores the account, keeps its password in the secret
// store (where none runs, says that it will be asked for at each sync) and
// syncs it for the first time through the progress dialog, telling what it
// did; Remove asks first and removes the account with its password (the
// contacts stay); the schedule of the selected account is stored as it
// changes. Every failure is told where it happens.
void OnSyncAccountsCommand(SyncRunner &runner, QWidget *parent);
