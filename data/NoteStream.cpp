#include "data/NoteStream.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr char Magic[4] = {'T', 'V', 'I', 'N'};
constexpr std::uint8_t Version = 1;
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

qsizetype inkSize(const QList<InkStroke> &strokes)
{
    qsizetype size = sizeof Magic + 1;
    for (const InkStroke &stroke : strokes)
        size += 1 + 4 + StrokeHeaderSize + stroke.points.size() * PointSize;
    return size;
}

// Writes the drawing section of `strokes` at `out`, which has room for
// inkSize(strokes) bytes.
void writeInk(char *out, const QList<InkStroke> &strokes)
{
    out = std::copy(std::begin(Magic), std::end(Magic), out);
    *out++ = char(Version);
    for (const InkStroke &stroke : strokes) {
        const qsizetype count = stroke.points.size();
        *out++ = char(StrokeTag);
        out = put<std::uint32_t>(out, static_cast<std::uint32_t>(StrokeHeaderSize + count * PointSize));
        out = put<std::uint16_t>(out, static_cast<std::uint16_t>(stroke.style));
        out = put<std::uint16_t>(out, widthToGrid(stroke.width));
        out = put<std::uint32_t>(out, stroke.colour);
        out = put<std::uint32_t>(out, static_cast<std::uint32_t>(count));
        for (const QPointF &point : stroke.points) {
            out = put<std::int32_t>(out, toGrid(point.x()));
            out = put<std::int32_t>(out, toGrid(point.y()));
        }
    }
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
    for (qsizetype at = StrokeHeaderSize, end = at + qsizetype(count) * PointSize; at < end; at += PointSize) {
        stroke.points.append(QPointF(double(readAt<std::int32_t>(payload, at)) / GridSteps,
                                     double(readAt<std::int32_t>(payload, at + 4)) / GridSteps));
    }
    return true;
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
    QByteArray out(inkSize(strokes), Qt::Uninitialized);
    writeInk(out.data(), strokes);
    return out;
}

QList<InkStroke> decodeInk(QByteArrayView section)
{
    QList<InkStroke> strokes;
    if (section.size() < qsizetype(sizeof Magic) + 1 || section.first(sizeof Magic) != QByteArrayView(Magic, sizeof Magic))
        return strokes;
    // A later version's records keep their framing; the strokes among them
    // are read, the rest skipped.
    qsizetype at = sizeof Magic + 1;
    while (section.size() - at >= 5) {
        const auto tag = static_cast<std::uint8_t>(section[at]);
        const std::uint32_t length = readAt<std::uint32_t>(section, at + 1);
        at += 5;
        if (qint64(length) > section.size() - at)
            break; // cut short: the rest cannot be framed
        if (tag == StrokeTag) {
            InkStroke stroke;
            if (!readStroke(section.sliced(at, length), stroke))
                break; // a stroke that does not hold together: what follows is not trusted
            strokes.append(std::move(stroke));
        }
        at += length;
    }
    return strokes;
}

QByteArray encodeNote(const NoteContent &content)
{
    QByteArray text = content.typed.toUtf8();
    const qsizetype zero = text.indexOf('\0');
    const qsizetype textSize = zero >= 0 ? zero : text.size();
    // One buffer of the final size: the text, its zero byte, the drawing.
    text.resize(textSize + 1 + inkSize(content.strokes));
    text[textSize] = '\0';
    writeInk(text.data() + textSize + 1, content.strokes);
    return text;
}

NoteContent decodeNote(QByteArrayView stream)
{
    NoteContent content;
    content.typed = noteTypedText(stream);
    const qsizetype zero = stream.indexOf('\0');
    if (zero >= 0)
        content.strokes = decodeInk(stream.sliced(zero + 1));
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
