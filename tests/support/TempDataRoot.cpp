/*
 * Redirects TELVANE_ROOT to a temporary folder and restores the earlier environment on
 * destruction. Damage takes two stages: SQL grows the appointments table and finds its root page,
 * then plain file I/O overwrites that page once the connection is closed. The variable is
 * process-wide, so overlapping objects must go in reverse order of creation.
 */
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

TempDataRoot::TempDataRoot()
{
    // An unset and an empty variable both read back as empty bytes; the flag lets the destructor
    // tell them apart.
    m_hadPrevious = qEnvironmentVariableIsSet("TELVANE_ROOT");
    m_previous = qgetenv("TELVANE_ROOT");
    qputenv("TELVANE_ROOT", QFile::encodeName(m_dir.path()));
}

TempDataRoot::~TempDataRoot()
{
    if (m_hadPrevious)
        qputenv("TELVANE_ROOT", m_previous);
    else
        qunsetenv("TELVANE_ROOT");
}

void TempDataRoot::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString full = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

bool TempDataRoot::damageBeyondTheContacts() const
{
    const QString path = root().databaseFile();
    sqlite3 *db = nullptr;
    long long rootPage = 0;
    long long pageSize = 0;
    bool filled = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    // Each body is 600 hex digits, so 200 rows hold 120,000 characters. The checkpoint moves rows
    // out of a WAL, which could otherwise hide the overwritten page.
    filled = filled
        && sqlite3_exec(db,
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                        "INSERT INTO appointments(subject, start, finish, body) "
                        "SELECT 'Meeting ' || i, 45000, 45000.5, hex(zeroblob(300)) FROM n; "
                        "PRAGMA wal_checkpoint(TRUNCATE);",
                        nullptr, nullptr, nullptr)
            == SQLITE_OK;
    sqlite3_stmt *stmt = nullptr;
    if (filled && sqlite3_prepare_v2(db,
                                     "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                                     "WHERE name = 'appointments'",
                                     -1, &stmt, nullptr)
                      == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        rootPage = sqlite3_column_int64(stmt, 0);
        pageSize = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Page 1 holds the file header and schema, so it is never overwritten.
    if (!filled || rootPage < 2 || pageSize <= 0)
        return false;
    QFile file(path);
    // Pages count from 1: root page 5 of 4096 bytes starts at 16384.
    if (!file.open(QIODevice::ReadWrite) || !file.seek((rootPage - 1) * pageSize))
        return false;
    return file.write(QByteArray(static_cast<qsizetype>(pageSize), '\x5a')) == pageSize;
}
