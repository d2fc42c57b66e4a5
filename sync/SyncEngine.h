#pragma once

// One two-way sync of one account: the contacts of the contacts file against
// the cards of the account's address book.
//
// A sync runs in two phases.
//  1. Down: what changed on the server since the last sync (sync-collection
//     from the stored token, or a getetag listing compared with the stored
//     ETags) is fetched in batches (addressbook-multiget) and taken in, one
//     transaction per batch: a card whose contact did not change here
//     replaces it; one whose contact changed here too is merged property by
//     property against the card last agreed (sync/CardMerge.h), a conflict
//     keeping the server's values and a copy of the local version filed
//     under "Conflict"; a new card becomes a contact, or, when a contact
//     here that was never synced has its UID (the account's first sync, an
//     import of the server's own cards), is linked to it and merged, never
//     doubled. A card removed on the server removes its contact, unless the
//     contact changed here: then it is sent again as a new card. The new
//     token is stored with the last of these changes.
//  2. Up: each contact changed here since it was agreed (the file's own
//     change stamps, see device/SyncLedger.h) is sent: a linked one with
//     If-Match of its ETag, a new one under a name made from its UID with
//     If-None-Match: *; each deleted contact's card is deleted with If-Match.
//     The outcomes are stored in batches, each in one transaction with the
//     links they make. A 412 means the server's card is not the one we
//     know: it is fetched and merged, or (for a new card) recognised as the
//     one an earlier, interrupted sync stored, and linked. A card the server
//     changed while its contact was deleted here comes back (an edit beats
//     a delete).
// Every step is committed before the next request that depends on it, and
// every write on the server is conditional, so a sync stopped at any point
// (a kill, a lost answer, a cancel) leaves both sides consistent and the
// next sync converges: no contact doubled, none lost.

#include "data/Status.h"
#include "device/SyncLedger.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace device {
class ContactsDatabase;
}

namespace carddav {

class CardDavSession;

// What a sync did, to tell the user in one line.
struct SyncSummary
{
    int down = 0;      // contacts added or changed here from the server
    int up = 0;        // cards sent to the server (new or changed)
    int deleted = 0;   // contacts deleted here and cards deleted on the server
    int conflicts = 0; // copies filed under "Conflict"
    // Cards the server gave that were refused (not a card, outside the
    // address book...) and contacts that could not be sent, each in a
    // sentence; the rest of the sync went on.
    QStringList problems;

    void add(const SyncSummary &other);
    bool changedAnything() const { return down + up + deleted + conflicts > 0; }
};

// Where a sync is, for a progress bar.
struct SyncProgress
{
    enum class Step { Looking, Receiving, Sending };
    Step step = Step::Looking;
    int done = 0;
    int total = 0; // 0 while not known
};

class SyncEngine final
{
public:
    // Batch sizes: cards fetched in one multiget, outcomes stored in one
    // transaction.
    static constexpr int FetchBatch = 500;
    static constexpr int StoreBatch = 50;

    // The sync of `account` over `database` (with `ledger` on it) and `dav`
    // (a session on the account's address book). All must outlive the engine.
    SyncEngine(device::ContactsDatabase &database, device::SyncLedger &ledger, CardDavSession &dav,
               std::int64_t account);
    SyncEngine(const SyncEngine &) = delete;
    SyncEngine &operator=(const SyncEngine &) = delete;

    // Called on the engine's thread as the work goes on.
    void setProgress(std::function<void(const SyncProgress &)> progress) { m_progress = std::move(progress); }

    // Runs the sync. `summary` tells what was done, also when it fails part
    // way (what was done is kept). Fails with the first failure that stops
    // it: the server unreachable or failing, the store busy, Cancelled.
    Status run(SyncSummary &summary);

private:
    class Run;
    device::ContactsDatabase &m_database;
    device::SyncLedger &m_ledger;
    CardDavSession &m_dav;
    std::int64_t m_account;
    std::function<void(const SyncProgress &)> m_progress;
};

} // namespace carddav
