#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>

// A contact's note as the ink editor saves it, and as the note property and the
// note files keep it:
//
//   the typed text as UTF-8 | one zero byte | the drawing section
//
// The drawing section is "TVIN" (four bytes), a version byte (1), then tagged
// records, each a tag byte, a 32-bit little-endian length and that many bytes
// of payload. A reader skips a record whose tag it does not know, so later
// versions can add records. Tag 1 is a stroke:
//
//   style      u16   the pen style it was drawn with (InkPen)
//   width      u16   pen width in 1/16 page pixel
//   colour     u32   ARGB
//   count      u32   number of points
//   points     count x (i32 x, i32 y), page pixels at 100 % zoom in 1/16 pixel
//
// A stroke record may be longer than its points: a later version's bytes there
// are kept with the stroke (InkStroke::extra). A record of another tag, and the
// version byte of a later version, are kept with the note (NoteContent), so
// that a note saved again by this version carries them over unchanged. Points
// and widths are kept to 1/16 pixel, so a stroke read back is the stroke
// written once it has been rounded to that grid (roundedToGrid).
//
// A stream of typed text alone (no zero byte, or nothing after it) is a whole
// note: notes typed in the detail box and notes of earlier versions are such.

// The four pen styles of the ink editor, by the values the notes dialog cycles.
namespace InkPen {
inline constexpr int Fine = 16;        // thin black line
inline constexpr int Medium = 2;       // medium black line
inline constexpr int Broad = 4;        // broad black line
inline constexpr int Highlighter = 32; // broad translucent yellow, drawn under the lines

// The width (page pixels) and ARGB colour a new stroke of `style` gets; an
// unknown style draws as Fine.
double widthOf(int style);
std::uint32_t colourOf(int style);
} // namespace InkPen

struct InkStroke
{
    int style = InkPen::Fine;
    double width = 1.5;                   // page pixels at 100 % zoom
    std::uint32_t colour = 0xff000000u;   // ARGB
    QList<QPointF> points;                // page pixels at 100 % zoom, in drawing order
    QByteArray extra = {};                // its record's bytes after the points, as read

    friend bool operator==(const InkStroke &, const InkStroke &) = default;
};

// A record of the drawing section this version does not read, as it came.
struct InkRecord
{
    std::uint8_t tag = 0;
    QByteArray payload;
    qsizetype afterStrokes = 0; // how many strokes came before it

    friend bool operator==(const InkRecord &, const InkRecord &) = default;
};

// The version byte of the drawing sections this version writes.
inline constexpr int InkVersion = 1;

struct NoteContent
{
    QString typed;            // the typed text
    QList<InkStroke> strokes; // the drawing, in drawing order (later strokes on top)
    // A later version's drawing section: its version byte and the records
    // this version does not read, written again as they came.
    int inkVersion = InkVersion;
    QList<InkRecord> otherRecords = {};

    friend bool operator==(const NoteContent &, const NoteContent &) = default;
};

// The stream of `content`. Every U+0000 is left out of the typed text (the
// zero byte ends it in the stream), so no text put into a note can cut it
// short. The drawing section has the version content.inkVersion (at least
// InkVersion); each of the other records comes after as many strokes as it
// came after when read (after the last when there are fewer now).
QByteArray encodeNote(const NoteContent &content);

// The stream of `content` as an edit of the note `original` it was read
// from: `original` itself, byte for byte, while `content` is what it reads
// to; else the stream of `content`, where an unchanged drawing keeps the
// section `original` has (whatever it holds, read or not) behind the new
// typed text.
QByteArray encodeNoteOver(QByteArrayView original, const NoteContent &content);

// The content of any byte sequence, never failing: the typed text as
// noteTypedText reads it, then every stroke and other record of the drawing
// section up to the first record that is cut short or does not hold together;
// a section with another magic gives nothing. What could be read is kept, the
// rest dropped (encodeNoteOver keeps it while the drawing is not changed).
NoteContent decodeNote(QByteArrayView stream);

// The drawing section alone (magic, version 1, stroke records): what the ink
// editor puts on the clipboard. decodeInk reads the strokes of a section as
// decodeNote reads them.
QByteArray encodeInk(const QList<InkStroke> &strokes);
QList<InkStroke> decodeInk(QByteArrayView section);

// `stroke` with its points and width rounded to the 1/16 pixel the stream keeps
// (what reading it back gives).
InkStroke roundedToGrid(InkStroke stroke);

// The typed-text part of a note stream: the bytes before the first zero byte
// (all of them when there is none), read as UTF-8. Bytes that are not UTF-8
// read as U+FFFD; every character is kept, a leading U+FEFF too, so a typed text
// saved in front of any drawing reads back as it was (a text without U+0000 or
// unpaired surrogates, which UTF-8 cannot carry here).
QString noteTypedText(QByteArrayView stream);
