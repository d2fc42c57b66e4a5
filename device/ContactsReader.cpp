#include "device/ContactsReader.h"

#include "device/StoreFile.h"

#include <sqlite3.h>

namespace device {

ContactsReader::ContactsReader(QString path, sqlite3 *db, std::unique_ptr<QTemporaryDir> copy)
    : m_path(std::move(path)), m_db(db), m_checkedCopy(std::move(copy))
{
}

ContactsReader::~ContactsReader() { sqlite3_close(m_db); }

Status ContactsReader::open(const QString &path, std::unique_ptr<ContactsReader> &out)
{
    out.reset();
    FileFacts facts;
    if (Status status = examineFile(path, facts); !status)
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
    std::unique_ptr<ContactsReader> reader(new ContactsReader(path, db, std::move(copy)));
    bool isNew = false;
    if (Status status = checkContents(db, path, isNew, CheckDepth::SchemaOnly); !status)
        return status;
    if (isNew) {
        sqlite3_close(reader->m_db);
        reader->m_db = nullptr;
    }
    out = std::move(reader);
    return Status::ok();
}

Status ContactsReader::forEachContact(const std::function<bool(ObjectId, const RecordView &)> &visit) const
{
    if (!m_db)
        return Status::ok();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT oid, props FROM contacts ORDER BY oid", -1, &stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(stmt)) != SQLITE_ROW)
            break;
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(stmt, 1));
        const RecordView record(QByteArrayView(blob, sqlite3_column_bytes(stmt, 1)));
        if (!visit(sqlite3_column_int64(stmt, 0), record)) {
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

} // namespace device
