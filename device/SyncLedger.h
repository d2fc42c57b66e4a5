#pragma once

// What the contacts file knows of its sync accounts: the accounts, and per
// account each contact's link to its card on the server (the card's name, its
// ETag and the card text last agreed, the base of a three-way merge), the
// cards of deleted contacts still to be deleted on the server (tombstones),
// and which contacts changed since they were last agreed.
//
// Changes are marked in the file itself, by triggers, in the transaction of
// the change: whoever writes the contacts table (this program, a second one,
// the command line, the sqlite3 tool) bumps a clock and stamps the contact
// with it, and a deleted contact that was linked leaves a tombstone per
// account. A contact is changed for an account when its stamp is above the
// stamp its link was agreed at, or when it has no link yet; the sync sets the
// agreed stamp in the same transaction as the contact it wrote, so its own
// writes do not count as changes.
//
// Tables (schema version 2, made or upgraded by ContactsDatabase):
//   sync_accounts(id INTEGER PRIMARY KEY AUTOINCREMENT, base_url, user_name,
//                 addressbook_url, display_name, sync_token, allow_http,
//                 interval_minutes, sync_at_start, sync_collection, local_seen)
//   sync_links(account, oid, resource, etag, base BLOB, agreed,
//              PRIMARY KEY(account, oid), UNIQUE(account, resource))
//   sync_tombstones(account, resource, etag, base BLOB,
//                   PRIMARY KEY(account, resource))
//   sync_clock(value): one row, raised by every change of a contact
//   contact_changes(oid INTEGER PRIMARY KEY, stamp): the clock's value at the
//                   contact's last change (indexed by stamp)
// Removing an account (a trigger) removes its links and tombstones.
//
// A contact the sync deletes because its card is gone from the server leaves
// no tombstone: the sync drops the link first, in the same transaction.
//
// Reads may run at any time. Every write is a ContactsDatabase::transaction:
// called inside the caller's transaction it is committed exactly with the
// contacts it belongs to (or rolled back with them); called alone it is one
// transaction of its own. A failed write leaves nothing of itself.
//
// An older store opened read-only (schema version 1) has no sync state: it
// lists no accounts, and every other read fails and says so.

#include "data/ContactRecord.h"
#include "data/Status.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace device {

class ContactsDatabase;

struct SyncAccount
{
    std::int64_t id = 0;        // 0 until added
    QString baseUrl;            // what the user gave
    QString userName;
    QString addressBookUrl;     // the address book collection, absolute, ending in '/'
    QString displayName;        // the address book's name on the server
    QString syncToken;          // empty: none yet (the next sync lists every card)
    bool allowHttp = false;     // plain http: to a host that is not loopback was allowed
    int intervalMinutes = 0;    // sync every N minutes while the window is open; 0: never
    bool syncAtStart = false;   // sync when the window opens
    bool syncCollection = false; // the server offers sync-collection on the address book
    // Every contact stamped at or below this was handled by a sync (sent, or
    // found unchanged); only stamps above it are looked at again.
    std::int64_t localSeen = 0;
};

struct SyncLink
{
    ObjectId oid = 0;
    QString resource;       // the card's name in the address book
    QByteArray etag;
    QByteArray base;        // the card text last agreed with the server
    std::int64_t agreed = 0; // the contact's stamp when it was agreed
};

struct SyncTombstone
{
    QString resource;
    QByteArray etag;
    QByteArray base;
};

// A contact changed since it was agreed (or never linked), with its link when
// it has one.
struct PendingContact
{
    ObjectId oid = 0;
    std::int64_t stamp = 0;
    std::optional<SyncLink> link;
};

class SyncLedger final
{
public:
    // `database` must outlive the ledger.
    explicit SyncLedger(ContactsDatabase &database);
    SyncLedger(const SyncLedger &) = delete;
    SyncLedger &operator=(const SyncLedger &) = delete;

    // --- accounts
    Status accounts(std::vector<SyncAccount> &out) const;
    // The account `id` as stored now; NotFound when it was removed.
    Status account(std::int64_t id, SyncAccount &out) const;
    // Adds `account` (its id is set); one transaction of its own.
    Status addAccount(SyncAccount &account);
    // Stores every column of `account` but its id; inside a transaction or on its own.
    Status updateAccount(const SyncAccount &account);
    // Removes the account with its links and tombstones; the contacts stay.
    Status removeAccount(std::int64_t account);

    // --- reads
    // The clock's value now: every change so far has a stamp at or below it.
    Status clock(std::int64_t &value) const;
    // The stamp of the contact `oid` (0 when it has none).
    Status stampOf(ObjectId oid, std::int64_t &stamp) const;
    Status linkOfResource(std::int64_t account, const QString &resource, std::optional<SyncLink> &out) const;
    Status linkOfContact(std::int64_t account, ObjectId oid, std::optional<SyncLink> &out) const;
    // Every link's resource and ETag (no base), for comparing a listing.
    Status linkedVersions(std::int64_t account, std::vector<std::pair<QString, QByteArray>> &out) const;
    Status tombstones(std::int64_t account, std::vector<SyncTombstone> &out) const;
    std::optional<SyncTombstone> tombstoneOf(std::int64_t account, const QString &resource) const;
    // The contacts stamped above `account.localSeen` that are not agreed at
    // their stamp (or not linked), in stamp order. Found through the stamp
    // index: the cost grows with the changes, not with the contacts.
    Status pending(const SyncAccount &account, std::vector<PendingContact> &out) const;

    // --- writes (each a ContactsDatabase::transaction, see above)
    // Links `link.oid` to `link.resource`, replacing any link of that contact
    // or of that resource in the account.
    Status putLink(std::int64_t account, const SyncLink &link);
    Status dropLink(std::int64_t account, ObjectId oid);
    Status dropTombstone(std::int64_t account, const QString &resource);
    // Records that the card `tombstone.resource` is to be deleted on the server
    // (a contact deleted while its card was being sent), replacing any
    // tombstone of that resource.
    Status putTombstone(std::int64_t account, const SyncTombstone &tombstone);
    Status setSyncToken(std::int64_t account, const QString &token);
    Status setLocalSeen(std::int64_t account, std::int64_t seen);

private:
    ContactsDatabase &m_database;
};

} // namespace device
