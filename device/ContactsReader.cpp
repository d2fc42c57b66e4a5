/*
 * Opens a SQLite contacts file for reading and streams its records to a caller's function. Opening
 * sorts the file by what examineFile found, has a leftover log checked in a temporary copy, and
 * checks the schema of whatever it connected to. A null connection stands for a file without
 * contacts: both walks then succeed without calling the visitor. The schema version kept from the
 * open decides whether forEachListed walks the list forms or falls back to forEachContact.
 */
#include "device/ContactsReader.h"

#include "device/ContactsDatabase.h"
#include "device/StoreFile.h"

#include <sqlite3.h>

namespace device {

ContactsReader::ContactsReader(QString path, sqlite3 *db, std::unique_ptr<QTemporaryDir> copy)
    : m_path(std::move(path)), m_db(db), m_checkedCopy(std::move(copy))
{
}

// The body runs before the members are destroyed, so the connection is closed before the temporary
// copy it may be reading is removed. Closing a null handle does nothing.
ContactsReader::~ContactsReader() { sqlite3_close(m_db); }

Status ContactsReader::open(const QString &path, std::unique_ptr<ContactsReader> &out)
{
    out.reset();
    FileFacts facts;
    // Another connection's use matters here only beside a log with content:
    // the index file every reader leaves is not looked into.
    if (Status status = examineFile(path, facts, true); !status)
        return status;
    const auto noContacts = [&] {
        out.reset(new ContactsReader(path, nullptr, nullptr));
        return Status::ok();
    };
    if (!facts.exists)
        return noContacts();
    // As the program's own open: an empty file beside a log with changes was
    // never one of our stores.
    if (facts.empty && facts.hotLog && !facts.logInUse)
        return Status::error(Status::Code::ForeignLog, StoreText::foreignLog(path));
    if (facts.empty)
        return noContacts();
    std::unique_ptr<QTemporaryDir> copy;
    // A log with content that is in use is read through the connection instead; `copy` then stays
    // null.
    const bool leftoverLog = facts.hotLog && !facts.logInUse;
    if (leftoverLog) {
        bool isNew = false;
        if (Status status = checkLogInCopy(path, copy, isNew); !status)
            return status;
    }
    const ReadOnlyConnection connection = openReadOnlyConnection(path, facts.hotLog, copy.get());
    sqlite3 *db = connection.db;
    if (!db)
        return sqliteFailure(nullptr, connection.rc, path, QStringLiteral("it was not read"));
    // The reader takes the connection and the copy before the check, so a failed check releases
    // both on return.
    std::unique_ptr<ContactsReader> reader(new ContactsReader(path, db, std::move(copy)));
    bool isNew = false;
    if (Status status = checkContents(db, path, isNew, CheckDepth::SchemaOnly); !status)
        return status;
    if (isNew) {
        sqlite3_close(reader->m_db);
        reader->m_db = nullptr;
    }
    reader->m_schemaVersion = schemaVersion(db);
    out = std::move(reader);
    return Status::ok();
}

Status ContactsReader::forEachContact(const std::function<bool(ObjectId, const RecordView &)> &visit) const
{
    if (!m_db)
        return Status::ok();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT oid, props FROM contacts ORDER BY oid", -1, &stmt, nullptr);
    // A failed prepare skips the loop with its error code in `rc`; SQLITE_OK only lets the first
    // step happen.
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(stmt)) != SQLITE_ROW)
            break;
        // The pointer belongs to the statement and lasts until the next step or finalize, hence a
        // record is valid only during the visit.
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(stmt, 1));
        const RecordView record(QByteArrayView(blob, sqlite3_column_bytes(stmt, 1)));
        if (!visit(sqlite3_column_int64(stmt, 0), record)) {
            // A visitor that stops early counts as a complete read, not as a failure.
            rc = SQLITE_DONE;
            break;
        }
    }
    const Status status = rc == SQLITE_DONE
                              ? Status::ok()
                              : sqliteFailure(m_db, rc, m_path, QStringLiteral("the contacts could not be read"));
    sqlite3_finalize(stmt);
    return status;
}

Status ContactsReader::forEachListed(const std::function<bool(ObjectId, const RecordView &)> &visit) const
{
    if (!m_db)
        return Status::ok();
    if (m_schemaVersion < 3)
        return forEachContact(visit);
    // One read transaction: the stamps, the list forms and the records read
    // whole are of one state of the file.
    const auto failure = [this](int rc) {
        return sqliteFailure(m_db, rc, m_path, QStringLiteral("the contacts could not be read"));
    };
    if (const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return failure(rc);
    Statement whole(m_db, "SELECT props FROM contacts WHERE oid = ?");
    ListFormWalk walk;
    walk.current = [&visit](ObjectId oid, QByteArrayView form) { return visit(oid, RecordView(form)); };
    int readFailure = SQLITE_OK;
    // Runs in the middle of the walk, using a second statement on the same connection and so
    // inside the same transaction.
    walk.stale = [&](ObjectId oid) {
        whole.bindInt(1, oid);
        const int rc = whole.step();
        bool more = true; // no row: a stamp left of a contact gone
        if (rc == SQLITE_ROW) {
            const auto *blob = static_cast<const char *>(sqlite3_column_blob(whole.get(), 0));
            more = visit(oid, RecordView(QByteArrayView(blob, sqlite3_column_bytes(whole.get(), 0))));
        } else if (rc != SQLITE_DONE) {
            // Kept apart because returning false only stops the walk, just as a visitor's own stop
            // does; the code replaces the walk's result below.
            readFailure = rc;
            more = false;
        }
        // The statement serves every stale contact, and SQLite refuses a new binding until it is
        // reset.
        sqlite3_reset(whole.get());
        return more;
    };
    walk.orphan = [](ObjectId) {};
    int rc = whole.isValid() ? walkListForms(m_db, walk) : sqlite3_errcode(m_db);
    if (readFailure != SQLITE_OK)
        rc = readFailure;
    const Status status = rc == SQLITE_DONE || rc == SQLITE_OK ? Status::ok() : failure(rc);
    static_cast<void>(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr)); // a read: nothing to keep or lose
    return status;
}

} // namespace device
