#pragma once

// The recently used files of the application profile: newest first, each file
// once, at most `capacity` entries.

#include <QString>
#include <QStringList>

class QSettings;

class RecentFileList
{
public:
    explicit RecentFileList(int capacity = 4);

    int capacity() const { return m_capacity; }
    const QStringList &files() const { return m_files; }

    // Puts `path` (made absolute and clean) at the front; an entry for the same
    // file moves there instead of appearing twice; the oldest entry beyond the
    // capacity drops out. An empty path changes nothing.
    void add(const QString &path);
    void remove(const QString &path);

    // Reads and writes the group "Recent File List" (keys File1, File2, ...).
    // Reading drops empty and repeated entries and keeps at most the capacity.
    void load(QSettings &profile);
    void save(QSettings &profile) const;

private:
    static QString normalised(const QString &path);

    int m_capacity;
    QStringList m_files;
};
