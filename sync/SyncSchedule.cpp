/*
 * Works out from the stored minutes and the remembered sync times which accounts are due, and
 * writes a changed schedule back. due() remembers nothing itself: until the caller reports the
 * sync through synced(), a due account comes up again at the next call.
 */
#include "sync/SyncSchedule.h"

#include "device/ContactsDatabase.h"

#include <algorithm>

namespace carddav {

int effectiveInterval(int storedMinutes)
{
    if (storedMinutes <= 0)
        return 0;
    return std::clamp(storedMinutes, ShortestInterval, LongestInterval);
}

std::vector<std::int64_t> SyncSchedule::due(const std::vector<device::SyncAccount> &accounts, qint64 now) const
{
    std::vector<std::int64_t> found;
    for (const device::SyncAccount &account : accounts) {
        const auto last = m_lastSync.find(account.id);
        const bool syncedInThisRun = last != m_lastSync.end();
        const int minutes = effectiveInterval(account.intervalMinutes);
        const qint64 since = syncedInThisRun ? last->second : m_openedAt;
        // With 30 minutes and a last sync at 600000, the account is due from 2400000 on.
        if ((account.syncAtStart && !syncedInThisRun) || (minutes > 0 && now - since >= qint64(minutes) * 60 * 1000))
            found.push_back(account.id);
    }
    return found;
}

Status storeSchedule(device::ContactsDatabase &database, std::int64_t account, int intervalMinutes,
                     bool syncAtStart)
{
    device::SyncLedger ledger(database);
    return database.transaction([&] {
        device::SyncAccount stored;
        if (Status status = ledger.account(account, stored); !status)
            return status;
        // Only negative values are changed here: 3 is stored as 3, and effectiveInterval makes it
        // 5 when it is read.
        stored.intervalMinutes = std::max(intervalMinutes, 0);
        stored.syncAtStart = syncAtStart;
        return ledger.updateAccount(stored);
    });
}

} // namespace carddav
