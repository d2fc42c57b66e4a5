#pragma once

#include <QString>

// The folder under which the program keeps everything: $TELVANE_ROOT when set,
// else $XDG_DATA_HOME/Telvane (usually ~/.local/share/Telvane).
class DataRoot
{
public:
    explicit DataRoot(QString path) : m_path(std::move(path)) {}
    // The data root named by the environment.
    static DataRoot fromEnvironment();

    const QString &path() const { return m_path; }
    QString documentsDir() const { return m_path + QStringLiteral("/My Documents"); }
    QString settingsFile() const { return documentsDir() + QStringLiteral("/Telvane.ini"); }
    QString databaseFile() const { return m_path + QStringLiteral("/Telvane.db"); }
    QString outboxDir() const { return m_path + QStringLiteral("/Infrared/Outbox"); }
    QString inboxDir() const { return m_path + QStringLiteral("/Infrared/Inbox"); }

private:
    QString m_path;
};
