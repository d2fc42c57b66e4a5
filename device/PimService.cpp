#include "device/PimService.h"

#include "data/FieldCatalogue.h"
#include "device/ContactsDatabase.h"
#include "data/NoteStream.h"

#include <sqlite3.h>

#include <algorithm>

namespace device {

int PimService::contactCount() const { return m_db.count(); }

// The 1-based item index becomes the database's 0-based position here and in the contact methods
// below: item 1 is position 0. Nothing checks the range, so an index of 0 would ask for position
// -1; callers must keep to 1..contactCount().
ObjectId PimService::contactOid(int index) const { return m_db.oidAt(index - 1); }

QString PimService::contactCategories(int index) const
{
    return m_db.listRecordAt(index - 1).text(CategoriesPropertyIdent);
}

void PimService::appendContactCategories(int index, QString &out) const
{
    m_db.listRecordAt(index - 1).appendText(CategoriesPropertyIdent, out);
}

QString PimService::contactBody(int index) const
{
    const auto note = RecordView(m_db.storedAt(index - 1)).blob(PropId::Note);
    return note ? noteTypedText(*note) : QString();
}

// The reverse of contactOid: position 0 becomes item 1, and the -1 of an id that is not found
// becomes the 0 that callers test for.
int PimService::contactIndexOf(ObjectId oid) const { return m_db.positionOf(oid) + 1; }

Status PimService::saveContactCategories(ObjectId oid, const QString &categories)
{
    // Only the categories change, in the record as the file holds it.
    return m_db.rewriteWith(oid, [&](QByteArray &encoded) {
        // The bytes are moved into the record, so `encoded` must not be read again until the
        // re-encoded record is assigned back to it below.
        ContactRecord record(oid, std::move(encoded));
        record.setText(CategoriesPropertyIdent, categories);
        encoded = record.encoded();
        return Status::ok();
    });
}

Status PimService::reloadIds(const char *table, std::vector<std::int64_t> &ids)
{
    // A table name cannot be a bound parameter, so it is joined into the text; `table` must stay
    // one of the fixed names the methods here pass, never text from outside. The ORDER BY defines
    // the collection order and has to match the one in the SELECTs given to readAll, or positions
    // would name different items.
    const QByteArray sql = QByteArray("SELECT id FROM ") + table + " ORDER BY id";
    Statement query(m_db.handle(), sql.constData());
    std::vector<std::int64_t> loaded;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        loaded.push_back(query.columnInt(0));
    // The loop also ends on an error, so anything but SQLITE_DONE means the list may be cut short.
    // It is then discarded and `ids` keeps its former content.
    if (rc != SQLITE_DONE)
        return m_db.lastError(QStringLiteral("Reading the %1 failed").arg(QLatin1String(table)));
    ids = std::move(loaded);
    return Status::ok();
}

void PimService::afterWrite(const char *table, std::vector<std::int64_t> &ids)
{
    // The write's own status is what the caller gets; ids that could not be
    // read again are dropped, so the next read or count reads them anew
    // instead of using stale ones.
    if (!reloadIds(table, ids))
        ids.clear();
}

// Turns a 1-based position into a row id. With ids {4, 9}, index 2 gives 9, while 0 and 3 give
// NotFound and leave `id` untouched; an empty list refuses every index.
Status PimService::idAt(const std::vector<std::int64_t> &ids, int index, std::int64_t &id)
{
    if (index < 1 || index > static_cast<int>(ids.size()))
        return Status::notFound(QStringLiteral("There is no item %1 in the folder.").arg(index));
    id = ids[static_cast<size_t>(index - 1)];
    return Status::ok();
}

Status PimService::appointmentCount(int &count)
{
    const Status status = reloadIds("appointments", m_appointmentIds);
    // A failed read also gives 0, so only the status tells an empty folder from an unreadable one.
    count = status ? static_cast<int>(m_appointmentIds.size()) : 0;
    return status;
}

namespace {

// The reads below select the columns in the order readAppointment and
// readTask take them.
void readAppointment(const Statement &row, AppointmentData &out)
{
    out.id = row.columnInt(0);
    out.subject = row.columnText(1);
    out.location = row.columnText(2);
    out.start = OleDate(row.columnDouble(3));
    out.end = OleDate(row.columnDouble(4));
    out.body = row.columnText(5);
}

void readTask(const Statement &row, TaskData &out)
{
    out.id = row.columnInt(0);
    out.subject = row.columnText(1);
    out.startDate = OleDate(row.columnDouble(2));
    out.dueDate = OleDate(row.columnDouble(3));
    // Stored as a number; any value but 0 reads as complete.
    out.complete = row.columnInt(4) != 0;
    out.dateCompleted = OleDate(row.columnDouble(5));
    out.importance = static_cast<int>(row.columnInt(6));
    out.body = row.columnText(7);
}

// Reads every row of `sql` (a SELECT of the item's columns ordered by id) into
// `out` and their ids into `ids`; on failure both keep what they held before
// except `out`, which is emptied.
template <class Item, class Read>
Status readAll(ContactsDatabase &db, const char *sql, Read read, std::vector<Item> &out,
               std::vector<std::int64_t> &ids, const QString &failure)
{
    // Emptied before the query runs, so no failure can leave old items in `out`. Rows are gathered
    // in local vectors and handed over together at the end, which keeps the items and the ids in
    // step: out[i] is the item at position i + 1.
    out.clear();
    Statement query(db.handle(), sql);
    std::vector<Item> loaded;
    std::vector<std::int64_t> loadedIds;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        Item &item = loaded.emplace_back();
        read(query, item);
        loadedIds.push_back(item.id);
    }
    if (rc != SQLITE_DONE)
        return db.lastError(failure);
    out = std::move(loaded);
    ids = std::move(loadedIds);
    return Status::ok();
}

// The columns readAppointment and readTask take, in their order.
const char *const kAppointmentColumns = "id, subject, location, start, finish, body";
const char *const kTaskColumns = "id, subject, start_date, due_date, complete, date_completed, importance, body";

// `prefixes` less those that begin with another of them (the other's range
// holds theirs), each once. The ranges left do not overlap, so no item is
// found twice.
QStringList outermost(const QStringList &prefixes)
{
    QStringList kept;
    for (const QString &prefix : prefixes) {
        const bool covered = std::any_of(prefixes.begin(), prefixes.end(), [&prefix](const QString &other) {
            return other.size() < prefix.size() && prefix.startsWith(other);
        });
        if (!covered && !kept.contains(prefix))
            kept.append(prefix);
    }
    return kept;
}

// True when the file keeps its texts in UTF-8 (as every file Telvane makes
// does; SQLite lets a file be made in UTF-16 too).
bool keepsUtf8(ContactsDatabase &db)
{
    Statement query(db.handle(), "PRAGMA encoding");
    return query.step() == SQLITE_ROW && query.columnText(0) == QLatin1String("UTF-8");
}

// The query of the rows of `table` whose subject may begin with one of
// `prefixes` (none beginning with another), and the binding of its parameters:
// ranges of the subject index. SQLite compares texts byte by byte as the file
// keeps them, here UTF-8: the texts that begin with a prefix run from the
// prefix up to the prefix with its last byte one higher (UTF-8 has no byte
// 0xFF, so that never carries). A subject another program stored as a blob
// reads as text too: each prefix has a blob range beside the text one (every
// text sorts before every blob, so the empty prefix's text range ends at the
// empty blob and its blob range nowhere). The ranges, which do not overlap, are
// read one after another (one query with ORs of them is planned as a scan of
// the whole table past a few) and merged in collection order.
QByteArray rangesSql(const char *columns, const char *table, const QStringList &prefixes)
{
    QByteArray sql;
    const QByteArray select = QByteArray("SELECT ") + columns + " FROM " + table + " WHERE subject >= ?";
    for (const QString &prefix : prefixes) {
        if (!sql.isEmpty())
            sql += " UNION ALL ";
        sql += select + " AND subject < ? UNION ALL " + select + (prefix.isEmpty() ? "" : " AND subject < ?");
    }
    return sql + " ORDER BY id";
}

void bindRanges(Statement &query, const QStringList &prefixes)
{
    int parameter = 1;
    for (const QString &prefix : prefixes) {
        const QByteArray from = prefix.toUtf8();
        QByteArray to = from;
        if (!to.isEmpty())
            to.back() = static_cast<char>(static_cast<unsigned char>(to.back()) + 1);
        sqlite3_bind_text(query.get(), parameter++, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        if (to.isEmpty())
            query.bindBlob(parameter++, to);
        else
            sqlite3_bind_text(query.get(), parameter++, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        query.bindBlob(parameter++, from);
        if (!to.isEmpty())
            query.bindBlob(parameter++, to);
    }
}

// The rows of `table` whose subject begins with one of `prefixes`, exactly
// and case-sensitively on the subject as read: found by the ranges above in a
// UTF-8 file, by a read of the whole table in any other.
template <class Item, class Read>
Status readBeginningWith(ContactsDatabase &db, const char *columns, const char *table, const QStringList &prefixes,
                         Read read, std::vector<Item> &out, const QString &failure)
{
    out.clear();
    const QStringList kept = outermost(prefixes);
    if (kept.isEmpty())
        return Status::ok();
    const bool ranged = keepsUtf8(db);
    const QByteArray sql = ranged ? rangesSql(columns, table, kept)
                                  : QByteArray("SELECT ") + columns + " FROM " + table + " ORDER BY id";
    Statement query(db.handle(), sql.constData());
    if (ranged)
        bindRanges(query, kept);
    std::vector<Item> loaded;
    Item item;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        read(query, item);
        const bool begins = std::any_of(kept.begin(), kept.end(), [&item](const QString &prefix) {
            return item.subject.startsWith(prefix, Qt::CaseSensitive);
        });
        if (begins)
            loaded.push_back(std::move(item));
    }
    if (rc != SQLITE_DONE)
        return db.lastError(failure);
    out = std::move(loaded);
    return Status::ok();
}

} // namespace

Status PimService::appointmentsBeginningWith(const QStringList &prefixes, std::vector<AppointmentData> &out)
{
    return readBeginningWith(m_db, kAppointmentColumns, "appointments", prefixes, readAppointment, out,
                             QStringLiteral("Reading the appointments failed"));
}

Status PimService::tasksBeginningWith(const QStringList &prefixes, std::vector<TaskData> &out)
{
    return readBeginningWith(m_db, kTaskColumns, "tasks", prefixes, readTask, out,
                             QStringLiteral("Reading the tasks failed"));
}

Status PimService::allAppointments(std::vector<AppointmentData> &out)
{
    return readAll(m_db, "SELECT id, subject, location, start, finish, body FROM appointments ORDER BY id", readAppointment, out,
                   m_appointmentIds, QStringLiteral("Reading the appointments failed"));
}

Status PimService::appointmentById(std::int64_t id, AppointmentData &out)
{
    Statement query(m_db.handle(), "SELECT id, subject, location, start, finish, body FROM appointments WHERE id = ?");
    // Bound parameters count from 1, whereas the result columns read by readAppointment count from
    // 0.
    query.bindInt(1, id);
    const int rc = query.step();
    if (rc == SQLITE_ROW) {
        readAppointment(query, out);
        return Status::ok();
    }
    // SQLITE_DONE without a row means the query worked and no such id is stored; any other code is
    // a read error and is reported as one.
    if (rc != SQLITE_DONE)
        return m_db.lastError(QStringLiteral("Reading the appointment failed"));
    return Status::notFound(QStringLiteral("The appointment was deleted meanwhile."));
}

Status PimService::removeAppointmentById(std::int64_t id)
{
    return removeRow("appointments", m_appointmentIds, id, QStringLiteral("Deleting the appointment failed"),
                     QStringLiteral("The appointment was deleted meanwhile."));
}

Status PimService::allTasks(std::vector<TaskData> &out)
{
    return readAll(m_db, "SELECT id, subject, start_date, due_date, complete, date_completed, importance, body"
                   " FROM tasks ORDER BY id", readTask, out, m_taskIds,
                   QStringLiteral("Reading the tasks failed"));
}

Status PimService::taskById(std::int64_t id, TaskData &out)
{
    Statement query(m_db.handle(), "SELECT id, subject, start_date, due_date, complete, date_completed, importance, body"
                                   " FROM tasks WHERE id = ?");
    query.bindInt(1, id);
    const int rc = query.step();
    if (rc == SQLITE_ROW) {
        readTask(query, out);
        return Status::ok();
    }
    if (rc != SQLITE_DONE)
        return m_db.lastError(QStringLiteral("Reading the task failed"));
    return Status::notFound(QStringLiteral("The task was deleted meanwhile."));
}

Status PimService::removeTaskById(std::int64_t id)
{
    return removeRow("tasks", m_taskIds, id, QStringLiteral("Deleting the task failed"),
                     QStringLiteral("The task was deleted meanwhile."));
}

Status PimService::appointment(int index, AppointmentData &out)
{
    std::int64_t id = 0;
    // An empty list stands for "not read yet", for ids dropped by afterWrite and for an empty
    // table alike, so all three read the table again. A filled list is used as it is: if the row
    // behind an id has since been deleted, the query finds nothing and the caller gets NotFound
    // instead of a neighbouring item.
    if (m_appointmentIds.empty()) {
        if (Status status = reloadIds("appointments", m_appointmentIds); !status)
            return status;
    }
    if (Status status = idAt(m_appointmentIds, index, id); !status)
        return status;
    // The id is already known and not selected, so each column number is one lower than in
    // readAppointment: the subject is 0 here and 1 there.
    Statement query(m_db.handle(), "SELECT subject, location, start, finish, body FROM appointments WHERE id = ?");
    query.bindInt(1, id);
    if (query.step() != SQLITE_ROW)
        return Status::notFound(QStringLiteral("The appointment was deleted meanwhile."));
    out.id = id;
    out.subject = query.columnText(0);
    out.location = query.columnText(1);
    out.start = OleDate(query.columnDouble(2));
    out.end = OleDate(query.columnDouble(3));
    out.body = query.columnText(4);
    return Status::ok();
}

// An id of 0 selects the INSERT, any other the UPDATE. Both statements name the five values in the
// same order, so one set of bindings serves both.
Status PimService::saveAppointment(AppointmentData &item)
{
    Status status = m_db.transaction([&] {
        Statement write(m_db.handle(),
                        item.id == 0 ? "INSERT INTO appointments(subject, location, start, finish, body) VALUES (?, ?, ?, ?, ?)"
                                     : "UPDATE appointments SET subject = ?, location = ?, start = ?, finish = ?, body = ? WHERE id = ?");
        write.bindText(1, item.subject);
        write.bindText(2, item.location);
        write.bindDouble(3, item.start.days());
        write.bindDouble(4, item.end.days());
        write.bindText(5, item.body);
        // Only the UPDATE has a sixth placeholder, the id in its WHERE clause.
        if (item.id != 0)
            write.bindInt(6, item.id);
        if (write.step() != SQLITE_DONE)
            return m_db.lastError(QStringLiteral("Saving the appointment failed"));
        // SQLite counts the rows an UPDATE matches even when the values stay the same, so 0 means
        // that no row has this id, not that nothing was edited.
        if (item.id != 0 && sqlite3_changes(m_db.handle()) == 0)
            return Status::notFound(QStringLiteral("The appointment was deleted meanwhile, so the changes were not stored."));
        // Taken inside the transaction, right after the INSERT, because a later insert on the same
        // connection would replace the value. With the id set, the next save of this item updates
        // the row instead of adding another.
        if (item.id == 0)
            item.id = sqlite3_last_insert_rowid(m_db.handle());
        return Status::ok();
    });
    // Runs whether the write succeeded or failed, and leaves `status` alone.
    afterWrite("appointments", m_appointmentIds);
    return status;
}

Status PimService::removeAppointment(int index)
{
    return removeItem("appointments", m_appointmentIds, index, QStringLiteral("Deleting the appointment failed"));
}

Status PimService::taskCount(int &count)
{
    const Status status = reloadIds("tasks", m_taskIds);
    count = status ? static_cast<int>(m_taskIds.size()) : 0;
    return status;
}

Status PimService::task(int index, TaskData &out)
{
    std::int64_t id = 0;
    if (m_taskIds.empty()) {
        if (Status status = reloadIds("tasks", m_taskIds); !status)
            return status;
    }
    if (Status status = idAt(m_taskIds, index, id); !status)
        return status;
    // As in appointment(), the id is not selected, so the columns are numbered one lower than in
    // readTask.
    Statement query(m_db.handle(),
                    "SELECT subject, start_date, due_date, complete, date_completed, importance, body FROM tasks WHERE id = ?");
    query.bindInt(1, id);
    if (query.step() != SQLITE_ROW)
        return Status::notFound(QStringLiteral("The task was deleted meanwhile."));
    out.id = id;
    out.subject = query.columnText(0);
    out.startDate = OleDate(query.columnDouble(1));
    out.dueDate = OleDate(query.columnDouble(2));
    out.complete = query.columnInt(3) != 0;
    out.dateCompleted = OleDate(query.columnDouble(4));
    out.importance = static_cast<int>(query.columnInt(5));
    out.body = query.columnText(6);
    return Status::ok();
}

// Works like saveAppointment, with seven shared values and the id as the eighth parameter of the
// UPDATE.
Status PimService::saveTask(TaskData &item)
{
    Status status = m_db.transaction([&] {
        Statement write(m_db.handle(),
                        item.id == 0 ? "INSERT INTO tasks(subject, start_date, due_date, complete, date_completed, importance, body)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?)"
                                     : "UPDATE tasks SET subject = ?, start_date = ?, due_date = ?, complete = ?,"
                                       " date_completed = ?, importance = ?, body = ? WHERE id = ?");
        write.bindText(1, item.subject);
        write.bindDouble(2, item.startDate.days());
        write.bindDouble(3, item.dueDate.days());
        write.bindInt(4, item.complete ? 1 : 0);
        write.bindDouble(5, item.dateCompleted.days());
        write.bindInt(6, item.importance);
        write.bindText(7, item.body);
        if (item.id != 0)
            write.bindInt(8, item.id);
        if (write.step() != SQLITE_DONE)
            return m_db.lastError(QStringLiteral("Saving the task failed"));
        if (item.id != 0 && sqlite3_changes(m_db.handle()) == 0)
            return Status::notFound(QStringLiteral("The task was deleted meanwhile, so the changes were not stored."));
        if (item.id == 0)
            item.id = sqlite3_last_insert_rowid(m_db.handle());
        return Status::ok();
    });
    afterWrite("tasks", m_taskIds);
    return status;
}

Status PimService::removeTask(int index)
{
    return removeItem("tasks", m_taskIds, index, QStringLiteral("Deleting the task failed"));
}

Status PimService::removeItem(const char *table, std::vector<std::int64_t> &ids, int index, const QString &failure)
{
    std::int64_t id = 0;
    // The position is resolved before the transaction opens, against the ids as last read, so a
    // bad index writes nothing.
    if (Status status = idAt(ids, index, id); !status)
        return status;
    const QByteArray sql = QByteArray("DELETE FROM ") + table + " WHERE id = ?";
    Status status = m_db.transaction([&] {
        Statement erase(m_db.handle(), sql.constData());
        erase.bindInt(1, id);
        // A DELETE that matches no row also ends with SQLITE_DONE, so a row that is already gone
        // counts as success here; removeRow reports that case as NotFound.
        return erase.step() == SQLITE_DONE ? Status::ok() : m_db.lastError(failure);
    });
    afterWrite(table, ids);
    return status;
}

Status PimService::removeRow(const char *table, std::vector<std::int64_t> &ids, std::int64_t id,
                             const QString &failure, const QString &gone)
{
    const QByteArray sql = QByteArray("DELETE FROM ") + table + " WHERE id = ?";
    Status status = m_db.transaction([&] {
        Statement erase(m_db.handle(), sql.constData());
        erase.bindInt(1, id);
        if (erase.step() != SQLITE_DONE)
            return m_db.lastError(failure);
        // The change count belongs to the DELETE just run, so it has to be read before any other
        // write on this connection.
        return sqlite3_changes(m_db.handle()) == 0 ? Status::notFound(gone) : Status::ok();
    });
    afterWrite(table, ids);
    return status;
}

} // namespace device
