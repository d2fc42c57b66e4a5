#pragma once

// The contacts database engine: one SQLite file holding the contact records and
// the personal-information folders (appointments, tasks).
//
// Contacts are kept in memory as well, in the database's own order (ascending
// object id), and every change is written through to the file in its own
// transaction before the in-memory copy changes. Positions are therefore stable:
// a new record comes last, and object ids are never reused.
//
// Schema (inspect with `sqlite3 Telvane.db`):
//   contacts(oid INTEGER PRIMARY KEY AUTOINCREMENT, props BLOB NOT NULL)
//     props: the record's properties, encoded as ContactRecord describes.
//   appointments(id INTEGER PRIMARY KEY AUTOINCREMENT, subject, location,
//                start, finish, body)
//   tasks(id INTEGER PRIMARY KEY AUTOINCREMENT, subject, start_date, due_date,
//         complete, date_completed, importance, body)
//     dates as days since 30 December 1899 (the fraction is the time of day).
//   telvane_store(store_id, generation, previous, writes): one row, the store's
//     identity (see device/StoreFile.h); stores made before it get it on their
//     first writable open.
//   infrared_receipts(batch TEXT PRIMARY KEY): the receives whose contacts
//     were committed while their files still wait to move (see
//     device/InfraredFolder.h); made by the first receive.
//   sync_accounts, sync_links, sync_tombstones, sync_clock, contact_changes:
//     the sync state and the triggers on contacts and sync_accounts that keep
//     it (see device/SyncLedger.h).
//   contact_list(oid INTEGER PRIMARY KEY, stamp INTEGER NOT NULL, props BLOB
//     NOT NULL): each contact's list form (data/ListForm.h), made from the
//     contact as its stamp in contact_changes was `stamp`. Every write here
//     keeps it in the write's own transaction; a row whose stamp is not the
//     contact's, a contact without a row and a row without a contact tell
//     of another program's change, and a store opened ListFirst makes those
//     rows again in its first write.
// PRAGMA user_version holds the schema version (3). An older store is
// upgraded at its first writable open, in one transaction: a version-1 store
// (no sync state) gets the sync tables and triggers, every contact its UID
// (the one an earlier import kept with its card's extras, else a new one)
// and a stamp; a version-2 store (and so the version-1 one) the list forms
// of all its contacts. Opened read-only it is read as it is.
//
// The store checkpoints its log itself (never SQLite on its own): when the log
// has grown and when the store closes; after a checkpoint that emptied the log
// the identity's generation changes, so that a log can be told from the log of
// an older copy of the file.

#include "data/ContactRecord.h"
#include "data/Status.h"

#include "data/RecordArena.h"
#include "data/StoreChanges.h"

#include <QByteArray>

#include <future>
#include <optional>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>


struct sqlite3;
struct sqlite3_stmt;

namespace device {

class CheckInterrupt;
class Statement;

// A walk over the contacts' stamps (contact_changes) and their list forms
// (contact_list, see data/ListForm.h) side by side, by object id.
struct ListFormWalk
{
    // A contact whose row's stamp is its own: `form` is its list form, valid
    // during the call. False stops the walk.
    std::function<bool(ObjectId oid, QByteArrayView form)> current;
    // A contact with no row, or a stale one (changed by another program):
    // its record tells. False stops the walk.
    std::function<bool(ObjectId oid)> stale;
    // A row whose contact has no stamp (gone).
    std::function<void(ObjectId oid)> orphan;
};
// Walks `db`'s stamps and list forms (version 3), one pass over each table,
// in ascending object id; a caller wanting one state of the file holds a read
// transaction around it. SQLITE_DONE when walked to the end, SQLITE_OK when a
// call stopped it, else the failure's result code.
int walkListForms(sqlite3 *db, const ListFormWalk &walk);

class ContactsDatabase
{
public:
    // Opens the database at `path`, creating the file and its tables when no file
    // is there. Before anything is written the file is checked read-only (and a
    // leftover log only in a temporary copy, see device/StoreFile.h): a file
    // that is not one of our databases, is damaged, is of a newer version, or
    // has a log that does not belong to it is reported and left exactly as it
    // was, with its log and shared index. A file that can only be read (the
    // file, its folder or its disk is read-only) opens read-only: isReadOnly()
    // is then true and every write fails with a ReadOnly status saying why. On
    // success `out` owns the open database.
    //
    // With `when` AfterOpen, a store of ours that needs no change to open
    // (it keeps a log, holds its identity and has no leftover log) is opened
    // after a check of its schema alone; the check of every page then runs on
    // a second connection that only reads, in a thread of its own, while the
    // caller shows the contacts. Every write waits until that check has passed;
    // a store that fails it is never written (every write then fails with the
    // damage, see integrity()). Any other file is checked whole first.
    //
    // With `load` ListFirst, a store of version 3 reads only the contacts'
    // list forms at open (contact_list; a contact whose row is stale or
    // missing is read whole and its list form made in memory): enough for the
    // list, the sorts and the category filter, at a fraction of the bytes.
    // The whole records are read later, on a thread with a connection of its
    // own (readWholeRecords()), and taken in without moving a position or the
    // revision; the card extras (PropId::CardExtras), which only the cards
    // written out read, then stay in the file (storedAt() reads them there).
    // An older store, or one opened Whole, reads every record whole at open.
    //
    // With `load` None, nothing of the contacts is read at open or held
    // after it, for a program that only adds contacts (the command line's
    // import): count() stays 0, the writes that add contacts (add, addMany)
    // and transaction() work as ever, and the writes that change or remove a
    // contact (rewrite, rewriteWith, remove) are refused.
    enum class IntegrityCheck { BeforeOpen, AfterOpen };
    enum class RecordLoad { Whole, ListFirst, None };
    static Status open(const QString &path, std::unique_ptr<ContactsDatabase> &out,
                       IntegrityCheck when = IntegrityCheck::BeforeOpen, RecordLoad load = RecordLoad::Whole);
    ~ContactsDatabase();

    ContactsDatabase(const ContactsDatabase &) = delete;
    ContactsDatabase &operator=(const ContactsDatabase &) = delete;

    const QString &path() const { return m_path; }
    // The outcome of the integrity check: nothing while it still runs, then ok
    // or the damage in words fit to show (a check done before the open gives
    // ok at once). Does not wait. A check left for after the open begins at
    // the first call of this or awaitIntegrity().
    std::optional<Status> integrity();
    // The same, waiting for a check that still runs.
    Status awaitIntegrity();
    bool isReadOnly() const { return m_readOnly; }
    // The file's schema version: 3, or 1 or 2 for an older store opened
    // read-only (version 1 holds no sync state, neither holds list forms).
    int schemaVersion() const { return m_schemaVersion; }
    // For a read-only store, the sentence that tells the user so; else empty.
    QString readOnlyNotice() const;

    // Contacts, by 0-based position in the database's order.
    int count() const { return static_cast<int>(m_oids.size()); }
    // Precondition for both: 0 <= position < count().
    ObjectId oidAt(int position) const { return m_oids[static_cast<size_t>(position)]; }
    // The record, in the compact encoding of RecordView; the view is valid
    // until the contacts next change or the whole records are taken in. While
    // memory holds only the list forms (a store opened ListFirst) this first
    // waits for the whole records (awaitWholeRecords()); the view then lacks
    // the card extras, which stay in the file.
    RecordView recordAt(int position)
    {
        if (!m_whole)
            awaitWholeRecords();
        return m_records.at(static_cast<size_t>(position));
    }
    // What the list, the sorts and the category filter read of the record:
    // its list form while only those are in, else the record. Never waits;
    // valid as recordAt()'s view.
    RecordView listRecordAt(int position) const { return m_records.at(static_cast<size_t>(position)); }
    // Starts loading the record at `position` into the processor's cache.
    void prefetch(int position) const { m_records.prefetch(static_cast<size_t>(position)); }
    void prefetchPlace(int position) const { m_records.prefetchPlace(static_cast<size_t>(position)); }
    // The whole record in its stored encoding, a copy of its own. Never
    // waits: a record memory holds in part (a list form, or without its card
    // extras) is read from the file, one indexed read, as the file holds it
    // now; a record the file no longer holds gives what memory holds.
    QByteArray storedAt(int position) const;

    // For a store opened ListFirst: starts reading the whole records on a
    // thread with a connection of its own; nothing when they are in or on
    // their way.
    void readWholeRecords();
    // Takes the whole records in once they are read, without waiting (and
    // starts nothing). Positions, object ids and the revision stay as they
    // are: a contact another program changed meanwhile is taken as the file
    // held it, and the next refresh() reads the change in as any other. True
    // when memory holds the whole records (always for a store opened Whole).
    bool takeWholeRecords();
    // Reads them (when not on their way) and takes them in, waiting.
    void awaitWholeRecords();
    // Position of the record with this object id, or -1.
    int positionOf(ObjectId oid) const;
    // Grows with every change of the contacts, made here or read from another
    // program's changes; equal revisions mean the same contacts in the same order.
    std::uint64_t revision() const { return m_revision; }
    // Grows each time the contacts are read again because another program
    // changed the file (by refresh(), or by a write that found such changes).
    std::uint64_t outsideReads() const { return m_outsideReads; }
    // The changes this connection made to the contacts from revision `from`
    // to revision(), in the order made (each add, rewrite and removal one).
    // Nothing when they are not known: the contacts were read whole since
    // `from` (another program's changes, a write that failed), more than
    // KeptChanges were made since, or `from` is not a revision of this store.
    std::optional<std::vector<StoreChange>> changesSince(std::uint64_t from) const;
    static constexpr std::size_t KeptChanges = 64;

    // Every write below gives a record without a UID (PropId::Uid) one
    // before it is stored: a new record a new UID (see ensureContactUid), a
    // record that replaces another the UID stored before, so the file and the
    // in-memory copy hold the same bytes, and may differ from those given.
    //
    // Stores a new record; its object id is returned in `oid`.
    Status add(const QByteArray &encoded, ObjectId &oid);
    // Stores every record of `encoded` as new records, in order, in one
    // transaction: all of them are stored or, on failure, none. `alongside`
    // (when given) runs inside that transaction after the records are in, for
    // a write that must be committed exactly when they are; its failure rolls
    // everything back.
    Status addMany(const std::vector<QByteArray> &encoded, const std::function<Status()> &alongside = {});
    // The same for the records `records` holds (in either encoding), each
    // widened to its stored encoding only as it is stored, for adding many
    // contacts from their compact form. One prepared statement for all.
    Status addMany(const RecordArena &records, const std::function<Status()> &alongside = {});
    // Replaces the properties of an existing record; a record without a UID
    // keeps the stored one.
    Status rewrite(ObjectId oid, const QByteArray &encoded);
    // Changes the record of `oid` as the file holds it inside one write
    // transaction: its stored bytes are read there, `change` turns them into
    // the bytes to store (or fails, and nothing is written), and they are
    // written back. NotFound, with nothing written, when no record has this
    // id: a record deleted meanwhile is never made again.
    Status rewriteWith(ObjectId oid, const std::function<Status(QByteArray &encoded)> &change);
    Status remove(ObjectId oid);

    // Runs `work` inside one write transaction, committing when it returns Ok and
    // rolling back otherwise. A read-only store runs nothing and says why. When another program changed the file since this
    // one last looked, the in-memory contacts are reloaded first. A store held
    // by another program past the busy timeout gives a Busy status.
    //
    // Called again from inside `work` (directly or through any write here,
    // the personal-information service's or the sync ledger's), it runs its
    // work inside the outer transaction, which alone commits: an inner work
    // that fails leaves nothing of its own (a savepoint; the in-memory
    // contacts are read again when it had changed them) and its status goes
    // to the outer work, which may go on or fail. Whatever the inner calls
    // did is committed with the outermost, or rolled back with it.
    Status transaction(const std::function<Status()> &work);
    // Re-reads the contacts when another program changed the file.
    Status refresh();

    // The open connection, for the personal-information service's tables.
    sqlite3 *handle() const { return m_db; }
    // A status for the connection's last error: a full disk, a read-only file or
    // a busy store in their own words, anything else prefixed with `what`.
    Status lastError(const QString &what) const;

private:
    ContactsDatabase(QString path, sqlite3 *db) : m_path(std::move(path)), m_db(db) {}
    static Status openWritable(const QString &path, bool checked, bool isNew, RecordLoad load,
                               std::unique_ptr<ContactsDatabase> &out);
    // Starts the integrity check on a connection of its own (see open()).
    void startIntegrityCheck();
    // Both check the file through their own connection when it was not checked
    // before (another connection holds it open, so its log is live and is not
    // checked in a copy); `isNew` is what the earlier check found.
    static Status openReadOnly(const QString &path, const QString &reason, bool checked, bool isNew, bool hotLog,
                               RecordLoad load, std::unique_ptr<QTemporaryDir> copy,
                               std::unique_ptr<ContactsDatabase> &out);
    // Reads the records of the store, or their list forms, as `load` asks.
    Status loadRecords(RecordLoad load);
    // Makes a new store, or gives an older one what this version keeps (the
    // identity, the sync state), in one transaction.
    Status prepareSchema(bool isNew);
    // transaction() called from inside another's work.
    Status nestedTransaction(const std::function<Status()> &work);
    // The sync state's tables, every contact's UID and stamp; inside
    // prepareSchema's transaction, before the triggers are made.
    Status upgradeToVersion2();
    // The list forms of every contact; inside prepareSchema's transaction.
    Status upgradeToVersion3();
    // Reads every record whole (the card extras left in the file when
    // opened ListFirst).
    Status loadContacts();
    // addMany's work: stores `count` new records, the stored encoding of
    // record i given by `storedAt(i)`.
    Status addEach(size_t count, const std::function<QByteArray(size_t)> &storedAt,
                   const std::function<Status()> &alongside);
    // The refusal of a change to a contact when the store holds none.
    Status holdsNone() const;
    // Reads the list forms (see open()), in one read transaction.
    Status loadListIndex();
    // Holds `oids` and `records` as the contacts (`whole`: the whole records
    // less what is left out, else list forms), a new revision.
    Status takeLoaded(std::vector<ObjectId> oids, RecordArena records, bool whole);
    // Stores the list form of `record`, the contact `oid` as just written,
    // with its stamp; `put` is a statement of kPutListForm.
    Status putListForm(Statement &put, ObjectId oid, const RecordView &record);
    // Makes again the list forms the open found stale (see contact_list).
    Status repairListIndex();
    // Takes in whole records read for the oids `oids`, beside those held.
    void takeWhole(std::vector<ObjectId> oids, RecordArena records);
    // Cuts short whole records still being read, and forgets them.
    void dropWholeLoad();
    long long dataVersion() const;
    // Refuses a new record when the ids the file can still give run out.
    Status ensureIdsLeft(size_t wanted) const;
    // Checkpoints the log with `mode`; when that emptied the log and this
    // connection had written, changes the generation and checkpoints again.
    // True when the log is empty at the end.
    bool checkpoint(int mode);
    static int onLogCommit(void *self, sqlite3 *db, const char *name, int frames);
    // Notes a change of the contacts held, made at the revision now; the
    // last KeptChanges are kept.
    void noteChange(StoreChange::Kind kind, ObjectId oid, int position);
    // Forgets the changes noted: they are unknown up to the revision now.
    void forgetChanges();

    QString m_path;
    sqlite3 *m_db = nullptr;
    bool m_opened = false; // opened for writing and fully loaded
    bool m_holdsContacts = true; // false: opened RecordLoad::None
    bool m_readOnly = false;
    QString m_readOnlyReason;
    std::unique_ptr<QTemporaryDir> m_checkedCopy; // the log-checked copy a read-only store reads
    bool m_hasIdentity = false;
    int m_schemaVersion = 0;
    int m_depth = 0; // transactions running, the outermost and those inside it
    bool m_wroteSinceCheckpoint = false;
    int m_logFrames = 0;
    long long m_seenVersion = -1;
    std::uint64_t m_revision = 0;
    std::uint64_t m_outsideReads = 0;
    std::vector<ObjectId> m_oids;
    RecordArena m_records; // by position, beside m_oids
    // The changes since revision m_changesFrom, each with the revision it made.
    std::vector<std::pair<std::uint64_t, StoreChange>> m_changes;
    std::uint64_t m_changesFrom = 0;
    // Opened ListFirst on a store that has list forms: memory holds the list
    // forms until the whole records (less the card extras) are taken in.
    bool m_listFirst = false;
    bool m_whole = true;
    // How the connection was opened, for the reader of the whole records.
    QByteArray m_connectionName;
    int m_connectionFlags = 0;
    struct WholeRecords
    {
        Status status;
        std::vector<ObjectId> oids;
        RecordArena records;
    };
    std::future<WholeRecords> m_wholeLoad;
    std::shared_ptr<CheckInterrupt> m_loadInterrupt; // cuts the reading of the whole records short
    // The list forms the file holds that the open found stale: the contacts
    // to make them again for, the rows of contacts gone, or all of them.
    std::vector<ObjectId> m_listRepairs;
    std::vector<ObjectId> m_listOrphans;
    bool m_listRebuild = false;
    // The integrity check running after the open, and its connection while it
    // runs (for cutting it short when the store closes first).
    std::future<Status> m_integrityCheck;
    std::optional<Status> m_integrity; // set once the check's outcome is known
    std::shared_ptr<CheckInterrupt> m_checkInterrupt; // made with the check; shared with its thread
    // The check of every page is due but not begun: it begins when its outcome
    // is first asked for, which the window does once its list is shown, so it
    // reads the file while nothing else of the start does.
    bool m_checkDue = false;
};

// Runs one SQL statement with no result rows; for schema and pragmas.
Status execSql(sqlite3 *db, const char *sql);

// A prepared statement that finalizes itself.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }
    void bindText(int index, const QString &value);
    void bindDouble(int index, double value);
    void bindInt(int index, long long value);
    void bindBlob(int index, const QByteArray &value);
    // Steps once: SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    QString columnText(int column) const;
    double columnDouble(int column) const;
    long long columnInt(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace device
