#pragma once

// The note files: a note stream (data/NoteStream.h) kept as raw bytes in a
// file of one of two kinds, which differ only in their extension. Writing goes
// to a temporary file beside the target that is renamed over it, so a failed
// write leaves the old file as it was.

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

// Reads the whole note file at `path` into `bytes`. Fails, leaving `bytes` as it
// was, with "The file could not be opened." when it is missing, unreadable or
// not a regular file, and with a sentence naming the bound when it is larger
// than NoteFiles::MaxSize.
Status readNoteFile(const QString &path, QByteArray &bytes);

// Writes `bytes` as the note file at `path` (a temporary file, then renamed).
// On failure the file at `path` is unchanged and the status says why.
Status writeNoteFile(const QString &path, const QByteArray &bytes);

// `path` with ".extension" added when its file name has no extension of its
// own (what a save dialog's default extension does); else `path`.
QString withDefaultExtension(const QString &path, const QString &extension);
