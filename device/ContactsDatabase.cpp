#include "device/ContactsDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace device {

namespace {

constexpr int SchemaVersion = 1;
constexpr int BusyTimeoutMs = 5000;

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

QString notOursMessage(const QString &path)
{
    return QStringLiteral("The file \"%1\" is not a Telvane contacts database, so it was not opened. "
                          "It has been left exactly as it was; move it aside to start with an empty "
                          "contact list.").arg(path);
}

// The first bytes of every SQLite 3 database file.
bool hasDatabaseHeader(const QString &path, bool &empty)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(16);
    empty = header.isEmpty() && file.size() == 0;
    return header == QByteArray("SQLite format 3\0", 16);
}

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

Status ContactsDatabase::open(const QString &path, std::unique_ptr<ContactsDatabase> &out)
{
    out.reset();
    const QFileInfo info(path);
    if (info.exists()) {
        bool empty = false;
        if (info.isDir() || (!hasDatabaseHeader(path, empty) && !empty))
            return Status::error(Status::Code::NotADatabase, notOursMessage(path));
    }

    sqlite3 *db = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(nativePath.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("The contacts file \"%1\" could not be opened: %2")
                                    .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return Status::ioError(message);
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    std::unique_ptr<ContactsDatabase> database(new ContactsDatabase(path, db));

    // Check before anything is written: a damaged file stays as it is.
    {
        Statement check(db, "PRAGMA quick_check");
        const int stepped = check.step();
        if (!check.isValid() || stepped != SQLITE_ROW || check.columnText(0) != QLatin1String("ok")) {
            const int code = sqlite3_errcode(db);
            if (code == SQLITE_NOTADB)
                return Status::error(Status::Code::NotADatabase, notOursMessage(path));
            if (code == SQLITE_BUSY)
                return Status::error(Status::Code::Busy,
                                     QStringLiteral("The contacts file \"%1\" is in use by another program.").arg(path));
            return Status::error(Status::Code::Corrupt,
                                 QStringLiteral("The contacts file \"%1\" is damaged, so it was not opened. "
                                                "It has been left exactly as it was.").arg(path));
        }
    }

    if (Status status = database->prepareSchema(); !status)
        return status;
    if (Status status = database->loadContacts(); !status)
        return status;
    out = std::move(database);
    return Status::ok();
}

ContactsDatabase::~ContactsDatabase() { sqlite3_close(m_db); }

Status ContactsDatabase::prepareSchema()
{
    int version = 0;
    int tables = 0;
    int ourTables = 0;
    {
        Statement query(m_db, "PRAGMA user_version");
        if (query.step() == SQLITE_ROW)
            version = static_cast<int>(query.columnInt(0));
        Statement count(m_db, "SELECT count(*) FROM sqlite_master");
        if (count.step() == SQLITE_ROW)
            tables = static_cast<int>(count.columnInt(0));
        Statement ours(m_db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                             " AND name IN ('contacts', 'appointments', 'tasks')");
        if (ours.step() == SQLITE_ROW)
            ourTables = static_cast<int>(ours.columnInt(0));
    }
    // Someone else's database (even one whose user_version happens to be ours)
    // is not touched: not even its journal mode changes.
    if (version > SchemaVersion || (version == 0 && tables > 0) || (version == SchemaVersion && ourTables != 3))
        return Status::error(Status::Code::NotADatabase, notOursMessage(m_path));

    if (Status status = execSql(m_db, "PRAGMA journal_mode=WAL"); !status)
        return status;
    if (Status status = execSql(m_db, "PRAGMA synchronous=FULL"); !status)
        return status;
    if (version == SchemaVersion)
        return Status::ok();
    // Not through transaction(): that first reloads the contacts, and the
    // contacts table does not exist yet.
    if (Status status = execSql(m_db, "BEGIN IMMEDIATE"); !status)
        return status;
    Status status = execSql(m_db, kSchema);
    if (status)
        status = execSql(m_db, "PRAGMA user_version=1");
    if (status)
        status = execSql(m_db, "COMMIT");
    if (!status)
        execSql(m_db, "ROLLBACK");
    return status;
}

Status ContactsDatabase::loadContacts()
{
    Statement query(m_db, "SELECT oid, props FROM contacts ORDER BY oid");
    if (!query.isValid())
        return lastError(QStringLiteral("Reading the contacts failed"));
    std::vector<ObjectId> oids;
    std::vector<QByteArray> props;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        oids.push_back(static_cast<ObjectId>(sqlite3_column_int64(query.get(), 0)));
        const void *blob = sqlite3_column_blob(query.get(), 1);
        const int size = sqlite3_column_bytes(query.get(), 1);
        props.emplace_back(static_cast<const char *>(blob), size);
    }
    if (rc != SQLITE_DONE)
        return lastError(QStringLiteral("Reading the contacts failed"));
    m_oids = std::move(oids);
    m_props = std::move(props);
    m_seenVersion = dataVersion();
    ++m_revision;
    return Status::ok();
}

long long ContactsDatabase::dataVersion() const
{
    Statement query(m_db, "PRAGMA data_version");
    return query.step() == SQLITE_ROW ? query.columnInt(0) : -1;
}

Status ContactsDatabase::lastError(const QString &what) const
{
    const int code = sqlite3_errcode(m_db);
    const QString message = what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return Status::error(Status::Code::Busy, message);
    return Status::ioError(message);
}

Status ContactsDatabase::refresh()
{
    if (dataVersion() == m_seenVersion)
        return Status::ok();
    return loadContacts();
}

Status ContactsDatabase::transaction(const std::function<Status()> &work)
{
    if (Status status = execSql(m_db, "BEGIN IMMEDIATE"); !status) {
        if (status.code() == Status::Code::Busy)
            return Status::error(Status::Code::Busy,
                                 QStringLiteral("The contacts file is in use by another program; "
                                                "the change was not saved."));
        return status;
    }
    Status status = refresh();
    if (status)
        status = work();
    if (status)
        status = execSql(m_db, "COMMIT");
    if (!status) {
        execSql(m_db, "ROLLBACK");
        // The in-memory copy may have moved ahead of the file: read it again.
        loadContacts();
        return status;
    }
    m_seenVersion = dataVersion();
    return Status::ok();
}

int ContactsDatabase::positionOf(ObjectId oid) const
{
    const auto it = std::lower_bound(m_oids.begin(), m_oids.end(), oid);
    return it != m_oids.end() && *it == oid ? static_cast<int>(it - m_oids.begin()) : -1;
}

Status ContactsDatabase::add(const QByteArray &encoded, ObjectId &oid)
{
    return transaction([&] {
        Statement insert(m_db, "INSERT INTO contacts(props) VALUES (?)");
        insert.bindBlob(1, encoded);
        if (insert.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Adding the contact failed"));
        oid = static_cast<ObjectId>(sqlite3_last_insert_rowid(m_db));
        m_oids.push_back(oid);
        m_props.push_back(encoded);
        ++m_revision;
        return Status::ok();
    });
}

Status ContactsDatabase::addMany(const std::vector<QByteArray> &encoded)
{
    const size_t before = m_oids.size();
    const Status status = transaction([&] {
        Statement insert(m_db, "INSERT INTO contacts(props) VALUES (?)");
        if (!insert.isValid())
            return lastError(QStringLiteral("Adding the contacts failed"));
        m_oids.reserve(before + encoded.size());
        m_props.reserve(before + encoded.size());
        for (const QByteArray &record : encoded) {
            insert.bindBlob(1, record);
            if (insert.step() != SQLITE_DONE)
                return lastError(QStringLiteral("Adding the contacts failed"));
            sqlite3_reset(insert.get());
            m_oids.push_back(static_cast<ObjectId>(sqlite3_last_insert_rowid(m_db)));
            m_props.push_back(record);
        }
        ++m_revision;
        return Status::ok();
    });
    return status;
}

Status ContactsDatabase::rewrite(ObjectId oid, const QByteArray &encoded)
{
    return transaction([&] {
        const int position = positionOf(oid);
        if (position < 0)
            return Status::notFound(QStringLiteral("The contact was deleted meanwhile."));
        Statement update(m_db, "UPDATE contacts SET props = ? WHERE oid = ?");
        update.bindBlob(1, encoded);
        update.bindInt(2, oid);
        if (update.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Saving the contact failed"));
        m_props[static_cast<size_t>(position)] = encoded;
        ++m_revision;
        return Status::ok();
    });
}

Status ContactsDatabase::remove(ObjectId oid)
{
    return transaction([&] {
        const int position = positionOf(oid);
        if (position < 0)
            return Status::notFound(QStringLiteral("The contact was deleted meanwhile."));
        Statement erase(m_db, "DELETE FROM contacts WHERE oid = ?");
        erase.bindInt(1, oid);
        if (erase.step() != SQLITE_DONE)
            return lastError(QStringLiteral("Deleting the contact failed"));
        m_oids.erase(m_oids.begin() + position);
        m_props.erase(m_props.begin() + position);
        ++m_revision;
        return Status::ok();
    });
}

} // namespace device
