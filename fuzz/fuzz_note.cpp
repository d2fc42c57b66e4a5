// Fuzz target for contact note streams: any bytes the note property holds
// (typed text as UTF-8, a zero byte, the drawing) give a typed text and the
// strokes that hold together without a crash; the content read is written and
// read back unchanged, the text survives being saved again in front of the
// same drawing, and the bytes are kept whole in a record's note property.

#include "FuzzCheck.h"

#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"
#include "data/NoteStream.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray stream(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString typed = noteTypedText(stream);

    // The typed text ends at the first zero byte, so it never holds one.
    FUZZ_CHECK(!typed.contains(QChar(u'\0')));

    // Saving the text again in front of the same drawing gives the same text.
    const qsizetype zero = stream.indexOf('\0');
    const QByteArray drawing = zero < 0 ? QByteArray() : stream.mid(zero + 1);
    const QByteArray resaved = typed.toUtf8() + '\0' + drawing;
    FUZZ_CHECK(noteTypedText(resaved) == typed);

    // A stream without a drawing section reads the same once one is added.
    if (zero < 0)
        FUZZ_CHECK(noteTypedText(stream + QByteArray("\0\x01", 2)) == typed);

    // The whole content reads as the typed text plus the strokes, and saving
    // it gives a stream that reads back to the same content.
    const NoteContent content = decodeNote(stream);
    FUZZ_CHECK(content.typed == typed);
    const QByteArray saved = encodeNote(content);
    FUZZ_CHECK(decodeNote(saved) == content);
    FUZZ_CHECK(encodeNote(decodeNote(saved)) == saved);

    // The note as a contact keeps it: a blob property of the record, read
    // back from the record's stored bytes.
    ContactRecord record(1, QByteArray());
    record.setText(PropId::LastName, QStringLiteral("Note"));
    record.setBlob(PropId::Note, stream);
    const ContactRecord stored(record.oid(), record.encoded());
    const auto note = stored.blob(PropId::Note);
    FUZZ_CHECK(note.has_value() && *note == stream);
    FUZZ_CHECK(noteTypedText(*note) == typed);
    return 0;
}
