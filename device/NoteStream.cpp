#include "device/NoteStream.h"

#include <QStringDecoder>

QString noteTypedText(const QByteArray &stream)
{
    const qsizetype end = stream.indexOf('\0');
    // The stream carries no byte-order mark, so a U+FEFF at its start is a
    // character of the typed text and is kept: the text read is the text that
    // was written, however often the note is saved again.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(end < 0 ? QByteArrayView(stream) : QByteArrayView(stream).first(end));
}
