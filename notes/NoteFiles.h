#pragma once

// The note files: a note stream (data/NoteStream.h) kept as raw bytes in a
// file of one of two kinds, which differ only in their extension. Reading and
// writing go through device/Files.h: a failed write leaves the old file as it
// was.

#include "data/Status.h"

#include <QByteArray>
#include <QString>

struct NoteFileKind
{
    QString filter;    // the file dialogs' filter, "Name (*.ext)"
    QString extension; // without the dot
};

namespace NoteFiles {

// "Pocket Word (*.psw)" and "Pocket Notes (*.pwi)".
const NoteFileKind &word();
const NoteFileKind &note();

// A note file larger than this is not a note and is refused.
inline constexpr qint64 MaxSize = qint64(16) << 20;

} // namespace NoteFiles

// Reads the whole note file at `path` into `bytes` (device::readFile,
// following links). Fails, leaving `bytes` as it was, with "The file is too
// large to be a note (over 16 MiB)." when it is larger than NoteFiles::MaxSize,
// else with "The file could not be opened. <Reason>." (the reason as readFile
// gives it, capitalised) when it is missing, not a regular file, may not be
// read or cannot be read.
Status readNoteFile(const QString &path, QByteArray &bytes);

// Writes `bytes` as the note file at `path` (device::writeFileAtomically). On
// failure the file at `path` is unchanged and the status says "The note could
// not be saved to "...". <Reason>."
Status writeNoteFile(const QString &path, const QByteArray &bytes);

// `path` with ".extension" added when its file name has no extension of its
// own (what a save dialog's default extension does); else `path`.
QString withDefaultExtension(const QString &path, const QString &extension);
