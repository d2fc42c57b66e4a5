#include "device/StoreFile.h"

#include "device/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <initializer_list>
#include <limits>
#include <vector>

namespace device {

namespace {

const QByteArray DatabaseMagic("SQLite format 3\0", 16);

// The byte of the shared index that every connection to the file holds a
// shared lock on for as long as it is open.
constexpr long long SharedIndexOpenLockByte = 128;

// A connection that closes itself without a checkpoint, so that closing it
// never writes to the file it was opened on.
class Connection
{
public:
    // `filename` is a plain path, or a URI when `flags` has SQLITE_OPEN_URI.
    Connection(const QByteArray &filename, int flags) : m_db(openConnection(filename, flags, m_rc)) {}
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_rc == SQLITE_OK; }
    int openResult() const { return m_rc; }
    sqlite3 *get() const { return m_db; }

private:
    int m_rc = SQLITE_OK;
    sqlite3 *m_db = nullptr;
};

// Runs `sql`, which yields one text row; the row's text, or an empty text with
// `rc` set to the failing result code.
QString singleText(sqlite3 *db, const char *sql, int &rc)
{
    sqlite3_stmt *stmt = nullptr;
    QString text;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return text;
}

bool quickCheckPasses(sqlite3 *db, int &rc) { return singleText(db, "PRAGMA quick_check", rc) == QLatin1String("ok"); }

struct Column
{
    QString name;
    QString type;
    int primaryKey = 0;
};

std::vector<Column> tableColumns(sqlite3 *db, const char *table)
{
    std::vector<Column> columns;
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ')';
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            columns.push_back({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))),
                               QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))),
                               sqlite3_column_int(stmt, 5)});
        }
    }
    sqlite3_finalize(stmt);
    return columns;
}

// A table's primary key: none, its first column as the INTEGER PRIMARY KEY
// (the row id itself), or its first two columns together.
enum class Key { None, RowId, FirstTwo };

// True when `table` has exactly these columns in this order and the primary
// key `key`.
bool tableIs(sqlite3 *db, const char *table, std::initializer_list<const char *> names, Key key)
{
    const std::vector<Column> columns = tableColumns(db, table);
    if (columns.size() != names.size())
        return false;
    const size_t keyColumns = key == Key::None ? 0 : key == Key::RowId ? 1 : 2;
    size_t i = 0;
    for (const char *name : names) {
        if (columns[i].name != QLatin1String(name))
            return false;
        if (columns[i].primaryKey != (i < keyColumns ? static_cast<int>(i) + 1 : 0))
            return false;
        if (key == Key::RowId && i == 0 && columns[i].type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
            return false;
        ++i;
    }
    return true;
}

bool contactsTableIsOurs(sqlite3 *db) { return tableIs(db, "contacts", {"oid", "props"}, Key::RowId); }

// "the file is read-only" and the like, for a path that access() refused.
QString whyNotWritable(int error, bool folder)
{
    if (error == EROFS)
        return QStringLiteral("the disk is read-only");
    return folder ? QStringLiteral("its folder is read-only") : QStringLiteral("the file is read-only");
}

// True when a connection, of this program or another, holds the file open: it
// keeps a shared lock on one byte of the shared index. The system's lock table
// is read rather than the index opened, because closing any descriptor of a
// file drops every lock this process holds on it, those of its own
// connections included. Where the table cannot be read, the file counts as
// not in use, so a leftover log is checked in a copy.
bool sharedIndexInUse(const QString &indexPath)
{
    struct stat index = {};
    if (::stat(QFile::encodeName(indexPath).constData(), &index) != 0)
        return false;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // "1: POSIX  ADVISORY  READ 4711 fe:00:10953083 128 128"; waiting locks
    // are listed with "->" and hold nothing.
    const QByteArray file = QByteArray::number(major(index.st_dev), 16).rightJustified(2, '0') + ':'
                            + QByteArray::number(minor(index.st_dev), 16).rightJustified(2, '0') + ':'
                            + QByteArray::number(static_cast<qulonglong>(index.st_ino));
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields.contains("->") || fields[5] != file)
            continue;
        bool startOk = false;
        const long long start = fields[6].toLongLong(&startOk);
        bool endOk = false;
        const long long end = fields[7] == "EOF" ? std::numeric_limits<long long>::max() : fields[7].toLongLong(&endOk);
        if (startOk && (endOk || fields[7] == "EOF") && start <= SharedIndexOpenLockByte
            && end >= SharedIndexOpenLockByte)
            return true;
    }
    return false;
}

// True when the file's first bytes are those of every SQLite database. Read
// through SQLite's own file layer, which keeps a descriptor open while a
// connection of this process holds locks on the file (closing one would drop
// those locks).
bool beginsAsDatabase(const QByteArray &nativePath, bool &logMode)
{
    logMode = false;
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return false;
    std::vector<char> storage(static_cast<size_t>(vfs->szOsFile), '\0');
    auto *file = reinterpret_cast<sqlite3_file *>(storage.data());
    int flags = 0;
    if (vfs->xOpen(vfs, nativePath.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags)
        != SQLITE_OK) {
        if (file->pMethods)
            file->pMethods->xClose(file);
        return false;
    }
    // The magic, then at bytes 18 and 19 the read and write versions: 2 for
    // a file that keeps a write-ahead log.
    QByteArray header(20, '\0');
    // A short read fills the rest with zero bytes, which never match.
    const int rc = file->pMethods->xRead(file, header.data(), static_cast<int>(header.size()), 0);
    file->pMethods->xClose(file);
    if ((rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) || !header.startsWith(DatabaseMagic))
        return false;
    logMode = header.at(18) == 2 && header.at(19) == 2;
    return true;
}

// The status for a schema: ok for a new or our own store (setting `isNew`),
// else the refusal in words that name `path`.
Status schemaVerdict(SchemaKind kind, const QString &path, bool &isNew)
{
    switch (kind) {
    case SchemaKind::Empty:
        isNew = true;
        return Status::ok();
    case SchemaKind::Ours:
        isNew = false;
        return Status::ok();
    case SchemaKind::Newer:
        return Status::error(Status::Code::NewerVersion, StoreText::newer(path));
    case SchemaKind::Foreign:
        break;
    }
    return Status::error(Status::Code::NotADatabase, StoreText::notOurs(path));
}

} // namespace

sqlite3 *openConnection(const QByteArray &filename, int flags, int &rc)
{
    sqlite3 *db = nullptr;
    rc = sqlite3_open_v2(filename.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (db) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
    }
    return db;
}

QByteArray immutableUri(const QString &path)
{
    return "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
}

ReadOnlyConnection openReadOnlyConnection(const QString &path, bool hotLog, const QTemporaryDir *checkedCopy)
{
    ReadOnlyConnection out;
    const auto connect = [&out](const QByteArray &name, int flags) {
        flags |= SQLITE_OPEN_READONLY;
        sqlite3 *db = openConnection(name, flags, out.rc);
        if (out.rc == SQLITE_OK)
            out.rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (out.rc != SQLITE_OK) {
            sqlite3_close(db);
            return false;
        }
        out.db = db;
        out.name = name;
        out.flags = flags;
        return true;
    };
    if (!connect(QFile::encodeName(path), 0) && !(!hotLog && connect(immutableUri(path), SQLITE_OPEN_URI))
        && checkedCopy)
        connect(QFile::encodeName(checkedCopyPath(*checkedCopy)), 0);
    return out;
}

namespace StoreText {

QString notOurs(const QString &path)
{
    return QStringLiteral("The file \"%1\" is not a Telvane contacts database, so it was not opened. "
                          "It has been left exactly as it was; move it aside to start with an empty "
                          "contact list.").arg(path);
}

QString damaged(const QString &path)
{
    return QStringLiteral("The contacts file \"%1\" is damaged, so it was not opened. It has been left exactly "
                          "as it was; restore it from a backup, or move it aside to start with an empty contact "
                          "list.").arg(path);
}

QString newer(const QString &path)
{
    return QStringLiteral("The contacts file \"%1\" was written by a newer version of Telvane, so it was not "
                          "opened. It has been left exactly as it was; open it with that version.").arg(path);
}

QString foreignLog(const QString &path)
{
    const QString log = path + QStringLiteral("-wal");
    return QStringLiteral("The log file \"%1\" beside the contacts file \"%2\" does not belong to it, so neither "
                          "was opened. Both have been left exactly as they were. To open the contacts file as "
                          "it is, move \"%1\" aside; the changes it holds are then not used.").arg(log, path);
}

QString unreadable(const QString &path)
{
    return QStringLiteral("Telvane may not read the contacts file \"%1\", so it was not opened. It has been left "
                          "exactly as it was; give your user permission to read and write it.").arg(path);
}

QString busy(const QString &path)
{
    return QStringLiteral("The contacts file \"%1\" is in use by another program. Close that program, then try "
                          "again.").arg(path);
}

QString diskFull(const QString &path, const QString &doing)
{
    return QStringLiteral("The disk is full, so %2 (contacts file \"%1\"). Free some space, then try again.")
        .arg(path, doing);
}

QString readOnly(const QString &path, const QString &reason, const QString &doing)
{
    return QStringLiteral("The contacts file \"%1\" can only be read (%2), so %3.").arg(path, reason, doing);
}

} // namespace StoreText

bool logContinuesFile(const StoreIdentity &file, const StoreIdentity &replayed)
{
    if (!file.present)
        return true;
    if (!replayed.present || replayed.storeId != file.storeId)
        return false;
    if (replayed.generation == file.generation)
        return replayed.writes >= file.writes;
    // The change of generation that follows a complete checkpoint is written
    // to a new log; a crash before that change reached the file leaves exactly
    // that one transaction in the log.
    return replayed.previous == file.generation && replayed.writes == file.writes + 1;
}

StoreIdentity readIdentity(sqlite3 *db)
{
    StoreIdentity identity;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT store_id, generation, previous, writes FROM telvane_store LIMIT 1", -1,
                           &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        identity.present = true;
        identity.storeId = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        identity.generation = sqlite3_column_int64(stmt, 1);
        identity.previous = sqlite3_column_int64(stmt, 2);
        identity.writes = sqlite3_column_int64(stmt, 3);
    }
    sqlite3_finalize(stmt);
    return identity;
}

bool hasIdentityTable(sqlite3 *db) { return !tableColumns(db, "telvane_store").empty(); }

bool hasSubjectIndexes(sqlite3 *db)
{
    int rc = SQLITE_OK;
    const QString count = singleText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"
                                         " AND name IN ('appointments_subject', 'tasks_subject')", rc);
    return rc == SQLITE_OK && count.toInt() == 2;
}

int schemaVersion(sqlite3 *db)
{
    int rc = SQLITE_OK;
    const QString version = singleText(db, "PRAGMA user_version", rc);
    return rc == SQLITE_OK ? version.toInt() : -1;
}

namespace {

// The sync state's tables, which version 2 adds.
bool syncTablesAreOurs(sqlite3 *db)
{
    return tableIs(db, "sync_accounts",
                   {"id", "base_url", "user_name", "addressbook_url", "display_name", "sync_token", "allow_http",
                    "interval_minutes", "sync_at_start", "sync_collection", "local_seen"},
                   Key::RowId)
           && tableIs(db, "sync_links", {"account", "oid", "resource", "etag", "base", "agreed"}, Key::FirstTwo)
           && tableIs(db, "sync_tombstones", {"account", "resource", "etag", "base"}, Key::FirstTwo)
           && tableIs(db, "sync_clock", {"value"}, Key::None)
           && tableIs(db, "contact_changes", {"oid", "stamp"}, Key::RowId);
}

// The contacts' list forms, which version 3 adds.
bool listTableIsOurs(sqlite3 *db) { return tableIs(db, "contact_list", {"oid", "stamp", "props"}, Key::RowId); }

} // namespace

SchemaKind examineSchema(sqlite3 *db)
{
    int rc = SQLITE_OK;
    const QString objects = singleText(db, "SELECT count(*) FROM sqlite_master", rc);
    if (rc != SQLITE_OK)
        return SchemaKind::Foreign;
    const int userVersion = schemaVersion(db);
    if (userVersion == 0 && objects.toLongLong() == 0)
        return SchemaKind::Empty;
    if (userVersion > CurrentSchemaVersion)
        return contactsTableIsOurs(db) ? SchemaKind::Newer : SchemaKind::Foreign;
    if (userVersion < 1 || !contactsTableIsOurs(db))
        return SchemaKind::Foreign;
    const bool ours = tableIs(db, "appointments", {"id", "subject", "location", "start", "finish", "body"}, Key::RowId)
                      && tableIs(db, "tasks",
                                 {"id", "subject", "start_date", "due_date", "complete", "date_completed",
                                  "importance", "body"},
                                 Key::RowId)
                      && (!hasIdentityTable(db)
                          || tableIs(db, "telvane_store", {"store_id", "generation", "previous", "writes"}, Key::None))
                      && (userVersion < 2 || syncTablesAreOurs(db)) && (userVersion < 3 || listTableIsOurs(db));
    return ours ? SchemaKind::Ours : SchemaKind::Foreign;
}

Status examineFile(const QString &path, FileFacts &facts, bool logUseBesideHotLogOnly)
{
    facts = FileFacts();
    const QByteArray native = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat info = {};
    if (::stat(native.constData(), &info) != 0) {
        if (errno == EACCES)
            return Status::error(Status::Code::AccessDenied, StoreText::unreadable(path));
        if (errno != ENOENT)
            return Status::ioError(QStringLiteral("The contacts file \"%1\" could not be looked at: %2.")
                                       .arg(path, fileErrorReason(errno)));
        facts.writable = ::access(folder.constData(), W_OK) == 0;
        if (!facts.writable)
            facts.readOnlyReason = whyNotWritable(errno, true);
        return Status::ok();
    }
    if (!S_ISREG(info.st_mode))
        return Status::error(Status::Code::NotADatabase, StoreText::notOurs(path));
    facts.exists = true;

    if (::access(native.constData(), R_OK) != 0) {
        if (errno == EACCES || errno == EPERM)
            return Status::error(Status::Code::AccessDenied, StoreText::unreadable(path));
        return Status::ioError(QStringLiteral("The contacts file \"%1\" could not be read: %2.")
                                   .arg(path, fileErrorReason(errno)));
    }
    facts.empty = info.st_size == 0;
    // SQLite takes a file shorter than a page for an empty database and would
    // write one over it, so the first bytes are checked here.
    if (!facts.empty && !beginsAsDatabase(native, facts.logMode))
        return Status::error(Status::Code::NotADatabase, StoreText::notOurs(path));

    if (::access(native.constData(), W_OK) != 0) {
        facts.readOnlyReason = whyNotWritable(errno, false);
    } else if (::access(folder.constData(), W_OK) != 0) {
        facts.readOnlyReason = whyNotWritable(errno, true);
    } else {
        facts.writable = true;
    }

    struct stat log = {};
    const QByteArray logPath = native + "-wal";
    facts.hotLog = ::stat(logPath.constData(), &log) == 0 && S_ISREG(log.st_mode) && log.st_size > 0;
    if (facts.hotLog || !logUseBesideHotLogOnly)
        facts.logInUse = sharedIndexInUse(path + QStringLiteral("-shm"));
    return Status::ok();
}

Status checkFileAlone(const QString &path, bool &isNew, CheckDepth depth, bool *upToDate)
{
    Connection file(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!file.isOpen())
        return sqliteFailure(file.get(), file.openResult(), path, QStringLiteral("it was not opened"));
    Status status = checkContents(file.get(), path, isNew, depth);
    if (status && upToDate)
        *upToDate = hasIdentityTable(file.get()) && schemaVersion(file.get()) == CurrentSchemaVersion;
    return status;
}

namespace {

// The integrity check of `db`: ok, or the damage (or the failure to read) in
// words that name `path`.
Status integrityVerdict(sqlite3 *db, const QString &path)
{
    int rc = SQLITE_OK;
    if (quickCheckPasses(db, rc))
        return Status::ok();
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_CORRUPT)
        return Status::error(Status::Code::Corrupt, StoreText::damaged(path));
    return sqliteFailure(db, rc, path, QStringLiteral("it was not opened"));
}

} // namespace

Status checkContents(sqlite3 *db, const QString &path, bool &isNew, CheckDepth depth)
{
    if (depth == CheckDepth::Whole) {
        if (Status status = integrityVerdict(db, path); !status)
            return status;
    }
    return schemaVerdict(examineSchema(db), path, isNew);
}

void CheckInterrupt::interrupt()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db)
        sqlite3_interrupt(m_db);
}

void CheckInterrupt::setConnection(sqlite3 *db)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_db = db;
}

Status checkIntegrity(const QString &path, CheckInterrupt *interrupt)
{
    Connection file(QFile::encodeName(path), SQLITE_OPEN_READONLY);
    if (!file.isOpen())
        return sqliteFailure(file.get(), file.openResult(), path, QStringLiteral("it was not checked"));
    if (interrupt)
        interrupt->setConnection(file.get());
    Status status = integrityVerdict(file.get(), path);
    // Forgotten before the connection closes, so an interrupt never reaches
    // a closed connection.
    if (interrupt)
        interrupt->setConnection(nullptr);
    return status;
}

Status checkLogInCopy(const QString &path, std::unique_ptr<QTemporaryDir> &copy, bool &isNew)
{
    copy.reset();
    const QString log = path + QStringLiteral("-wal");
    // The file alone: its identity, and whether it is sound without the log.
    StoreIdentity fileIdentity;
    bool fileAloneSound = false;
    int fileAloneResult = SQLITE_OK;
    {
        Connection file(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        if (file.isOpen()) {
            fileAloneSound = quickCheckPasses(file.get(), fileAloneResult)
                             && examineSchema(file.get()) != SchemaKind::Foreign;
            // A file cut off in the middle of a checkpoint is unsound alone,
            // and its identity page may be half written: only the log can
            // tell then, so such a file is judged by its replay alone.
            if (fileAloneSound)
                fileIdentity = readIdentity(file.get());
        }
    }

    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/telvane-log-check-XXXXXX"));
    const QString copyPath = dir->isValid() ? checkedCopyPath(*dir) : QString();
    if (!dir->isValid() || !QFile::copy(path, copyPath) || !QFile::copy(log, copyPath + QStringLiteral("-wal"))) {
        return Status::ioError(QStringLiteral("The contacts file \"%1\" has a log \"%2\" from a run that did not "
                                              "end, and there was no room in \"%3\" to check it, so neither was "
                                              "opened. Both have been left exactly as they were; free some space, "
                                              "then try again.")
                                   .arg(path, log, QDir::tempPath()));
    }

    // The copy with its log applied, as SQLite would apply it to the file.
    Connection replayed(QFile::encodeName(copyPath), SQLITE_OPEN_READWRITE);
    int rc = replayed.openResult();
    if (replayed.isOpen() && quickCheckPasses(replayed.get(), rc)) {
        const SchemaKind kind = examineSchema(replayed.get());
        if (kind != SchemaKind::Ours && kind != SchemaKind::Empty)
            return schemaVerdict(kind, path, isNew);
        if (!logContinuesFile(fileIdentity, readIdentity(replayed.get())))
            return Status::error(Status::Code::ForeignLog, StoreText::foreignLog(path));
        if (Status status = schemaVerdict(kind, path, isNew); !status)
            return status;
        copy = std::move(dir);
        return Status::ok();
    }
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB)
        return sqliteFailure(replayed.get(), rc, path, QStringLiteral("it was not opened"));
    // Sound alone but not with the log: the log was written for another file.
    if (fileAloneSound)
        return Status::error(Status::Code::ForeignLog, StoreText::foreignLog(path));
    if ((rc & 0xff) == SQLITE_NOTADB || (fileAloneResult & 0xff) == SQLITE_NOTADB)
        return Status::error(Status::Code::NotADatabase, StoreText::notOurs(path));
    return Status::error(Status::Code::Corrupt, StoreText::damaged(path));
}

QString checkedCopyPath(const QTemporaryDir &copy) { return copy.filePath(QStringLiteral("contacts.db")); }

Status sqliteFailure(sqlite3 *db, int rc, const QString &path, const QString &doing)
{
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const int primary = code & 0xff;
    int error = 0;
    if (db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL
               || primary == SQLITE_READONLY || primary == SQLITE_PERM))
        error = sqlite3_system_errno(db);
    if (primary == SQLITE_FULL || error == ENOSPC)
        return Status::error(Status::Code::DiskFull, StoreText::diskFull(path, doing));
    if (primary == SQLITE_READONLY || error == EROFS)
        return Status::error(Status::Code::ReadOnly,
                             StoreText::readOnly(path, whyNotWritable(error, false), doing));
    if (primary == SQLITE_PERM || primary == SQLITE_AUTH || error == EACCES || error == EPERM)
        return Status::error(Status::Code::AccessDenied, StoreText::unreadable(path));
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return Status::error(Status::Code::Busy, StoreText::busy(path));
    if (primary == SQLITE_NOTADB)
        return Status::error(Status::Code::NotADatabase, StoreText::notOurs(path));
    if (primary == SQLITE_CORRUPT)
        return Status::error(Status::Code::Corrupt, StoreText::damaged(path));
    const QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return Status::ioError(QStringLiteral("The contacts file \"%1\" could not be read or written (%2), so %3.")
                               .arg(path, reason, doing));
}

} // namespace device
