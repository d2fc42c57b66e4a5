#pragma once

// The window's words for a sync: where a running sync is, for its progress
// dialog, and what a sync of the accounts did, told in one message when it
// ends.

#include "device/SyncLedger.h"
#include "sync/SyncEngine.h"

#include <QString>
#include <QStringList>

namespace carddav {

// What one sync of some accounts did, all accounts together.
struct SyncOutcome
{
    SyncSummary summary;
    // One sentence per account whose sync failed (accountFailure), in the
    // order the accounts were synced.
    QStringList failures;
    // The user stopped it; what was stored until then stays.
    bool cancelled = false;
};

// How an account is named to the user: "Contacts (anna at dav.example.org)":
// the address book's name, the user and the server's host.
QString accountLabel(const device::SyncAccount &account);

// "The sync of <accountLabel> failed: <the reason>"
QString accountFailure(const device::SyncAccount &account, const Status &status);

// "Looking for changes...", "Receiving 120 of 500 contacts...",
// "Sending 3 of 10 contacts..." ("Receiving contacts..." while the number is
// not known yet).
QString progressText(const SyncProgress &progress);

// The message of a sync that ended: "Sync: 12 contacts down, 3 up, 1
// deleted, 0 conflicts." (summaryText), where the conflict copies are filed
// when there are any, then each problem and each failure on a line of its
// own. A stopped sync says first that it was stopped and what it keeps.
QString outcomeMessage(const SyncOutcome &outcome);

} // namespace carddav
