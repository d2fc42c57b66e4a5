/*
 * Reads and writes the state of contact synchronisation through the contacts database's SQLite
 * connection: the accounts, the links between contacts and server resources, and the tombstones of
 * deleted contacts. Reads copy rows into plain structs, and list reads hand back either the whole
 * list or an empty one with an error. Writes run inside the database's transaction(), those of a
 * single statement by way of writeOne(). The parts meet in pending(), which holds a contact's
 * change stamp against the account's localSeen and the stamp its link agreed on, so putLink() and
 * setLocalSeen() decide what it returns next.
 */
#include "device/SyncLedger.h"

#include "device/ContactsDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace device {

namespace {

// An ETag as the file keeps it: its bytes as a text.
void bindBytesAsText(Statement &statement, int index, const QByteArray &bytes)
{
    // SQLite binds a null pointer as SQL NULL, so an empty value is passed as a literal of length
    // 0 and stored as an empty text. SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the
    // array need not outlive this call.
    sqlite3_bind_text(statement.get(), index, bytes.isEmpty() ? "" : bytes.constData(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

QByteArray columnBytes(const Statement &statement, int column)
{
    // A NULL and a zero-length value both give a null pointer here, and both come back as an empty
    // array. The bytes are copied because SQLite's pointer holds only until the statement is
    // stepped again or finalized.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(statement.get(), column));
    return data ? QByteArray(data, sqlite3_column_bytes(statement.get(), column)) : QByteArray();
}

bool isNull(const Statement &statement, int column)
{
    return sqlite3_column_type(statement.get(), column) == SQLITE_NULL;
}

// Reads a link from `statement`'s columns first..first+4: resource, etag,
// base, agreed (the object id is the caller's).
SyncLink linkFrom(const Statement &statement, ObjectId oid, int first)
{
    // Four columns are read, from `first` to first + 3: with first = 1, as in linkOfResource(),
    // they are 1 to 4, and with first = 2, as in pending(), they are 2 to 5. A query that uses
    // this must select resource, etag, base and agreed side by side in that order.
    SyncLink link;
    link.oid = oid;
    link.resource = statement.columnText(first);
    link.etag = columnBytes(statement, first + 1);
    link.base = columnBytes(statement, first + 2);
    link.agreed = statement.columnInt(first + 3);
    return link;
}

} // namespace

SyncLedger::SyncLedger(ContactsDatabase &database) : m_database(database) {}

namespace {

// The failure of a read or write of the sync state on `database`.
Status failure(const ContactsDatabase &database, const char *what)
{
    // Asked before the SQLite error is used: a store below version 2 lacks the sync tables, so the
    // error would only speak of a missing table. Such a store gets them at its first writable
    // open, hence the words about reading only.
    if (database.schemaVersion() < 2)
        return Status::error(Status::Code::ReadOnly,
                             QStringLiteral("The contacts file \"%1\" was written by an older version of Telvane and "
                                            "can only be read, so it holds no sync accounts.")
                                 .arg(database.path()));
    return database.lastError(QString::fromLatin1(what));
}

// Steps a statement that yields no rows.
Status run(const ContactsDatabase &database, Statement &statement, const char *what)
{
    // A statement that failed to prepare is not stepped. A write that matches no row still ends in
    // SQLITE_DONE and so counts as success; a caller that cares must look at sqlite3_changes(), as
    // updateAccount() does.
    return statement.isValid() && statement.step() == SQLITE_DONE ? Status::ok() : failure(database, what);
}

// One statement that yields no rows, its values bound by `bind`, as a write
// of the ledger (a transaction, see the header).
Status writeOne(ContactsDatabase &database, const char *sql, const std::function<void(Statement &)> &bind,
                const char *what)
{
    // `bind` runs before the statement is known to be valid; a failed preparation is reported by
    // run() afterwards. The statement is local to the lambda, so it is gone before transaction()
    // receives the status.
    return database.transaction([&] {
        Statement statement(database.handle(), sql);
        bind(statement);
        return run(database, statement, what);
    });
}

} // namespace

Status SyncLedger::accounts(std::vector<SyncAccount> &out) const
{
    out.clear();
    // An older store opened read-only has no accounts to show.
    if (m_database.schemaVersion() < 2)
        return Status::ok();
    Statement query(m_database.handle(),
                    "SELECT id, base_url, user_name, addressbook_url, display_name, sync_token, allow_http,"
                    " interval_minutes, sync_at_start, sync_collection, local_seen FROM sync_accounts ORDER BY id");
    if (!query.isValid())
        return failure(m_database, "Reading the sync accounts failed");
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        SyncAccount account;
        account.id = query.columnInt(0);
        account.baseUrl = query.columnText(1);
        account.userName = query.columnText(2);
        account.addressBookUrl = query.columnText(3);
        account.displayName = query.columnText(4);
        account.syncToken = query.columnText(5);
        account.allowHttp = query.columnInt(6) != 0;
        account.intervalMinutes = static_cast<int>(query.columnInt(7));
        account.syncAtStart = query.columnInt(8) != 0;
        account.syncCollection = query.columnInt(9) != 0;
        account.localSeen = query.columnInt(10);
        out.push_back(std::move(account));
    }
    // The loop also ends on an error such as a busy or damaged file. The rows read so far are then
    // thrown away, so that a partial list can't be taken for all the accounts.
    if (rc != SQLITE_DONE) {
        out.clear();
        return failure(m_database, "Reading the sync accounts failed");
    }
    return Status::ok();
}

Status SyncLedger::account(std::int64_t id, SyncAccount &out) const
{
    std::vector<SyncAccount> all;
    if (Status status = accounts(all); !status)
        return status;
    // Searches the full list from accounts(), so a store without sync tables gives "not found"
    // here, not an error. `out` changes only when the account is found.
    const auto found = std::find_if(all.begin(), all.end(), [id](const SyncAccount &a) { return a.id == id; });
    if (found == all.end())
        return Status::notFound(QStringLiteral("The sync account was removed meanwhile."));
    out = std::move(*found);
    return Status::ok();
}

namespace {

// Binds every column of `account` but its id to 1..10, in the table's order.
void bindAccount(Statement &statement, const SyncAccount &account)
{
    // These positions serve both the INSERT of addAccount() and the UPDATE of updateAccount(), so
    // both must list the columns in this order. A new column means changing both statements and
    // moving the id, which updateAccount() binds at 11, right after these ten.
    statement.bindText(1, account.baseUrl);
    statement.bindText(2, account.userName);
    statement.bindText(3, account.addressBookUrl);
    statement.bindText(4, account.displayName);
    statement.bindText(5, account.syncToken);
    statement.bindInt(6, account.allowHttp ? 1 : 0);
    statement.bindInt(7, account.intervalMinutes);
    statement.bindInt(8, account.syncAtStart ? 1 : 0);
    statement.bindInt(9, account.syncCollection ? 1 : 0);
    statement.bindInt(10, account.localSeen);
}

} // namespace

Status SyncLedger::addAccount(SyncAccount &account)
{
    std::int64_t id = 0;
    const Status status = m_database.transaction([&] {
        Statement insert(m_database.handle(),
                         "INSERT INTO sync_accounts(base_url, user_name, addressbook_url, display_name, sync_token,"
                         " allow_http, interval_minutes, sync_at_start, sync_collection, local_seen)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        bindAccount(insert, account);
        if (Status status = run(m_database, insert, "Adding the sync account failed"); !status)
            return status;
        // SQLite keeps this value per connection and the next insert replaces it, so it is read
        // before anything else runs.
        id = sqlite3_last_insert_rowid(m_database.handle());
        return Status::ok();
    });
    // The id reaches the caller's struct only once the whole transaction has succeeded; after a
    // failure account.id is as it was.
    if (status)
        account.id = id;
    return status;
}

Status SyncLedger::updateAccount(const SyncAccount &account)
{
    // Every column is written, the sync token and localSeen included. A struct read before a call
    // of setSyncToken() or setLocalSeen() would therefore put the older values back.
    return m_database.transaction([&] {
        Statement update(m_database.handle(),
                         "UPDATE sync_accounts SET base_url = ?, user_name = ?, addressbook_url = ?, display_name = ?,"
                         " sync_token = ?, allow_http = ?, interval_minutes = ?, sync_at_start = ?,"
                         " sync_collection = ?, local_seen = ? WHERE id = ?");
        bindAccount(update, account);
        update.bindInt(11, account.id);
        if (Status status = run(m_database, update, "Saving the sync account failed"); !status)
            return status;
        // SQLite counts the rows the WHERE clause matched, even when the new values equal the old
        // ones, so 0 means that no account has this id.
        return sqlite3_changes(m_database.handle()) == 0
                   ? Status::notFound(QStringLiteral("The sync account was removed meanwhile."))
                   : Status::ok();
    });
}

Status SyncLedger::removeAccount(std::int64_t account)
{
    return writeOne(m_database, "DELETE FROM sync_accounts WHERE id = ?",
                    [&](Statement &erase) { erase.bindInt(1, account); }, "Removing the sync account failed");
}

Status SyncLedger::clock(std::int64_t &value) const
{
    value = 0;
    Statement query(m_database.handle(), "SELECT value FROM sync_clock");
    // The clock is expected to have its row, so an empty table is a failure here, unlike in
    // stampOf(), where a missing row is an ordinary answer.
    if (query.step() != SQLITE_ROW)
        return failure(m_database, "Reading the change clock failed");
    value = query.columnInt(0);
    return Status::ok();
}

Status SyncLedger::stampOf(ObjectId oid, std::int64_t &stamp) const
{
    stamp = 0;
    Statement query(m_database.handle(), "SELECT stamp FROM contact_changes WHERE oid = ?");
    query.bindInt(1, oid);
    const int rc = query.step();
    // A contact without a recorded change has no row; that is success with stamp 0. Only a result
    // that is neither a row nor the end is an error.
    if (rc == SQLITE_ROW)
        stamp = query.columnInt(0);
    else if (rc != SQLITE_DONE)
        return failure(m_database, "Reading the contact's change stamp failed");
    return Status::ok();
}

Status SyncLedger::linkOfResource(std::int64_t account, const QString &resource, std::optional<SyncLink> &out) const
{
    // No link is success with `out` empty, so a caller has to look at both the status and the
    // optional. One step is enough, since putLink() leaves one link per resource within an
    // account.
    out.reset();
    Statement query(m_database.handle(),
                    "SELECT oid, resource, etag, base, agreed FROM sync_links WHERE account = ? AND resource = ?");
    query.bindInt(1, account);
    query.bindText(2, resource);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        out = linkFrom(query, query.columnInt(0), 1);
    else if (rc != SQLITE_DONE)
        return failure(m_database, "Reading the sync links failed");
    return Status::ok();
}

Status SyncLedger::linkOfContact(std::int64_t account, ObjectId oid, std::optional<SyncLink> &out) const
{
    out.reset();
    Statement query(m_database.handle(),
                    "SELECT resource, etag, base, agreed FROM sync_links WHERE account = ? AND oid = ?");
    query.bindInt(1, account);
    query.bindInt(2, oid);
    const int rc = query.step();
    // The contact's id is already known and not selected, so the link's columns start at 0, not at
    // 1 as in linkOfResource().
    if (rc == SQLITE_ROW)
        out = linkFrom(query, oid, 0);
    else if (rc != SQLITE_DONE)
        return failure(m_database, "Reading the sync links failed");
    return Status::ok();
}

Status SyncLedger::linkedVersions(std::int64_t account, std::vector<std::pair<QString, QByteArray>> &out) const
{
    out.clear();
    // The base is left out, so the stored cards are not loaded just to compare versions. No order
    // is asked for, and callers can't count on one.
    Statement query(m_database.handle(), "SELECT resource, etag FROM sync_links WHERE account = ?");
    query.bindInt(1, account);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        out.emplace_back(query.columnText(0), columnBytes(query, 1));
    if (rc != SQLITE_DONE) {
        out.clear();
        return failure(m_database, "Reading the sync links failed");
    }
    return Status::ok();
}

Status SyncLedger::tombstones(std::int64_t account, std::vector<SyncTombstone> &out) const
{
    out.clear();
    Statement query(m_database.handle(),
                    "SELECT resource, etag, base FROM sync_tombstones WHERE account = ? ORDER BY resource");
    query.bindInt(1, account);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        out.push_back(SyncTombstone{query.columnText(0), columnBytes(query, 1), columnBytes(query, 2)});
    if (rc != SQLITE_DONE) {
        out.clear();
        return failure(m_database, "Reading the deleted contacts' cards failed");
    }
    return Status::ok();
}

std::optional<SyncTombstone> SyncLedger::tombstoneOf(std::int64_t account, const QString &resource) const
{
    Statement query(m_database.handle(),
                    "SELECT resource, etag, base FROM sync_tombstones WHERE account = ? AND resource = ?");
    query.bindInt(1, account);
    query.bindText(2, resource);
    // Whatever is not a row comes back as nullopt; tombstones() is the read that reports a failure
    // as a Status.
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return SyncTombstone{query.columnText(0), columnBytes(query, 1), columnBytes(query, 2)};
}

// With localSeen = 10, a contact stamped 10 is left out, as the comparison is strict. One stamped
// 12 is returned without a link when it has none, returned with its link when that agreed at 11,
// and left out when it agreed at 12, because both sides then already match.
Status SyncLedger::pending(const SyncAccount &account, std::vector<PendingContact> &out) const
{
    out.clear();
    // The stamp index gives the contacts changed since localSeen in stamp
    // order; each is looked up in the links by its key.
    Statement query(m_database.handle(),
                    "SELECT c.oid, c.stamp, l.resource, l.etag, l.base, l.agreed"
                    " FROM contact_changes AS c INDEXED BY contact_changes_stamp"
                    " LEFT JOIN sync_links AS l ON l.account = ? AND l.oid = c.oid"
                    " WHERE c.stamp > ? AND (l.oid IS NULL OR l.agreed < c.stamp)"
                    " ORDER BY c.stamp");
    // The account belongs to the join condition: in the WHERE clause it would drop the contacts
    // that have no link, whose joined columns are NULL. INDEXED BY makes the preparation fail if
    // the index is missing, where SQLite would otherwise quietly choose another plan.
    query.bindInt(1, account.id);
    query.bindInt(2, account.localSeen);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        PendingContact contact;
        contact.oid = query.columnInt(0);
        contact.stamp = query.columnInt(1);
        // Column 5 is the link's agreed stamp, NULL when the join found no link. The type is asked
        // before linkFrom() reads the column, since SQLite leaves it undefined after a conversion.
        if (!isNull(query, 5))
            contact.link = linkFrom(query, contact.oid, 2);
        out.push_back(std::move(contact));
    }
    if (rc != SQLITE_DONE) {
        out.clear();
        return failure(m_database, "Reading the changed contacts failed");
    }
    return Status::ok();
}

Status SyncLedger::putLink(std::int64_t account, const SyncLink &link)
{
    // Within an account a contact has one link and a resource has one link, so the delete may
    // remove two rows. With contact 7 linked to "a" and 8 to "b", putting 7 with "b" removes both
    // and leaves contact 8 unlinked. One transaction holds both steps, so other connections never
    // see the gap between them.
    return m_database.transaction([&] {
        Statement drop(m_database.handle(), "DELETE FROM sync_links WHERE account = ? AND (oid = ? OR resource = ?)");
        drop.bindInt(1, account);
        drop.bindInt(2, link.oid);
        drop.bindText(3, link.resource);
        if (Status status = run(m_database, drop, "Saving the sync link failed"); !status)
            return status;
        Statement insert(m_database.handle(),
                         "INSERT INTO sync_links(account, oid, resource, etag, base, agreed) VALUES (?, ?, ?, ?, ?, ?)");
        insert.bindInt(1, account);
        insert.bindInt(2, link.oid);
        insert.bindText(3, link.resource);
        bindBytesAsText(insert, 4, link.etag);
        insert.bindBlob(5, link.base);
        insert.bindInt(6, link.agreed);
        return run(m_database, insert, "Saving the sync link failed");
    });
}

Status SyncLedger::dropLink(std::int64_t account, ObjectId oid)
{
    // Dropping a link that isn't there succeeds. Without its link, a contact stamped above
    // localSeen shows up in pending() as one never linked.
    return writeOne(
        m_database, "DELETE FROM sync_links WHERE account = ? AND oid = ?",
        [&](Statement &drop) {
            drop.bindInt(1, account);
            drop.bindInt(2, oid);
        },
        "Dropping the sync link failed");
}

Status SyncLedger::dropTombstone(std::int64_t account, const QString &resource)
{
    return writeOne(
        m_database, "DELETE FROM sync_tombstones WHERE account = ? AND resource = ?",
        [&](Statement &drop) {
            drop.bindInt(1, account);
            drop.bindText(2, resource);
        },
        "Dropping the deleted contact's card failed");
}

Status SyncLedger::putTombstone(std::int64_t account, const SyncTombstone &tombstone)
{
    // OR REPLACE deletes a row that clashes with the new one under the table's unique keys, so a
    // repeated tombstone takes the place of the old one instead of failing.
    return writeOne(
        m_database, "INSERT OR REPLACE INTO sync_tombstones(account, resource, etag, base) VALUES (?, ?, ?, ?)",
        [&](Statement &put) {
            put.bindInt(1, account);
            put.bindText(2, tombstone.resource);
            bindBytesAsText(put, 3, tombstone.etag);
            put.bindBlob(4, tombstone.base);
        },
        "Keeping the deleted contact's card failed");
}

Status SyncLedger::setSyncToken(std::int64_t account, const QString &token)
{
    // Touches the token alone, so settings changed meanwhile stay as they are. An account that no
    // longer exists is not reported: the update matches no row and succeeds.
    return writeOne(
        m_database, "UPDATE sync_accounts SET sync_token = ? WHERE id = ?",
        [&](Statement &update) {
            update.bindText(1, token);
            update.bindInt(2, account);
        },
        "Saving the sync token failed");
}

Status SyncLedger::setLocalSeen(std::int64_t account, std::int64_t seen)
{
    // pending() returns only stamps above this value. After setting 15, a contact stamped 15 or
    // lower is not offered again until it gets a higher stamp, even if it has no link, so changes
    // up to `seen` must be dealt with first.
    return writeOne(
        m_database, "UPDATE sync_accounts SET local_seen = ? WHERE id = ?",
        [&](Statement &update) {
            update.bindInt(1, seen);
            update.bindInt(2, account);
        },
        "Saving the sync state failed");
}

} // namespace device
