/*
 * Mounts, fills and detaches a small tmpfs with Linux mount calls, which affect the machine's own
 * mounts unless enterOwnMountNamespace() succeeded first.
 */
#include "support/Tmpfs.h"

#include <QFile>

#include <sched.h>
#include <sys/mount.h>

bool enterOwnMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Mounts made from here on must not travel back to the machine's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

Tmpfs::Tmpfs(int kilobytes, const QString &folder) : m_path(folder.isEmpty() ? m_dir.path() : folder)
{
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    m_mounted = !m_path.isEmpty()
                && ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) == 0;
}

Tmpfs::~Tmpfs()
{
    // A lazy detach succeeds even while files are still open, where a plain unmount would fail as
    // busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool Tmpfs::remountReadOnly() const
{
    return ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
           == 0;
}

void Tmpfs::fill() const
{
    QFile filler(m_path + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    // Whole blocks go first, then single bytes take what a failed block left. QFile buffers
    // writes, so only flush() reveals a full disk.
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    while (filler.write("f", 1) == 1 && filler.flush()) {
    }
}

bool Tmpfs::unfill() const { return QFile::remove(m_path + QStringLiteral("/filler")); }
