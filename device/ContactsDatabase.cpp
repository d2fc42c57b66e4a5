#include "device/ContactsDatabase.h"

#include "data/ContactUid.h"
#include "data/ListForm.h"
#include "data/vcard/VCardCodec.h"
#include "device/StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <utility>

namespace device {

namespace {


const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS contacts ("
    " oid INTEGER PRIMARY KEY AUTOINCREMENT,"
    " props BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS appointments ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " subject TEXT NOT NULL DEFAULT '',"
    " location TEXT NOT NULL DEFAULT '',"
    " start REAL NOT NULL,"
    " finish REAL NOT NULL,"
    " body TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS tasks ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " subject TEXT NOT NULL DEFAULT '',"
    " start_date REAL NOT NULL,"
    " due_date REAL NOT NULL,"
    " complete INTEGER NOT NULL DEFAULT 0,"
    " date_completed REAL NOT NULL,"
    " importance INTEGER NOT NULL DEFAULT 1,"
    " body TEXT NOT NULL DEFAULT '');";

// The sync state (schema version 2; see device/SyncLedger.h). The triggers
// live in the file, so every writer of the contacts table stamps its changes
// in the transaction of the change. None of their statements names a
// conflict clause or meets a conflict: a clause of the statement that fired
// them would take its place.
const char *const kSyncTables =
    "CREATE TABLE sync_accounts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " base_url TEXT NOT NULL,"
    " user_name TEXT NOT NULL,"
    " addressbook_url TEXT NOT NULL,"
    " display_name TEXT NOT NULL DEFAULT '',"
    " sync_token TEXT NOT NULL DEFAULT '',"
    " allow_http INTEGER NOT NULL DEFAULT 0,"
    " interval_minutes INTEGER NOT NULL DEFAULT 0,"
    " sync_at_start INTEGER NOT NULL DEFAULT 0,"
    " sync_collection INTEGER NOT NULL DEFAULT 0,"
    " local_seen INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE sync_links ("
    " account INTEGER NOT NULL,"
    " oid INTEGER NOT NULL,"
    " resource TEXT NOT NULL,"
    " etag TEXT NOT NULL,"
    " base BLOB NOT NULL,"
    " agreed INTEGER NOT NULL,"
    " PRIMARY KEY(account, oid),"
    " UNIQUE(account, resource));"
    "CREATE INDEX sync_links_oid ON sync_links(oid);"
    "CREATE TABLE sync_tombstones ("
    " account INTEGER NOT NULL,"
    " resource TEXT NOT NULL,"
    " etag TEXT NOT NULL,"
    " base BLOB NOT NULL,"
    " PRIMARY KEY(account, resource));"
    "CREATE TABLE sync_clock (value INTEGER NOT NULL);"
    "INSERT INTO sync_clock(value) VALUES (0);"
    "CREATE TABLE contact_changes ("
    " oid INTEGER PRIMARY KEY,"
    " stamp INTEGER NOT NULL);"
    "CREATE INDEX contact_changes_stamp ON contact_changes(stamp);";

const char *const kSyncTriggers =
    // A new or changed contact: the clock moves on and stamps it. (The
    // stamp's row is dropped and made again rather than updated: that is
    // cheaper, and no conflict can arise.)
    "CREATE TRIGGER contacts_inserted AFTER INSERT ON contacts BEGIN"
    " UPDATE sync_clock SET value = value + 1;"
    " DELETE FROM contact_changes WHERE oid = new.oid;"
    " INSERT INTO contact_changes(oid, stamp) SELECT new.oid, value FROM sync_clock;"
    " END;"
    "CREATE TRIGGER contacts_updated AFTER UPDATE ON contacts BEGIN"
    " UPDATE sync_clock SET value = value + 1;"
    " DELETE FROM contact_changes WHERE oid = new.oid;"
    " INSERT INTO contact_changes(oid, stamp) SELECT new.oid, value FROM sync_clock;"
    " END;"
    // A contact whose object id was changed (by hand) is the old contact
    // deleted and a new one made: the old id's links become tombstones and
    // its stamp goes.
    "CREATE TRIGGER contacts_renumbered AFTER UPDATE OF oid ON contacts WHEN old.oid IS NOT new.oid BEGIN"
    " DELETE FROM sync_tombstones WHERE (account, resource) IN"
    "  (SELECT account, resource FROM sync_links WHERE oid = old.oid);"
    " INSERT INTO sync_tombstones(account, resource, etag, base)"
    "  SELECT account, resource, etag, base FROM sync_links WHERE oid = old.oid;"
    " DELETE FROM sync_links WHERE oid = old.oid;"
    " DELETE FROM contact_changes WHERE oid = old.oid;"
    " END;"
    // A deleted contact leaves a tombstone for each account it was linked in.
    "CREATE TRIGGER contacts_deleted AFTER DELETE ON contacts BEGIN"
    " UPDATE sync_clock SET value = value + 1;"
    " DELETE FROM contact_changes WHERE oid = old.oid;"
    " DELETE FROM sync_tombstones WHERE (account, resource) IN"
    "  (SELECT account, resource FROM sync_links WHERE oid = old.oid);"
    " INSERT INTO sync_tombstones(account, resource, etag, base)"
    "  SELECT account, resource, etag, base FROM sync_links WHERE oid = old.oid;"
    " DELETE FROM sync_links WHERE oid = old.oid;"
    " END;"
    "CREATE TRIGGER sync_account_deleted AFTER DELETE ON sync_accounts BEGIN"
    " DELETE FROM sync_links WHERE account = old.id;"
    " DELETE FROM sync_tombstones WHERE account = old.id;"
    " END;";

// The contacts' list forms (schema version 3; see data/ListForm.h). No
// trigger keeps them: a row whose stamp is not its contact's tells of a
// change made by another program.
const char *const kListTable =
    "CREATE TABLE contact_list ("
    " oid INTEGER PRIMARY KEY,"
    " stamp INTEGER NOT NULL,"
    " props BLOB NOT NULL);";

// Stores a contact's list form (?2) with the contact's stamp; nothing for a
// contact without one (its triggers were removed).
const char *const kPutListForm =
    "INSERT OR REPLACE INTO contact_list(oid, stamp, props)"
    " SELECT oid, stamp, ?2 FROM contact_changes WHERE oid = ?1";

// The appointments and tasks dialogs find a contact's items by ranges of
// their subjects (device/PimService.h). Indexes on columns every schema
// version has: a store of any version gets them at its first writable open,
// and SQLite keeps them up whichever program writes.
const char *const kSubjectIndexes =
    "CREATE INDEX IF NOT EXISTS appointments_subject ON appointments(subject);"
    "CREATE INDEX IF NOT EXISTS tasks_subject ON tasks(subject);";

const char *const kIdentitySchema =
    "CREATE TABLE telvane_store ("
    " store_id TEXT NOT NULL,"
    " generation INTEGER NOT NULL,"
    " previous INTEGER NOT NULL,"
    " writes INTEGER NOT NULL);";

// The store checkpoints its log once a commit leaves it this many pages long.
constexpr int CheckpointFrames = 1000;

} // namespace

Status execSql(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return Status::ok();
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    const int code = sqlite3_errcode(db);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return Status::error(Status::Code::Busy, message);
    return Status::ioError(message);
}

Statement::Statement(sqlite3 *db, const char *sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        m_stmt = nullptr;
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::bindText(int index, const QString &value)
{
    sqlite3_bind_text16(m_stmt, index, value.utf16(), static_cast<int>(value.size() * 2), SQLITE_TRANSIENT);
}

void Statement::bindDouble(int index, double value) { sqlite3_bind_double(m_stmt, index, value); }

void Statement::bindInt(int index, long long value) { sqlite3_bind_int64(m_stmt, index, value); }

void Statement::bindBlob(int index, const QByteArray &value)
{
    // A zero-length blob must still bind as a blob, not as NULL.
    sqlite3_bind_blob(m_stmt, index, value.isEmpty() ? "" : value.constData(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
}

int Statement::step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }

QString Statement::columnText(int column) const
{
    const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, column));
    const int bytes = sqlite3_column_bytes16(m_stmt, column);
    return text ? QString::fromUtf16(text, bytes / 2) : QString();
}

double Statement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

long long Statement::columnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }

Status ContactsDatabase::open(const QString &path, std::unique_ptr<ContactsDatabase> &out, IntegrityCheck when,
                              RecordLoad load)
{
    out.reset();
    FileFacts facts;
    if (Status status = examineFile(path, facts); !status)
        return status;
    bool isNew = !facts.exists || facts.empty;
    // Our stores never leave an empty file beside a log with changes: such a
    // log was not written for it, and applying it could only mislead.
    if (facts.empty && facts.hotLog && !facts.logInUse)
        return Status::error(Status::Code::ForeignLog, StoreText::foreignLog(path));
    // A file another connection holds open has a live log: it is checked
    // through the connection instead, still before anything is written.
    bool checked = isNew || !facts.logInUse;
    std::unique_ptr<QTemporaryDir> copy;
    bool deferred = false;
    if (!isNew && checked) {
        Status status;
        if (facts.hotLog) {
            status = checkLogInCopy(path, copy, isNew);
        } else if (when == IntegrityCheck::AfterOpen && facts.logMode && facts.writable) {
            // Only a store the open will not write to may wait for its check:
            // an older one gets its identity or sync state at open, so it is
            // checked first.
            bool upToDate = false;
            status = checkFileAlone(path, isNew, CheckDepth::SchemaOnly, &upToDate);
            deferred = status && !isNew && upToDate;
            if (status && !deferred)
                status = checkFileAlone(path, isNew);
        } else {
            status = checkFileAlone(path, isNew);
        }
        if (!status)
            return status;
    }
    QString readOnlyReason = facts.readOnlyReason;
    if (facts.writable) {
        const Status status = openWritable(path, checked, isNew, load, out);
        if (status && deferred)
            out->m_checkDue = true;
        if (status || status.code() != Status::Code::ReadOnly)
            return status;
        readOnlyReason = QStringLiteral("it could not be written");
    }
    // Opened read-only after all: the check the open skipped runs now.
    if (deferred) {
        if (Status status = checkIntegrity(path, nullptr); !status)
            return status;
    }
    if (!facts.exists)
        return Status::error(Status::Code::ReadOnly,
                             QStringLiteral("The contacts file \"%1\" could not be made (%2).").arg(path, readOnlyReason));
    return openReadOnly(path, readOnlyReason, checked, isNew, facts.hotLog, load, std::move(copy), out);
}

Status ContactsDatabase::openWritable(const QString &path, bool checked, bool isNew, RecordLoad load,
                                      std::unique_ptr<ContactsDatabase> &out)
{
    // Until the store is open, closing writes nothing; the store checkpoints
    // its log itself (see checkpoint()).
    int rc = SQLITE_OK;
    sqlite3 *db = openConnection(QFile::encodeName(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc);
    std::unique_ptr<ContactsDatabase> database(new ContactsDatabase(path, db));
    database->m_connectionName = QFile::encodeName(path);
    database->m_connectionFlags = SQLITE_OPEN_READONLY;
    database->m_holdsContacts = load != RecordLoad::None;
    if (rc != SQLITE_OK)
        return sqliteFailure(db, rc, path, QStringLiteral("it was not opened"));
    if (!checked) {
        if (Status status = checkContents(db, path, isNew); !status)
            return status;
    }
    if (Status status = database->prepareSchema(isNew); !status)
        return status;
    if (Status status = database->loadRecords(load); !status)
        return status;
    sqlite3_wal_hook(db, &ContactsDatabase::onLogCommit, database.get());
    database->m_opened = true;
    out = std::move(database);
    return Status::ok();
}

Status ContactsDatabase::openReadOnly(const QString &path, const QString &reason, bool checked, bool isNew,
                                      bool hotLog, RecordLoad load, std::unique_ptr<QTemporaryDir> copy,
                                      std::unique_ptr<ContactsDatabase> &out)
{
    const ReadOnlyConnection connection = openReadOnlyConnection(path, hotLog, copy.get());
    sqlite3 *db = connection.db;
    if (!db)
        return Status::error(Status::Code::ReadOnly,
                             QStringLiteral("The contacts file \"%1\" can only be read (%2), and it could not be "
                                            "read either, so it was not opened.").arg(path, reason));
    std::unique_ptr<ContactsDatabase> database(new ContactsDatabase(path, db));
    database->m_readOnly = true;
    database->m_readOnlyReason = reason;
    database->m_checkedCopy = std::move(copy);
    database->m_connectionName = connection.name;
    database->m_connectionFlags = connection.flags;
    database->m_holdsContacts = load != RecordLoad::None;
    if (!checked) {
        if (Status status = checkContents(db, path, isNew); !status)
            return status;
    }
    if (isNew)
        return Status::error(Status::Code::ReadOnly,
                             QStringLiteral("The contacts file \"%1\" holds no contacts yet and can only be read "
                                            "(%2), so it was not opened.").arg(path, reason));
    database->m_schemaVersion = device::schemaVersion(db);
    if (Status status = database->loadRecords(load); !status)
        return status;
    out = std::move(database);
    return Status::ok();
}

QString ContactsDatabase::readOnlyNotice() const
{
    if (!m_readOnly)
        return QString();
    return QStringLiteral("The contacts file \"%1\" can only be read (%2), so Telvane opened it read-only: changes "
                          "cannot be saved.").arg(m_path, m_readOnlyReason);
}

void ContactsDatabase::startIntegrityCheck()
{
    m_checkInterrupt = std::make_shared<CheckInterrupt>();
    m_integrityCheck = std::async(std::launch::async, [path = m_path, interrupt = m_checkInterrupt] {
        return checkIntegrity(path, interrupt.get());
    });
}

std::optional<Status> ContactsDatabase::integrity()
{
    if (std::exchange(m_checkDue, false))
        startIntegrityCheck();
    if (!m_integrity && m_integrityCheck.valid()
        && m_integrityCheck.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        m_integrity = m_integrityCheck.get();
    if (!m_integrity && !m_integrityCheck.valid())
        m_integrity = Status::ok(); // checked before the open
    return m_integrity;
}

Status ContactsDatabase::awaitIntegrity()
{
    if (std::exchange(m_checkDue, false))
        startIntegrityCheck();
    if (!m_integrity && m_integrityCheck.valid())
        m_integrity = m_integrityCheck.get();
    return integrity().value_or(Status::ok());
}

ContactsDatabase::~ContactsDatabase()
{
    dropWholeLoad();
    // A check still running is cut short; it reads only, so nothing is lost.
    if (m_integrityCheck.valid()) {
        do
            m_checkInterrupt->interrupt();
        while (m_integrityCheck.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready);
    }
    if (m_integrity && !*m_integrity)
        m_opened = false; // a damaged store is never written, not even by a checkpoint
    // Only a store that opened for writing checkpoints: a connection that
    // failed or was refused half-way closes without writing. A store that
    // emptied its log lets the close remove the log and index.
    if (m_opened && !m_readOnly && checkpoint(SQLITE_CHECKPOINT_TRUNCATE))
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_close(m_db);
}

int ContactsDatabase::onLogCommit(void *self, sqlite3 *, const char *, int frames)
{
    static_cast<ContactsDatabase *>(self)->m_logFrames = frames;
    return SQLITE_OK;
}

bool ContactsDatabase::checkpoint(int mode)
{
    int logFrames = -1;
    int copiedFrames = -1;
    if (sqlite3_wal_checkpoint_v2(m_db, "main", mode, &logFrames, &copiedFrames) != SQLITE_OK
        || logFrames != copiedFrames)
        return false;
    m_logFrames = 0;
    if (!m_wroteSinceCheckpoint || !m_hasIdentity)
        return true;
    // The file now holds everything: a new generation tells the logs written
    // from here on from those written before.
    if (!execSql(m_db, "BEGIN IMMEDIATE"))
        return false;
    Statement bump(m_db, "UPDATE telvane_store SET previous = generation, generation = ?, writes = writes + 1");
    bump.bindInt(1, static_cast<long long>(QRandomGenerator::system()->generate64() >> 1));
    if (bump.step() != SQLITE_DONE || !execSql(m_db, "COMMIT")) {
        static_cast<void>(execSql(m_db, "ROLLBACK")); // the failure that led here is what counts
        return false;
    }
    m_wroteSinceCheckpoint = false;
    m_seenVersion = dataVersion();
    return sqlite3_wal_checkpoint_v2(m_db, "main", mode, &logFrames, &copiedFrames) == SQLITE_OK
           && logFrames == copiedFrames;
}

Status ContactsDatabase::prepareSchema(bool isNew)
{
    if (Status status = execSql(m_db, "PRAGMA journal_mode=WAL"); !status)
        return sqliteFailure(m_db, 0, m_path, QStringLiteral("it was not opened"));
    if (Status status = execSql(m_db, "PRAGMA synchronous=FULL"); !status)
        return sqliteFailure(m_db, 0, m_path, QStringLiteral("it was not opened"));
    m_hasIdentity = hasIdentityTable(m_db);
    m_schemaVersion = isNew ? 0 : device::schemaVersion(m_db);
    if (!isNew && m_hasIdentity && m_schemaVersion == CurrentSchemaVersion && hasSubjectIndexes(m_db))
        return Status::ok();
    // Not through transaction(): that first reloads the contacts, and the
    // contacts table may not exist yet. A store is made, given its identity
    // and upgraded in one transaction: a cut leaves it as it was.
    if (Status status = execSql(m_db, "BEGIN IMMEDIATE"); !status)
        return sqliteFailure(m_db, 0, m_path, QStringLiteral("it was not opened"));
    Status status = isNew ? execSql(m_db, kSchema) : Status::ok();
    if (status && !m_hasIdentity) {
        status = execSql(m_db, kIdentitySchema);
        Statement identity(m_db, "INSERT INTO telvane_store(store_id, generation, previous, writes)"
                                 " VALUES (?, ?, 0, 0)");
        identity.bindText(1, QUuid::createUuid().toString(QUuid::WithoutBraces));
        identity.bindInt(2, static_cast<long long>(QRandomGenerator::system()->generate64() >> 1));
        if (status && identity.step() != SQLITE_DONE)
            status = Status::ioError(QString());
    } else if (status) {
        // A log written from here on carries the change.
        status = execSql(m_db, "UPDATE telvane_store SET writes = writes + 1");
    }
    if (status && isNew)
        status = execSql(m_db, kSyncTables);
    else if (status && m_schemaVersion < 2)
        status = upgradeToVersion2();
    if (status && (isNew || m_schemaVersion < 2))
        status = execSql(m_db, kSyncTriggers);
    if (status && isNew)
        status = execSql(m_db, kListTable);
    else if (status && m_schemaVersion < 3)
        status = upgradeToVersion3();
    if (status)
        status = execSql(m_db, kSubjectIndexes);
    if (status)
        status = execSql(m_db, "PRAGMA user_version=3");
    if (status)
        status = execSql(m_db, "COMMIT");
    if (!status) {
        const Status failure = status.code() == Status::Code::IoError
                                   ? sqliteFailure(m_db, 0, m_path, QStringLiteral("it was not opened"))
                                   : status;
        static_cast<void>(execSql(m_db, "ROLLBACK")); // the failure that led here is what counts
        return failure;
    }
    m_hasIdentity = true;
    m_schemaVersion = CurrentSchemaVersion;
    return Status::ok();
}

Status ContactsDatabase::upgradeToVersion2()
{
    if (Status status = execSql(m_db, kSyncTables); !status)
        return status;
    // Every contact gets its UID: the one its card had, where an earlier
    // import kept it with the card's extras, else a new one. The contacts are
    // read in runs, each rewritten once its run is read (a table is not
    // written while a query walks it).
    constexpr int Run = 1024;
    Statement select(m_db, "SELECT oid, props FROM contacts WHERE oid >= ? ORDER BY oid LIMIT ?");
    Statement update(m_db, "UPDATE contacts SET props = ? WHERE oid = ?");
    if (!select.isValid() || !update.isValid())
        return Status::ioError(QString());
    std::vector<ContactRecord> changed;
    ObjectId from = std::numeric_limits<ObjectId>::min();
    for (;;) {
        select.bindInt(1, from);
        select.bindInt(2, Run);
        int rows = 0;
        int rc;
        ObjectId last = from;
        changed.clear();
        while ((rc = select.step()) == SQLITE_ROW) {
            ++rows;
            last = sqlite3_column_int64(select.get(), 0);
            const auto *blob = static_cast<const char *>(sqlite3_column_blob(select.get(), 1));
            ContactRecord record(last, QByteArray(blob, sqlite3_column_bytes(select.get(), 1)));
            if (vcard::adoptKeptUid(record) || ensureContactUid(record))
                changed.push_back(std::move(record));
        }
        sqlite3_reset(select.get());
        if (rc != SQLITE_DONE)
            return Status::ioError(QString());
        for (const ContactRecord &record : changed) {
            update.bindBlob(1, record.encoded());
            update.bindInt(2, record.oid());
            if (update.step() != SQLITE_DONE)
                return Status::ioError(QString());
            sqlite3_reset(update.get());
        }
        if (rows < Run || last == std::numeric_limits<ObjectId>::max())
            break;
        from = last + 1;
    }
    // Every contact is stamped, in the order of its object id: the clock
    // stands at their count.
    return execSql(m_db, "INSERT INTO contact_changes(oid, stamp)"
                         " SELECT oid, row_number() OVER (ORDER BY oid) FROM contacts;"
                         "UPDATE sync_clock SET value = (SELECT count(*) FROM contacts);");
}

Status ContactsDatabase::upgradeToVersion3()
{
    if (Status status = execSql(m_db, kListTable); !status)
        return status;
    // Every contact's list form, made as its stamp stands now (a contact
    // without a stamp gets none; see kPutListForm). The list table is
    // written while the query walks the contacts, which it does not change.
    Statement select(m_db, "SELECT oid, props FROM contacts ORDER BY oid");
    Statement put(m_db, kPutListForm);
    if (!select.isValid() || !put.isValid())
        return Status::ioError(QString());
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(select.get(), 1));
        const QByteArrayView props(blob, sqlite3_column_bytes(select.get(), 1));
        if (Status status = putListForm(put, sqlite3_column_int64(select.get(), 0), RecordView(props)); !status)
            return status;
    }
    return rc == SQLITE_DONE ? Status::ok() : Status::ioError(QString());
}

Status ContactsDatabase::putListForm(Statement &put, ObjectId oid, const RecordView &record)
{
    put.bindInt(1, oid);
    put.bindBlob(2, listFormOf(record));
    const int rc = put.step();
    sqlite3_reset(put.get());
    return rc == SQLITE_DONE ? Status::ok() : lastError(QStringLiteral("Saving the contact failed"));
}

namespace {

// The size of the file `db` reads, from its pages; 0 when unknown.
size_t fileBytes(sqlite3 *db)
{
    Statement pages(db, "PRAGMA page_count");
    Statement pageSize(db, "PRAGMA page_size");
    if (pages.step() != SQLITE_ROW || pageSize.step() != SQLITE_ROW)
        return 0;
    return static_cast<size_t>(std::max<long long>(pages.columnInt(0) * pageSize.columnInt(0), 0));
}

// Holds the page cache of `db` to a few hundred KiB while one read passes over
// the contacts once, and gives it its size back afterwards. Such a read never
// wants a page again, so a larger cache would only hold memory (2 MiB by
// default, still held when the window's start reaches its peak). A connection
// that cannot tell or change its size keeps it. Declared before the read's
// statements, so that they are finished when it gives the size back.
class SinglePassCache final
{
public:
    explicit SinglePassCache(sqlite3 *db) : m_db(db)
    {
        {
            Statement size(db, "PRAGMA cache_size");
            if (size.step() != SQLITE_ROW)
                return;
            m_size = size.columnInt(0);
        }
        m_set = static_cast<bool>(execSql(db, "PRAGMA cache_size=-256"));
    }
    ~SinglePassCache()
    {
        // After a read that failed the size stays small, so that the
        // failure's message stays the connection's last for its caller.
        const int last = sqlite3_errcode(m_db);
        if (m_set && (last == SQLITE_OK || last == SQLITE_ROW || last == SQLITE_DONE))
            static_cast<void>(execSql(m_db, (QByteArray("PRAGMA cache_size=") + QByteArray::number(m_size)).constData()));
    }
    SinglePassCache(const SinglePassCache &) = delete;
    SinglePassCache &operator=(const SinglePassCache &) = delete;

private:
    sqlite3 *m_db;
    long long m_size = 0;
    bool m_set = false;
};

// Reads every record of the contacts table through `db` into `oids` and
// `records` (which starts empty), in object id order; SQLITE_DONE, or the
// result code of the failure.
int readRecords(sqlite3 *db, std::vector<ObjectId> &oids, RecordArena &records)
{
    const SinglePassCache cache(db);
    Statement query(db, "SELECT oid, props FROM contacts ORDER BY oid");
    if (!query.isValid())
        return sqlite3_errcode(db);
    // The file's size bounds the records' bytes: room for all of them is set
    // aside at once, and only what they fill is ever touched.
    const size_t bytes = fileBytes(db);
    records.reserve(bytes, 0);
    // A large file is read on this thread into blocks of a few megabytes
    // while a second thread makes the block before compact into the arena,
    // so reading and making compact overlap; one block is made compact at a
    // time, in order. A small file goes straight into the arena.
    struct Block
    {
        std::vector<char> bytes;
        std::vector<std::uint32_t> sizes;
    };
    constexpr size_t BlockBytes = 4 * 1024 * 1024;
    const bool inBlocks = bytes >= 2 * BlockBytes;
    const auto compactBlock = [&records](const Block &block) {
        size_t offset = 0;
        for (const std::uint32_t size : block.sizes) {
            records.append(QByteArrayView(block.bytes.data() + offset, static_cast<qsizetype>(size)));
            offset += size;
        }
    };
    Block reading;
    Block compacting;
    if (inBlocks) {
        // A record longer than the rest of a block overshoots it once.
        reading.bytes.reserve(2 * BlockBytes);
        compacting.bytes.reserve(2 * BlockBytes);
    }
    std::future<void> compacted;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        oids.push_back(static_cast<ObjectId>(sqlite3_column_int64(query.get(), 0)));
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(query.get(), 1));
        const int size = sqlite3_column_bytes(query.get(), 1);
        if (!inBlocks) {
            records.append(QByteArrayView(blob, size));
            continue;
        }
        reading.bytes.insert(reading.bytes.end(), blob, blob + size);
        reading.sizes.push_back(static_cast<std::uint32_t>(size));
        if (reading.bytes.size() >= BlockBytes) {
            if (compacted.valid())
                compacted.get();
            std::swap(reading, compacting);
            reading.bytes.clear();
            reading.sizes.clear();
            compacted = std::async(std::launch::async, [&compactBlock, &compacting] { compactBlock(compacting); });
        }
    }
    if (compacted.valid())
        compacted.get();
    compactBlock(reading);
    return rc;
}

} // namespace

Status ContactsDatabase::loadRecords(RecordLoad load)
{
    m_listFirst = load == RecordLoad::ListFirst && m_schemaVersion >= 3;
    return m_listFirst ? loadListIndex() : loadContacts();
}

Status ContactsDatabase::loadContacts()
{
    if (!m_holdsContacts) {
        // Nothing is held that could be out of date: only the file's state is
        // taken note of.
        m_seenVersion = dataVersion();
        ++m_revision;
        forgetChanges();
        return Status::ok();
    }
    dropWholeLoad();
    std::vector<ObjectId> oids;
    RecordArena records;
    // Opened ListFirst, the card extras stay in the file (see storedAt()).
    if (m_listFirst)
        records.leaveOut(PropId::CardExtras);
    if (readRecords(m_db, oids, records) != SQLITE_DONE)
        return lastError(QStringLiteral("Reading the contacts failed"));
    return takeLoaded(std::move(oids), std::move(records), true);
}

Status ContactsDatabase::takeLoaded(std::vector<ObjectId> oids, RecordArena records, bool whole)
{
    // Positions are ints: a file holding more records is refused, not misread.
    if (oids.size() > static_cast<size_t>(INT_MAX))
        return Status::error(Status::Code::InvalidArgument,
                             QStringLiteral("The contacts file \"%1\" holds more contacts than Telvane can show.")
                                 .arg(m_path));
    m_oids = std::move(oids);
    m_records = std::move(records);
    m_records.shrinkToFit();
    m_whole = whole;
    m_seenVersion = dataVersion();
    ++m_revision;
    forgetChanges();
    return Status::ok();
}

void ContactsDatabase::noteChange(StoreChange::Kind kind, ObjectId oid, int position)
{
    // The oldest change makes room: the changes since its revision are no
    // longer all known.
    if (m_changes.size() >= KeptChanges) {
        m_changesFrom = std::max(m_changesFrom, m_changes.front().first);
        m_changes.erase(m_changes.begin());
    }
    m_changes.emplace_back(m_revision, StoreChange{kind, oid, position});
}

void ContactsDatabase::forgetChanges()
{
    m_changes.clear();
    m_changesFrom = m_revision;
}

std::optional<std::vector<StoreChange>> ContactsDatabase::changesSince(std::uint64_t from) const
{
    if (from < m_changesFrom || from > m_revision)
        return std::nullopt;
    std::vector<StoreChange> changes;
    for (const auto &[revision, change] : m_changes) {
        if (revision > from)
            changes.push_back(change);
    }
    return changes;
}

int walkListForms(sqlite3 *db, const ListFormWalk &walk)
{
    Statement stamps(db, "SELECT oid, stamp FROM contact_changes ORDER BY oid");
    Statement forms(db, "SELECT oid, stamp, props FROM contact_list ORDER BY oid");
    if (!stamps.isValid() || !forms.isValid())
        return sqlite3_errcode(db);
    // Both walks go by object id: a contact (it has a stamp) meets its row,
    // if any, and rows of contacts gone are passed over.
    int formRc = forms.step();
    int rc = SQLITE_DONE;
    while ((rc = stamps.step()) == SQLITE_ROW) {
        const ObjectId oid = stamps.columnInt(0);
        const long long stamp = stamps.columnInt(1);
        while (formRc == SQLITE_ROW && forms.columnInt(0) < oid) {
            walk.orphan(forms.columnInt(0));
            formRc = forms.step();
        }
        const bool hasRow = formRc == SQLITE_ROW && forms.columnInt(0) == oid;
        bool more = true;
        if (hasRow && forms.columnInt(1) == stamp) {
            const auto *blob = static_cast<const char *>(sqlite3_column_blob(forms.get(), 2));
            more = walk.current(oid, QByteArrayView(blob, sqlite3_column_bytes(forms.get(), 2)));
        } else {
            more = walk.stale(oid);
        }
        if (!more)
            return SQLITE_OK;
        if (hasRow)
            formRc = forms.step();
    }
    while (formRc == SQLITE_ROW) {
        walk.orphan(forms.columnInt(0));
        formRc = forms.step();
    }
    return rc != SQLITE_DONE ? rc : formRc;
}

Status ContactsDatabase::loadListIndex()
{
    dropWholeLoad();
    const SinglePassCache cache(m_db);
    // One read transaction: the stamps, the list forms and the few records
    // read whole are of one state of the file.
    if (Status status = execSql(m_db, "BEGIN"); !status)
        return lastError(QStringLiteral("Reading the contacts failed"));
    Statement whole(m_db, "SELECT props FROM contacts WHERE oid = ?");
    std::vector<ObjectId> oids;
    std::vector<ObjectId> repairs;
    std::vector<ObjectId> orphans;
    RecordArena records;
    // Room for the list forms, which the file's size bounds, is set aside at
    // once; only what they fill is touched.
    records.reserve(fileBytes(m_db), 0);
    // Past a few hundred stale rows, more than one in eight and the records
    // are read whole instead.
    const auto staleAlready = [&] { return repairs.size() > 256 && repairs.size() > oids.size() / 8; };
    bool tooStale = false;
    ListFormWalk walk;
    walk.current = [&](ObjectId oid, QByteArrayView form) {
        records.appendPart(form);
        oids.push_back(oid);
        return true;
    };
    walk.stale = [&](ObjectId oid) {
        // Changed by another program: its list form is made from the
        // record, and made again in the file at the first write.
        whole.bindInt(1, oid);
        if (whole.step() == SQLITE_ROW) {
            const auto *blob = static_cast<const char *>(sqlite3_column_blob(whole.get(), 0));
            records.appendPart(listFormOf(RecordView(QByteArrayView(blob, sqlite3_column_bytes(whole.get(), 0)))));
            oids.push_back(oid);
            repairs.push_back(oid);
        }
        sqlite3_reset(whole.get());
        tooStale = staleAlready();
        return !tooStale;
    };
    walk.orphan = [&](ObjectId oid) { orphans.push_back(oid); };
    const int rc = whole.isValid() ? walkListForms(m_db, walk) : SQLITE_ERROR;
    tooStale = tooStale || (rc == SQLITE_DONE && staleAlready());
    const bool failed = !tooStale && rc != SQLITE_DONE;
    const Status status = failed ? lastError(QStringLiteral("Reading the contacts failed")) : Status::ok();
    static_cast<void>(execSql(m_db, "COMMIT")); // a read: nothing to keep or lose
    if (!status)
        return status;
    if (tooStale) {
        // Most of the list forms are stale: every record is read whole, and
        // the list forms are all made again at the first write.
        m_listRebuild = true;
        return loadContacts();
    }
    if (Status status = takeLoaded(std::move(oids), std::move(records), false); !status)
        return status;
    m_listRepairs = std::move(repairs);
    m_listOrphans = std::move(orphans);
    return Status::ok();
}

Status ContactsDatabase::repairListIndex()
{
    Statement put(m_db, kPutListForm);
    if (!put.isValid())
        return lastError(QStringLiteral("The change was not saved"));
    if (m_listRebuild) {
        if (!execSql(m_db, "DELETE FROM contact_list"))
            return lastError(QStringLiteral("The change was not saved"));
        for (size_t position = 0; position < m_oids.size(); ++position) {
            if (Status status = putListForm(put, m_oids[position], listRecordAt(static_cast<int>(position))); !status)
                return status;
        }
        return Status::ok();
    }
    for (const ObjectId oid : m_listRepairs) {
        const int position = positionOf(oid);
        if (position < 0)
            continue;
        if (Status status = putListForm(put, oid, listRecordAt(position)); !status)
            return status;
    }
    Statement erase(m_db, "DELETE FROM contact_list WHERE oid = ? AND oid NOT IN (SELECT oid FROM contact_changes)");
    for (const ObjectId oid : m_listOrphans) {
        erase.bindInt(1, oid);
        if (erase.step() != SQLITE_DONE)
            return lastError(QStringLiteral("The change was not saved"));
        sqlite3_reset(erase.get());
    }
    return Status::ok();
}

QByteArray ContactsDatabase::storedAt(int position) const
{
    const RecordView held = m_records.at(static_cast<size_t>(position));
    if (m_records.isWhole(static_cast<size_t>(position)))
        return held.storedForm();
    Statement select(m_db, "SELECT props FROM contacts WHERE oid = ?");
    select.bindInt(1, m_oids[static_cast<size_t>(position)]);
    if (select.step() != SQLITE_ROW)
        return held.storedForm();
    const auto *blob = static_cast<const char *>(sqlite3_column_blob(select.get(), 0));
    return QByteArray(blob, sqlite3_column_bytes(select.get(), 0));
}

void ContactsDatabase::readWholeRecords()
{
    if (m_whole || m_wholeLoad.valid())
        return;
    m_loadInterrupt = std::make_shared<CheckInterrupt>();
    m_wholeLoad = std::async(std::launch::async, [name = m_connectionName, flags = m_connectionFlags,
                                                 interrupt = m_loadInterrupt] {
        WholeRecords loaded;
        int rc = SQLITE_OK;
        sqlite3 *db = openConnection(name, flags, rc);
        if (rc == SQLITE_OK) {
            interrupt->setConnection(db);
            loaded.records.leaveOut(PropId::CardExtras);
            rc = readRecords(db, loaded.oids, loaded.records);
            loaded.records.shrinkToFit();
            // Forgotten before the connection closes, so an interrupt never
            // reaches a closed connection.
            interrupt->setConnection(nullptr);
        }
        if (rc != SQLITE_DONE)
            loaded.status = Status::ioError(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return loaded;
    });
}

bool ContactsDatabase::takeWholeRecords()
{
    if (m_whole)
        return true;
    if (!m_wholeLoad.valid() || m_wholeLoad.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    awaitWholeRecords();
    return true;
}

void ContactsDatabase::awaitWholeRecords()
{
    if (m_whole)
        return;
    readWholeRecords();
    WholeRecords loaded = m_wholeLoad.get();
    if (!loaded.status) {
        // The reader's own connection failed: this one reads them.
        loaded = WholeRecords();
        loaded.records.leaveOut(PropId::CardExtras);
        if (readRecords(m_db, loaded.oids, loaded.records) != SQLITE_DONE) {
            // What cannot be read is read from the file record by record
            // (storedAt()); the list forms stay.
            m_whole = true;
            return;
        }
    }
    takeWhole(std::move(loaded.oids), std::move(loaded.records));
}

void ContactsDatabase::takeWhole(std::vector<ObjectId> oids, RecordArena records)
{
    m_whole = true;
    if (oids == m_oids) {
        m_records = std::move(records);
        return;
    }
    // Another program changed the contacts between the two reads, or the
    // file holds contacts without a stamp (written while someone had dropped
    // the triggers), which the list forms' walk never meets: each position
    // keeps its contact, whole where the later read has it, else as it is
    // held, and the next refresh() reads the file again.
    m_seenVersion = -1;
    RecordArena aligned;
    aligned.leaveOut(PropId::CardExtras);
    size_t from = 0;
    for (size_t position = 0; position < m_oids.size(); ++position) {
        while (from < oids.size() && oids[from] < m_oids[position])
            ++from;
        if (from < oids.size() && oids[from] == m_oids[position])
            aligned.appendCopy(records, from);
        else
            aligned.appendCopy(m_records, position);
    }
    m_records = std::move(aligned);
}

void ContactsDatabase::dropWholeLoad()
{
    if (!m_wholeLoad.valid())
        return;
    // It only reads, so nothing is lost.
    do
        m_loadInterrupt->interrupt();
    while (m_wholeLoad.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready);
    m_wholeLoad = std::future<WholeRecords>();
}

long long ContactsDatabase::dataVersion() const
{
    Statement query(m_db, "PRAGMA data_version");
    return query.step() == SQLITE_ROW ? query.columnInt(0) : -1;
}

Status ContactsDatabase::holdsNone() const
{
    return Status::error(Status::Code::InvalidArgument,
                         QStringLiteral("The contacts file \"%1\" was opened to add contacts only.").arg(m_path));
}

Status ContactsDatabase::lastError(const QString &what) const
{
    const Status status = sqliteFailure(m_db, 0, m_path, QStringLiteral("the change was not saved"));
    if (status.code() != Status::Code::IoError)
        return status;
    return Status::ioError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db)));
}

Status ContactsDatabase::refresh()
{
    if (dataVersion() == m_seenVersion)
        return Status::ok();
    ++m_outsideReads;
    return loadContacts();
}

Status ContactsDatabase::transaction(const std::function<Status()> &work)
{
    if (m_depth > 0)
        return nestedTransaction(work);
    // Writes wait for the integrity check; a damaged store is never written.
    if (Status status = awaitIntegrity(); !status)
        return status;
    if (m_readOnly)
        return Status::error(Status::Code::ReadOnly,
                             StoreText::readOnly(m_path, m_readOnlyReason, QStringLiteral("the change was not saved")));
    // A write changes whole records.
    awaitWholeRecords();
    if (Status status = execSql(m_db, "BEGIN IMMEDIATE"); !status) {
        if (status.code() == Status::Code::Busy)
            return Status::error(Status::Code::Busy,
                                 QStringLiteral("The contacts file is in use by another program; "
                                                "the change was not saved."));
        return lastError(QStringLiteral("The change was not saved"));
    }
    Status status = refresh();
    if (status) {
        ++m_depth;
        status = work();
        --m_depth;
    }
    const bool repairing = m_listRebuild || !m_listRepairs.empty() || !m_listOrphans.empty();
    if (status && repairing)
        status = repairListIndex();
    // Every commit carries the store's identity, so a log always names the
    // store and generation it continues.
    if (status && m_hasIdentity && !execSql(m_db, "UPDATE telvane_store SET writes = writes + 1"))
        status = lastError(QStringLiteral("The change was not saved"));
    if (status && !execSql(m_db, "COMMIT"))
        status = lastError(QStringLiteral("The change was not saved"));
    if (!status) {
        static_cast<void>(execSql(m_db, "ROLLBACK")); // the failure that led here is what counts
        // The in-memory copy may have moved ahead of the file: read it again
        // (the failed change's status is what the caller gets).
        static_cast<void>(loadContacts());
        return status;
    }
    if (repairing) {
        m_listRebuild = false;
        m_listRepairs.clear();
        m_listOrphans.clear();
    }
    m_wroteSinceCheckpoint = true;
    m_seenVersion = dataVersion();
    // A passive checkpoint never waits for other programs' readers.
    if (m_logFrames >= CheckpointFrames)
        checkpoint(SQLITE_CHECKPOINT_PASSIVE);
    return Status::ok();
}

Status ContactsDatabase::nestedTransaction(const std::function<Status()> &work)
{
    // SQLite ends the whole transaction on some failures (a full disk, for
    // one): then nothing more may run, or it would be committed on its own.
    if (sqlite3_get_autocommit(m_db))
        return Status::ioError(QStringLiteral("The change was not saved: an earlier part of it failed."));
    // A savepoint, so that a failed inner work leaves nothing of its own
    // behind while the outer work goes on (or fails in its turn).
    if (!execSql(m_db, "SAVEPOINT nested"))
        return lastError(QStringLiteral("The change was not saved"));
    const std::uint64_t revision = m_revision;
    ++m_depth;
    Status status = work();
    --m_depth;
    if (status && !execSql(m_db, "RELEASE nested"))
        status = lastError(QStringLiteral("The change was not saved"));
    if (!status) {
        static_cast<void>(execSql(m_db, "ROLLBACK TO nested")); // the failure that led here is what counts
        static_cast<void>(execSql(m_db, "RELEASE nested"));
        // The contacts as the outer transaction holds them.
        if (m_revision != revision)
            static_cast<void>(loadContacts());
    }
    return status;
}

Status ContactsDatabase::ensureIdsLeft(size_t wanted) const
{
    // AUTOINCREMENT gives the next id after the largest ever used.
    long long largest = m_oids.empty() ? 0 : m_oids.back();
    if (!m_holdsContacts) {
        Statement last(m_db, "SELECT max(oid) FROM contacts");
        if (last.step() == SQLITE_ROW)
            largest = last.columnInt(0);
    }
    Statement sequence(m_db, "SELECT seq FROM sqlite_sequence WHERE name = 'contacts'");
    if (sequence.step() == SQLITE_ROW)
        largest = std::max(largest, sequence.columnInt(0));
    if (largest <= std::numeric_limits<long long>::max() - static_cast<long long>(wanted))
        return Status::ok();
    return Status::error(Status::Code::InvalidArgument,
                         QStringLiteral("The contacts file \"%1\" has used up its object ids, so no contact can be "
                                        "added to it.").arg(m_path));
}

int ContactsDatabase::positionOf(ObjectId oid) const
{
    const auto it = std::lower_bound(m_oids.begin(), m_oids.end(), oid);
    return it != m_oids.end() && *it == oid ? static_cast<int>(it - m_oids.begin()) : -1;
}

namespace {

// `encoded` as it is stored: with a UID of its own when it has none.
QByteArray withUid(const QByteArray &encoded)
{
    ContactRecord record(0, encoded);
    ensureContactUid(record);
    return record.encoded();
}

} // namespace

Status ContactsDatabase::add(const QByteArray &encoded, ObjectId &oid)
{
    const QByteArray stored = withUid(encoded);
    return transaction([&] {
        if (Status status = ensureIdsLeft(1); !status)
            return status;
        Statement insert(m_db, "INSERT INTO contacts(props) VALUES (?)");
        insert.bindBlob(1, stored);
        if (insert.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Adding the contact failed"));
        oid = static_cast<ObjectId>(sqlite3_last_insert_rowid(m_db));
        Statement put(m_db, kPutListForm);
        if (Status status = putListForm(put, oid, RecordView(stored)); !status)
            return status;
        ++m_revision;
        if (m_holdsContacts) {
            m_oids.push_back(oid);
            m_records.append(stored);
            noteChange(StoreChange::Kind::Added, oid, count() - 1);
        }
        return Status::ok();
    });
}

Status ContactsDatabase::addMany(const std::vector<QByteArray> &encoded, const std::function<Status()> &alongside)
{
    return addEach(encoded.size(), [&encoded](size_t i) { return encoded[i]; }, alongside);
}

Status ContactsDatabase::addMany(const RecordArena &records, const std::function<Status()> &alongside)
{
    return addEach(records.size(), [&records](size_t i) { return records.at(i).storedForm(); }, alongside);
}

Status ContactsDatabase::addEach(size_t count, const std::function<QByteArray(size_t)> &storedAt,
                                 const std::function<Status()> &alongside)
{
    const size_t before = m_oids.size();
    const Status status = transaction([&] {
        if (Status status = ensureIdsLeft(count); !status)
            return status;
        Statement insert(m_db, "INSERT INTO contacts(props) VALUES (?)");
        Statement put(m_db, kPutListForm);
        if (!insert.isValid() || !put.isValid())
            return lastError(QStringLiteral("Adding the contacts failed"));
        if (m_holdsContacts)
            m_oids.reserve(before + count);
        // The contacts in memory change from here on, even when a later
        // step fails (a failed inner transaction then reads them again).
        ++m_revision;
        for (size_t i = 0; i < count; ++i) {
            const QByteArray stored = withUid(storedAt(i));
            insert.bindBlob(1, stored);
            if (insert.step() != SQLITE_DONE)
                return lastError(QStringLiteral("Adding the contacts failed"));
            sqlite3_reset(insert.get());
            const auto oid = static_cast<ObjectId>(sqlite3_last_insert_rowid(m_db));
            if (Status status = putListForm(put, oid, RecordView(stored)); !status)
                return status;
            if (m_holdsContacts) {
                m_oids.push_back(oid);
                m_records.append(stored);
                if (count <= KeptChanges)
                    noteChange(StoreChange::Kind::Added, oid, static_cast<int>(m_oids.size()) - 1);
            }
        }
        if (count > KeptChanges)
            forgetChanges();
        if (alongside) {
            if (Status status = alongside(); !status)
                return status;
        }
        return Status::ok();
    });
    return status;
}

namespace {

// `encoded`, which replaces the stored record `stored`, as it is stored: a
// record without a UID keeps the stored one, or gets a new one.
QByteArray keepingUid(const QByteArray &encoded, const RecordView &stored)
{
    ContactRecord record(0, encoded);
    if (!record.text(PropId::Uid).isEmpty())
        return encoded;
    const QString uid = stored.text(PropId::Uid);
    if (uid.isEmpty())
        ensureContactUid(record);
    else
        record.setText(PropId::Uid, uid);
    return record.encoded();
}

} // namespace

Status ContactsDatabase::rewrite(ObjectId oid, const QByteArray &encoded)
{
    if (!m_holdsContacts)
        return holdsNone();
    return transaction([&] {
        const int position = positionOf(oid);
        if (position < 0)
            return Status::notFound(QStringLiteral("The contact was deleted meanwhile."));
        // The contacts held were read again inside this transaction, so the
        // stored record is the file's.
        const QByteArray stored = keepingUid(encoded, recordAt(position));
        Statement update(m_db, "UPDATE contacts SET props = ? WHERE oid = ?");
        update.bindBlob(1, stored);
        update.bindInt(2, oid);
        if (update.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Saving the contact failed"));
        Statement put(m_db, kPutListForm);
        if (Status status = putListForm(put, oid, RecordView(stored)); !status)
            return status;
        m_records.replace(static_cast<size_t>(position), stored);
        ++m_revision;
        noteChange(StoreChange::Kind::Rewritten, oid, position);
        return Status::ok();
    });
}

Status ContactsDatabase::rewriteWith(ObjectId oid, const std::function<Status(QByteArray &encoded)> &change)
{
    if (!m_holdsContacts)
        return holdsNone();
    return transaction([&] {
        Statement select(m_db, "SELECT props FROM contacts WHERE oid = ?");
        select.bindInt(1, oid);
        const int rc = select.step();
        if (rc == SQLITE_DONE)
            return Status::notFound(QStringLiteral("The contact was deleted meanwhile."));
        if (rc != SQLITE_ROW)
            return lastError(QStringLiteral("Reading the contact failed"));
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(select.get(), 0));
        const QByteArray before(blob, sqlite3_column_bytes(select.get(), 0));
        QByteArray encoded = before;
        if (Status status = change(encoded); !status)
            return status;
        encoded = keepingUid(encoded, RecordView(before));
        // The contacts held were read again inside this transaction, so the
        // record is there.
        const int position = positionOf(oid);
        Statement update(m_db, "UPDATE contacts SET props = ? WHERE oid = ?");
        update.bindBlob(1, encoded);
        update.bindInt(2, oid);
        if (position < 0 || update.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Saving the contact failed"));
        Statement put(m_db, kPutListForm);
        if (Status status = putListForm(put, oid, RecordView(encoded)); !status)
            return status;
        m_records.replace(static_cast<size_t>(position), encoded);
        ++m_revision;
        noteChange(StoreChange::Kind::Rewritten, oid, position);
        return Status::ok();
    });
}

Status ContactsDatabase::remove(ObjectId oid)
{
    if (!m_holdsContacts)
        return holdsNone();
    return transaction([&] {
        const int position = positionOf(oid);
        if (position < 0)
            return Status::notFound(QStringLiteral("The contact was deleted meanwhile."));
        Statement erase(m_db, "DELETE FROM contacts WHERE oid = ?");
        erase.bindInt(1, oid);
        if (erase.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Deleting the contact failed"));
        Statement unlist(m_db, "DELETE FROM contact_list WHERE oid = ?");
        unlist.bindInt(1, oid);
        if (unlist.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Deleting the contact failed"));
        m_oids.erase(m_oids.begin() + position);
        m_records.erase(static_cast<size_t>(position));
        ++m_revision;
        noteChange(StoreChange::Kind::Removed, oid, position);
        return Status::ok();
    });
}

} // namespace device
