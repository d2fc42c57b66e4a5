#include "data/NoteStream.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr char Magic[4] = {'T', 'V', 'I', 'N'};
constexpr std::uint8_t StrokeTag = 1;
constexpr int GridSteps = 16; // points and widths are kept to 1/16 pixel
// style, width, colour, count
constexpr qsizetype StrokeHeaderSize = 2 + 2 + 4 + 4;
constexpr qsizetype PointSize = 8;

std::int32_t toGrid(double value)
{
    const double scaled = std::round(value * GridSteps);
    if (!(scaled > std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (!(scaled < std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(scaled);
}

std::uint16_t widthToGrid(double width)
{
    const double scaled = std::round(width * GridSteps);
    if (!(scaled > 0))
        return 0;
    if (!(scaled < 0xffff))
        return 0xffff;
    return static_cast<std::uint16_t>(scaled);
}

template <class T>
char *put(char *out, T value)
{
    qToLittleEndian(value, out);
    return out + sizeof(T);
}

template <class T>
T readAt(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<T>(bytes.data() + at);
}

// One record's framing: its tag byte and its 32-bit length.
constexpr qsizetype RecordHead = 1 + 4;

qsizetype strokeRecordSize(const InkStroke &stroke)
{
    return StrokeHeaderSize + stroke.points.size() * PointSize + stroke.extra.size();
}

qsizetype inkSize(const QList<InkStroke> &strokes, const QList<InkRecord> &others)
{
    qsizetype size = sizeof Magic + 1;
    for (const InkStroke &stroke : strokes)
        size += RecordHead + strokeRecordSize(stroke);
    for (const InkRecord &record : others)
        size += RecordHead + record.payload.size();
    return size;
}

char *writeStroke(char *out, const InkStroke &stroke)
{
    *out++ = char(StrokeTag);
    out = put<std::uint32_t>(out, static_cast<std::uint32_t>(strokeRecordSize(stroke)));
    out = put<std::uint16_t>(out, static_cast<std::uint16_t>(stroke.style));
    out = put<std::uint16_t>(out, widthToGrid(stroke.width));
    out = put<std::uint32_t>(out, stroke.colour);
    out = put<std::uint32_t>(out, static_cast<std::uint32_t>(stroke.points.size()));
    for (const QPointF &point : stroke.points) {
        out = put<std::int32_t>(out, toGrid(point.x()));
        out = put<std::int32_t>(out, toGrid(point.y()));
    }
    return std::copy(stroke.extra.cbegin(), stroke.extra.cend(), out);
}

char *writeRecord(char *out, const InkRecord &record)
{
    *out++ = char(record.tag);
    out = put<std::uint32_t>(out, static_cast<std::uint32_t>(record.payload.size()));
    return std::copy(record.payload.cbegin(), record.payload.cend(), out);
}

// Writes the drawing section at `out`, which has room for
// inkSize(strokes, others) bytes: each other record goes before the stroke
// whose index is its afterStrokes, the rest after the last stroke.
void writeInk(char *out, int version, const QList<InkStroke> &strokes, const QList<InkRecord> &others)
{
    out = std::copy(std::begin(Magic), std::end(Magic), out);
    *out++ = char(std::clamp(version, InkVersion, 0xff));
    qsizetype next = 0;
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        for (; next < others.size() && others.at(next).afterStrokes <= i; ++next)
            out = writeRecord(out, others.at(next));
        out = writeStroke(out, strokes.at(i));
    }
    for (; next < others.size(); ++next)
        out = writeRecord(out, others.at(next));
}

// Reads one stroke payload; false when it does not hold together.
bool readStroke(QByteArrayView payload, InkStroke &stroke)
{
    if (payload.size() < StrokeHeaderSize)
        return false;
    stroke.style = readAt<std::uint16_t>(payload, 0);
    stroke.width = double(readAt<std::uint16_t>(payload, 2)) / GridSteps;
    stroke.colour = readAt<std::uint32_t>(payload, 4);
    const std::uint32_t count = readAt<std::uint32_t>(payload, 8);
    if (qint64(count) > (payload.size() - StrokeHeaderSize) / PointSize)
        return false;
    stroke.points.clear();
    stroke.points.reserve(count);
    const qsizetype end = StrokeHeaderSize + qsizetype(count) * PointSize;
    for (qsizetype at = StrokeHeaderSize; at < end; at += PointSize) {
        stroke.points.append(QPointF(double(readAt<std::int32_t>(payload, at)) / GridSteps,
                                     double(readAt<std::int32_t>(payload, at + 4)) / GridSteps));
    }
    stroke.extra = payload.sliced(end).toByteArray();
    return true;
}

struct InkRead
{
    QList<InkStroke> strokes;
    int version = InkVersion;
    QList<InkRecord> others;
};

InkRead readInk(QByteArrayView section)
{
    InkRead read;
    if (section.size() < qsizetype(sizeof Magic) + 1 || section.first(sizeof Magic) != QByteArrayView(Magic, sizeof Magic))
        return read;
    read.version = std::max<int>(InkVersion, static_cast<std::uint8_t>(section[sizeof Magic]));
    // A later version's records keep their framing; the strokes among them
    // are read, the rest kept as they came.
    qsizetype at = sizeof Magic + 1;
    while (section.size() - at >= RecordHead) {
        const auto tag = static_cast<std::uint8_t>(section[at]);
        const std::uint32_t length = readAt<std::uint32_t>(section, at + 1);
        at += RecordHead;
        if (qint64(length) > section.size() - at)
            break; // cut short: the rest cannot be framed
        const QByteArrayView payload = section.sliced(at, length);
        if (tag == StrokeTag) {
            InkStroke stroke;
            if (!readStroke(payload, stroke))
                break; // a stroke that does not hold together: what follows is not trusted
            read.strokes.append(std::move(stroke));
        } else {
            read.others.append(InkRecord{tag, payload.toByteArray(), read.strokes.size()});
        }
        at += length;
    }
    return read;
}

// The typed text's bytes in the stream: UTF-8 without the zero bytes that
// U+0000 would give.
QByteArray typedBytes(const QString &typed)
{
    QByteArray text = typed.toUtf8();
    if (text.contains('\0'))
        text.removeIf([](char c) { return c == '\0'; });
    return text;
}

} // namespace

namespace InkPen {

double widthOf(int style)
{
    switch (style) {
    case Medium: return 3.0;
    case Broad: return 6.0;
    case Highlighter: return 12.0;
    default: return 1.5;
    }
}

std::uint32_t colourOf(int style)
{
    // The highlighter is a translucent yellow, so the lines under it show.
    return style == Highlighter ? 0x80ffe000u : 0xff000000u;
}

} // namespace InkPen

QByteArray encodeInk(const QList<InkStroke> &strokes)
{
    QByteArray out(inkSize(strokes, {}), Qt::Uninitialized);
    writeInk(out.data(), InkVersion, strokes, {});
    return out;
}

QList<InkStroke> decodeInk(QByteArrayView section)
{
    return readInk(section).strokes;
}

QByteArray encodeNote(const NoteContent &content)
{
    QByteArray stream = typedBytes(content.typed);
    const qsizetype textSize = stream.size();
    // One buffer of the final size: the text, its zero byte, the drawing.
    stream.resize(textSize + 1 + inkSize(content.strokes, content.otherRecords));
    stream[textSize] = '\0';
    writeInk(stream.data() + textSize + 1, content.inkVersion, content.strokes, content.otherRecords);
    return stream;
}

QByteArray encodeNoteOver(QByteArrayView original, const NoteContent &content)
{
    const NoteContent read = decodeNote(original);
    if (read == content)
        return original.toByteArray();
    const qsizetype zero = original.indexOf('\0');
    const bool sameDrawing = read.strokes == content.strokes && read.inkVersion == content.inkVersion
                             && read.otherRecords == content.otherRecords;
    if (zero < 0 || !sameDrawing)
        return encodeNote(content);
    // Only the text changed: the section goes on as it came, byte for byte.
    QByteArray stream = typedBytes(content.typed);
    stream.append('\0');
    stream.append(original.sliced(zero + 1));
    return stream;
}

NoteContent decodeNote(QByteArrayView stream)
{
    NoteContent content;
    content.typed = noteTypedText(stream);
    const qsizetype zero = stream.indexOf('\0');
    if (zero >= 0) {
        InkRead ink = readInk(stream.sliced(zero + 1));
        content.strokes = std::move(ink.strokes);
        content.inkVersion = ink.version;
        content.otherRecords = std::move(ink.others);
    }
    return content;
}

InkStroke roundedToGrid(InkStroke stroke)
{
    stroke.width = double(widthToGrid(stroke.width)) / GridSteps;
    for (QPointF &point : stroke.points)
        point = QPointF(double(toGrid(point.x())) / GridSteps, double(toGrid(point.y())) / GridSteps);
    stroke.style = static_cast<std::uint16_t>(stroke.style);
    return stroke;
}

QString noteTypedText(QByteArrayView stream)
{
    const qsizetype end = stream.indexOf('\0');
    // The stream carries no byte-order mark, so a U+FEFF at its start is a
    // character of the typed text and is kept: the text read is the text that
    // was written, however often the note is saved again.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(end < 0 ? stream : stream.first(end));
}
