#pragma once

// When the window syncs an account by itself: once after it opened, for an
// account that syncs at start, and every N minutes while it stays open, for
// an account with an interval (both off by default; see the accounts
// dialog). The clock is the caller's: times are milliseconds of a steady
// clock, so tests give them as plain numbers.

#include "data/Status.h"
#include "device/SyncLedger.h"

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <vector>

namespace device {
class ContactsDatabase;
}

namespace carddav {

// The interval the accounts dialog offers, in minutes.
inline constexpr int ShortestInterval = 5;
inline constexpr int LongestInterval = 1440;

// The interval an account's stored minutes stand for: 0 (never) for 0 or
// less, else the minutes brought within the bounds above (a value written by
// hand outside them is never taken as it is).
int effectiveInterval(int storedMinutes);

// Which accounts are due, for one run of the window.
class SyncSchedule final
{
public:
    // `openedAt`: when the window opened.
    explicit SyncSchedule(qint64 openedAt) : m_openedAt(openedAt) {}

    // The ids of the accounts of `accounts` due at `now`, in their order: an
    // account that syncs at start and was not synced since the window
    // opened; an account whose interval has passed since its last sync in
    // this run (since the window opened, before the first).
    std::vector<std::int64_t> due(const std::vector<device::SyncAccount> &accounts, qint64 now) const;

    // `account` was synced (or tried), ending at `now`: its interval starts
    // again and it has had its sync at start. Also for the Sync command's
    // syncs, so an account just synced by hand is not synced again at once.
    void synced(std::int64_t account, qint64 now) { m_lastSync[account] = now; }

private:
    qint64 m_openedAt;
    std::map<std::int64_t, qint64> m_lastSync;
};

// Stores how often the window syncs `account` (0 minutes: never; see
// effectiveInterval) and whether it syncs at start. The account is read
// inside the write's transaction and only these two columns change, so what
// a running sync stores meanwhile (its token, what it has seen) stays. Fails
// with NotFound when the account is gone, and with the store's reason.
Status storeSchedule(device::ContactsDatabase &database, std::int64_t account, int intervalMinutes,
                     bool syncAtStart);

} // namespace carddav
