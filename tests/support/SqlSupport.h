#pragma once

// Plain SQL on a contacts file, for tests: a connection of the test's own, as
// the sqlite3 tool opens one, and one-value queries.

#include "data/ListForm.h"
#include "device/ContactsDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace sqltest {

// The first column of the first row of `sql` as a number; -1 when the query
// fails or gives no row.
inline long long number(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

// Every row of `sql`, its columns as text joined by '|'; "error: ..." alone
// when the query fails.
inline QStringList rows(sqlite3 *db, const char *sql)
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            columns.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
        out.append(columns.join(u'|'));
    }
    if (rc != SQLITE_DONE)
        out = QStringList{QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    sqlite3_finalize(stmt);
    return out;
}

// The contacts whose list form in contact_list is missing, is not the one
// their record gives, or carries another stamp than theirs; and the rows of
// contacts gone. Each as "oid: what is wrong"; none when the table is right.
inline QStringList listFormFaults(sqlite3 *db)
{
    QStringList faults;
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "SELECT c.oid, c.props, l.props, l.stamp IS s.stamp FROM contacts c"
                      " LEFT JOIN contact_list l ON l.oid = c.oid LEFT JOIN contact_changes s ON s.oid = c.oid";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto blob = [stmt](int column) {
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                              sqlite3_column_bytes(stmt, column));
        };
        const QString oid = QString::number(sqlite3_column_int64(stmt, 0));
        if (sqlite3_column_type(stmt, 2) == SQLITE_NULL)
            faults << oid + QStringLiteral(": no list form");
        else if (blob(2) != listFormOf(RecordView(blob(1))))
            faults << oid + QStringLiteral(": another list form");
        else if (sqlite3_column_int(stmt, 3) != 1)
            faults << oid + QStringLiteral(": another stamp");
    }
    sqlite3_finalize(stmt);
    for (const QString &orphan : rows(db, "SELECT oid FROM contact_list WHERE oid NOT IN (SELECT oid FROM contacts)"))
        faults << orphan + QStringLiteral(": no contact");
    return faults;
}

// The list as the store holds it: each contact's id and its list form's
// texts, one line a contact.
inline QStringList listOf(device::ContactsDatabase &db)
{
    QStringList list;
    for (int i = 0; i < db.count(); ++i) {
        const RecordView record = db.listRecordAt(i);
        QStringList texts{QString::number(db.oidAt(i))};
        for (const std::uint16_t ident : listFormIdents())
            texts << record.text(ident);
        list << texts.join(u'|');
    }
    return list;
}

// A read-write connection to the file at `path`, closed when it goes. It
// takes no part in the store's checks: what it writes is another program's
// change.
class Connection
{
public:
    explicit Connection(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
        if (m_db)
            sqlite3_busy_timeout(m_db, 5000);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *get() const { return m_db; }
    // Runs `sql` (any number of statements); the error message, empty when
    // it went through.
    QString exec(const char *sql) const
    {
        char *error = nullptr;
        if (!m_db)
            return QStringLiteral("not open");
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) == SQLITE_OK)
            return QString();
        const QString message = QString::fromUtf8(error ? error : "failed");
        sqlite3_free(error);
        return message;
    }
    long long number(const char *sql) const { return sqltest::number(m_db, sql); }
    QStringList rows(const char *sql) const { return sqltest::rows(m_db, sql); }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace sqltest
