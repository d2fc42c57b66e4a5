/*
 * Passes note file reads and writes on to the device layer, keeping its status code but wording
 * the message for the user. The dialog completes a chosen path with the kind's extension before
 * either call.
 */
#include "notes/NoteFiles.h"

#include "device/Files.h"

#include <QFileInfo>

#include <utility>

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

Status readNoteFile(const QString &path, QByteArray &bytes)
{
    // The caller's buffer is assigned only after success, so a failed read cannot leave it half
    // filled.
    QByteArray read;
    QString why;
    if (Status status = device::readFile(path, NoteFiles::MaxSize, read, device::FollowLinks::Yes, &why); !status) {
        if (status.code() == Status::Code::InvalidArgument)
            return Status::error(status.code(), QStringLiteral("The file is too large to be a note (over %1 MiB).")
                                                    .arg(NoteFiles::MaxSize >> 20));
        // Indexing an empty string would be out of range, hence the check.
        if (!why.isEmpty())
            why[0] = why[0].toUpper();
        return Status::error(status.code(), QStringLiteral("The file could not be opened. %1.").arg(why));
    }
    bytes = std::move(read);
    return Status::ok();
}

Status writeNoteFile(const QString &path, const QByteArray &bytes)
{
    QString why;
    // One arg call inserts both texts, so a "%2" inside the path is not replaced by the reason.
    if (Status status = device::writeFileAtomically(path, bytes, device::Existing::Replace, &why); !status)
        return Status::error(status.code(), QStringLiteral("The note could not be saved to \"%1\". %2.").arg(path, why));
    return Status::ok();
}

QString withDefaultExtension(const QString &path, const QString &extension)
{
    // The suffix follows the last dot: "memo" becomes "memo.psw", while "memo.v2" stays.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + extension;
}
