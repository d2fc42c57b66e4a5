#pragma once

// What the tests of files share: a folder's entries, a file's bytes, and what
// is at a path, told without following a link.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace filetest {

// Every entry of `folder`, hidden ones too, in code-unit order.
inline QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The bytes of the file at `path`; empty when it cannot be read.
inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the file at `path` a modification time `seconds` back, as a file its
// writer finished long ago (a receive leaves a file modified within the last
// seconds waiting in the inbox). False when the time cannot be set.
inline bool settle(const QString &path, int seconds = 60)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
           && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

// What is at `path`, without following a link: "missing", "folder", "named
// pipe", "link to <where it leads>", or "file <its bytes>".
inline QByteArray fingerprint(const QString &path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return "missing";
    if (S_ISLNK(status.st_mode))
        return "link to " + QFile::encodeName(QFileInfo(path).symLinkTarget());
    if (S_ISDIR(status.st_mode))
        return "folder";
    if (S_ISFIFO(status.st_mode))
        return "named pipe";
    return "file " + contentOf(path);
}

} // namespace filetest
