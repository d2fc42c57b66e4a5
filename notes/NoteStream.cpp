/*
 * Extracts a note's typed text and leaves the drawing bytes undecoded.
 */
#include "notes/NoteStream.h"

QString noteTypedText(const QByteArray &stream)
{
    const qsizetype end = stream.indexOf('\0');
    return QString::fromUtf8(end < 0 ? stream : stream.left(end));
}
