#include "notes/NoteFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace NoteFiles {

const NoteFileKind &word()
{
    static const NoteFileKind kind{QStringLiteral("Pocket Word (*.psw)"), QStringLiteral("psw")};
    return kind;
}

const NoteFileKind &note()
{
    static const NoteFileKind kind{QStringLiteral("Pocket Notes (*.pwi)"), QStringLiteral("pwi")};
    return kind;
}

} // namespace NoteFiles

namespace {

Status cannotOpen() { return Status::ioError(QStringLiteral("The file could not be opened.")); }

Status tooLarge()
{
    return Status::error(Status::Code::InvalidArgument,
                         QStringLiteral("The file is too large to be a note (over %1 MiB).")
                             .arg(NoteFiles::MaxSize >> 20));
}

} // namespace

Status readNoteFile(const QString &path, QByteArray &bytes)
{
    // Only a regular file is read: a pipe or a device would block or never end.
    const QFileInfo info(path);
    if (!info.isFile())
        return cannotOpen();
    if (info.size() > NoteFiles::MaxSize)
        return tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen();
    // One byte past the bound tells a file that grew since it was looked at.
    QByteArray read = file.read(NoteFiles::MaxSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Status::ioError(QStringLiteral("The file could not be read: %1").arg(file.errorString()));
    if (read.size() > NoteFiles::MaxSize)
        return tooLarge();
    bytes = std::move(read);
    return Status::ok();
}

Status writeNoteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::ioError(QStringLiteral("The note could not be saved to %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Status::ioError(QStringLiteral("The note could not be saved to %1: %2").arg(path, file.errorString()));
    return Status::ok();
}

QString withDefaultExtension(const QString &path, const QString &extension)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + extension;
}
