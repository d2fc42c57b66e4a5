/*
 * Keeps a short list of file paths and moves it to and from a settings group. Paths are normalised
 * before they are compared or stored, so different spellings of one absolute path count as one
 * entry.
 */
#include "app/RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {
const QString Group = QStringLiteral("Recent File List");
QString keyFor(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}
} // namespace

// A negative capacity would keep the trimming loop in add going on an empty list.
RecentFileList::RecentFileList(int capacity) : m_capacity(std::max(capacity, 0)) {}

QString RecentFileList::normalised(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void RecentFileList::add(const QString &path)
{
    const QString file = normalised(path);
    if (file.isEmpty())
        return;
    // With capacity 4 and A, B, C, D, adding C gives C, A, B, D; adding E then gives E, C, A, B.
    m_files.removeAll(file);
    m_files.prepend(file);
    while (m_files.size() > m_capacity)
        m_files.removeLast();
}

void RecentFileList::remove(const QString &path)
{
    m_files.removeAll(normalised(path));
}

void RecentFileList::load(QSettings &profile)
{
    m_files.clear();
    profile.beginGroup(Group);
    for (int i = 0; i < m_capacity; ++i) {
        const QString file = normalised(profile.value(keyFor(i)).toString());
        if (!file.isEmpty() && !m_files.contains(file))
            m_files.append(file);
    }
    profile.endGroup();
}

void RecentFileList::save(QSettings &profile) const
{
    profile.beginGroup(Group);
    profile.remove(QString()); // the whole group: no stale entries beyond the list
    for (int i = 0; i < m_files.size(); ++i)
        profile.setValue(keyFor(i), m_files.at(i));
    profile.endGroup();
}
