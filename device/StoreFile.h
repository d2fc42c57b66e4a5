#pragma once

// Deciding, without writing a byte, whether a contacts file may be opened.
//
// A store is one SQLite file plus, while a program has it open or after a run
// that did not end, its write-ahead log ("-wal") and shared index ("-shm").
// SQLite replays any log whose page size matches into the file it finds it
// beside, whoever wrote it. So before the store opens a file for writing, these
// functions look at the file and its log on their own terms: the file alone
// through an immutable read-only connection (no lock, no log, no companion
// created), and a leftover log only inside a temporary copy of the pair.
//
// Every refusal is a Status whose message names the file and says what to do;
// every refused file, log and index is left exactly as it was.

#include "data/Status.h"

#include <QString>

#include <mutex>
#include <cstdint>
#include <memory>

class QTemporaryDir;
struct sqlite3;

namespace device {

// The store's own row in its identity table: a random id given when the store
// is made, and a generation that changes after every checkpoint that emptied
// the log. Every write transaction of the store also raises `writes`, so a log
// always carries the identity as of its last commit.
struct StoreIdentity
{
    bool present = false;
    QString storeId;
    std::int64_t generation = 0;
    std::int64_t previous = 0; // the generation before the last change
    std::int64_t writes = 0;
};

// True when a log that left the file with `replayed` may continue the file
// alone, whose identity is `file`: the same store and the same generation, or
// the log holds nothing but the change of generation made right after the
// file's last complete checkpoint. A file without an identity (made before
// identities existed) accepts any log that passed the other checks.
bool logContinuesFile(const StoreIdentity &file, const StoreIdentity &replayed);

// Reads the identity row; `present` is false when the table or row is missing
// or cannot be read.
StoreIdentity readIdentity(sqlite3 *db);

// The schema version (PRAGMA user_version) this program makes. Version 1
// holds the contacts, appointments and tasks; version 2 adds the sync state
// (see device/SyncLedger.h); version 3 the contacts' list forms (the table
// contact_list, see device/ContactsDatabase.h). An older store gets what it
// lacks at its first writable open.
inline constexpr int CurrentSchemaVersion = 3;

// What the schema of an open connection says about the file.
enum class SchemaKind {
    Empty,   // no tables and version 0: a new store
    Ours,    // version 1 to 3 with our tables and columns (the identity table optional)
    Newer,   // our contacts table, but a version above ours
    Foreign, // anything else: someone else's database
};
SchemaKind examineSchema(sqlite3 *db);
// The file's PRAGMA user_version; -1 when it cannot be read.
int schemaVersion(sqlite3 *db);
// True when the identity table is there (an older store lacks it).
bool hasIdentityTable(sqlite3 *db);
// True when the indexes on the appointments' and tasks' subjects are there (a
// store made before them lacks them; the first writable open adds them).
bool hasSubjectIndexes(sqlite3 *db);

// Opens a connection as the store and its checks want it: closing it never
// checkpoints (so a failed or refused connection writes nothing), and it waits
// for other programs on the busy timeout. `flags` as sqlite3_open_v2 takes
// them; `rc` receives its result. The caller closes the connection, which may
// be non-null even when `rc` tells of failure.
sqlite3 *openConnection(const QByteArray &filename, int flags, int &rc);
// The URI of a read-only connection to the file alone: no lock taken, no log
// read, no companion file created (use with SQLITE_OPEN_URI).
QByteArray immutableUri(const QString &path);
// A read-only connection to the file as a reader should see it, tried in this
// order: a plain read-only connection (it sees a log other programs keep);
// where its shared index cannot be made, the file alone (only when no log
// with content, `hotLog`, lies beside it); else `checkedCopy` (may be null),
// the copy checkLogInCopy applied the log to. Each is tried with one read of
// the schema. `db` is null when none reads, and `rc` then holds the last
// failure; else `name` and `flags` open another connection to what `db` reads.
struct ReadOnlyConnection
{
    sqlite3 *db = nullptr;
    int rc = 0;
    QByteArray name;
    int flags = 0;
};
ReadOnlyConnection openReadOnlyConnection(const QString &path, bool hotLog, const QTemporaryDir *checkedCopy);
// How long a connection waits for another program's lock.
inline constexpr int BusyTimeoutMs = 5000;

// Facts about the file at `path` and its companions, gathered by reading only.
struct FileFacts
{
    bool exists = false;
    bool empty = false;      // exists with no bytes: a new store may be made in it
    bool writable = false;   // the file (or, when missing, its folder) may be written, and its folder too
    QString readOnlyReason;  // why not, in words fit for a sentence ("the file is read-only")
    bool hotLog = false;     // a log with content lies beside the file
    bool logInUse = false;   // another connection, in any program, has the file open (see examineFile)
    bool logMode = false;    // the file's header says it keeps a log (write-ahead logging)
};

// Looks at `path` without changing anything. Fails (with the sentence to show)
// when it is a folder or special file, cannot be read, or does not begin as a
// SQLite database does. Whether another connection has the file open is read
// from the kernel's table of locks whenever the log's index file lies beside
// it, which can take tens of milliseconds (the table is read under a lock of
// the whole system); a caller that needs to know only beside a log with
// content (a reader) passes `logUseBesideHotLogOnly`, and logInUse is then
// false beside an empty log.
Status examineFile(const QString &path, FileFacts &facts, bool logUseBesideHotLogOnly = false);

// Whether a check reads every page (the integrity check) or only the schema.
enum class CheckDepth { Whole, SchemaOnly };

// Checks the file alone (no log is read): integrity (unless `depth` is
// SchemaOnly) and schema. `isNew` is set when the file holds no tables yet,
// `upToDate` when a writable open changes nothing in it: it holds the store's
// identity table and is of the current schema version.
Status checkFileAlone(const QString &path, bool &isNew, CheckDepth depth = CheckDepth::Whole,
                      bool *upToDate = nullptr);
// Checks what the open connection `db` reads of the file at `path`: integrity
// (unless `depth` is SchemaOnly) and schema, refusing in words that name
// `path`. `isNew` is set when it holds no tables yet. Reads only.
Status checkContents(sqlite3 *db, const QString &path, bool &isNew, CheckDepth depth = CheckDepth::Whole);
// Lets one thread cut short a check that runs in another.
class CheckInterrupt
{
public:
    // Cuts the running check short (it then fails); nothing when none runs.
    void interrupt();
    // For the checking thread: the connection the check runs on, or null
    // once it is done (before the connection closes).
    void setConnection(sqlite3 *db);

private:
    std::mutex m_mutex;
    sqlite3 *m_db = nullptr;
};

// The integrity check alone, through a connection of its own that only
// reads: what a store opened without it runs afterwards. `interrupt` (may be
// null) can cut it short from another thread. Ok, or the damage in words that
// name `path`.
Status checkIntegrity(const QString &path, CheckInterrupt *interrupt);

// Replays the leftover log into a temporary copy of the file and checks the
// result: integrity, schema, and that the log belongs to this file (its store
// identity and generation, where the file alone is sound enough to read them:
// a checkpoint cut off by a crash leaves the file unsound until its log is
// applied again). On success `copy` holds the checked copy (the file
// as it is once its log is applied) for a caller that can only read.
Status checkLogInCopy(const QString &path, std::unique_ptr<QTemporaryDir> &copy, bool &isNew);

// The path of the copy that checkLogInCopy left in `copy`.
QString checkedCopyPath(const QTemporaryDir &copy);

// The status for a failed SQLite call on `db` (or of result code `rc` when
// `db` is null), in plain words that name `path`: a full disk, a read-only
// file, permission, busy, damage. `doing` completes "... so <doing>", for
// example "the change was not saved".
Status sqliteFailure(sqlite3 *db, int rc, const QString &path, const QString &doing);

// The sentences of refusals, each naming the file and what to do.
namespace StoreText {
QString notOurs(const QString &path);
QString damaged(const QString &path);
QString newer(const QString &path);
QString foreignLog(const QString &path);
QString unreadable(const QString &path);
QString busy(const QString &path);
QString diskFull(const QString &path, const QString &doing);
QString readOnly(const QString &path, const QString &reason, const QString &doing);
} // namespace StoreText

} // namespace device
