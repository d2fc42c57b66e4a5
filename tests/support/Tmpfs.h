#pragma once

#include "data/DataRoot.h"

#include <QString>
#include <QTemporaryDir>

// Small file systems of a test's own, for full and read-only disks.
//
// A test process that wants them calls enterOwnMountNamespace() first thing in
// main(): what it mounts then lives only as long as the process. Where the
// machine allows no mounting (no superuser, no namespaces) it returns false and
// such tests skip with a message.
bool enterOwnMountNamespace();

// A tmpfs of `kilobytes` on `folder` (by default a temporary folder of its
// own); unmounted, then its own folder removed, when it goes, even when the
// test fails half-way. A folder given must outlive it.
class Tmpfs
{
public:
    explicit Tmpfs(int kilobytes, const QString &folder = QString());
    ~Tmpfs();
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &path() const { return m_path; }
    DataRoot root() const { return DataRoot(m_path); }
    // Makes the whole file system read-only, as a read-only disk is.
    bool remountReadOnly() const;
    // Writes a filler file until the file system has no byte left.
    void fill() const;
    // Removes the filler again.
    bool unfill() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
};
