// The note stream: the typed text (where it ends, how its bytes read, that it
// reads back unchanged in front of a drawing), the drawing section's round
// trip, the golden streams in golden/ that pin the format, and damaged streams
// that keep what can be read.

#include "data/NoteStream.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

Q_DECLARE_METATYPE(NoteContent)

class NoteStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void typedText_data();
    void typedText();
    void savedText_readsBack_data();
    void savedText_readsBack();
    void roundTrip_data();
    void roundTrip();
    void golden_data();
    void golden();
    void zeroCharactersAreLeftOut_data();
    void zeroCharactersAreLeftOut();
    void editKeepsWhatItDoesNotRead_data();
    void editKeepsWhatItDoesNotRead();
    void damagedStreams_keepTheirReadablePrefix();
    void randomStreams_loadWithoutFault();
};

namespace {

InkStroke stroke(int style, QList<QPointF> points)
{
    return InkStroke{style, InkPen::widthOf(style), InkPen::colourOf(style), std::move(points)};
}

// `count` strokes of `points` points each, on the 1/16-pixel grid.
QList<InkStroke> manyStrokes(int count, int points)
{
    const int styles[] = {InkPen::Fine, InkPen::Medium, InkPen::Broad, InkPen::Highlighter};
    QList<InkStroke> strokes;
    for (int s = 0; s < count; ++s) {
        QList<QPointF> line;
        for (int p = 0; p < points; ++p)
            line.append(QPointF(s * 0.5 + p, 300.0 - p * 0.0625));
        strokes.append(stroke(styles[s % 4], line));
    }
    return strokes;
}

} // namespace

void NoteStreamTest::typedText_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("typed");

    QTest::newRow("empty stream") << QByteArray() << QString();
    QTest::newRow("no drawing part") << QByteArray("no drawing part") << QStringLiteral("no drawing part");
    QTest::newRow("text and ink") << QByteArray("Ring before noon \xe2\x98\xba\0\x01\x02\x03ink", 27)
                                  << QStringLiteral("Ring before noon ☺");
    QTest::newRow("zero first") << QByteArray("\0text\0", 6) << QString();
    QTest::newRow("drawing holding zeros and text") << QByteArray("a\0\0b\0c", 6) << QStringLiteral("a");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("Caf\xe9\0", 5) << QStringLiteral("Caf\uFFFD");
    // Each byte of a character cut short by the zero byte reads as U+FFFD.
    QTest::newRow("cut multi-byte character") << QByteArray("ab\xe2\x98\0ink", 8) << QStringLiteral("ab\uFFFD\uFFFD");
    // A leading U+FEFF is a character the user typed, not a byte-order mark.
    QTest::newRow("leading U+FEFF") << QByteArray("\xef\xbb\xbfhi\0", 6) << QStringLiteral("\uFEFFhi");
}

void NoteStreamTest::typedText()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, typed);
    QCOMPARE(noteTypedText(stream), typed);
}

void NoteStreamTest::savedText_readsBack_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("plain") << QStringLiteral("Call after six");
    QTest::newRow("beyond the basic plane") << QStringLiteral("Notes \U0001F4DE and ☺");
    QTest::newRow("line breaks") << QStringLiteral("first\r\nsecond\n");
    QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFFhi");
    QTest::newRow("two leading U+FEFF") << QStringLiteral("\uFEFF\uFEFFhi");
}

// What the editor writes (the typed text, a zero byte, the drawing) gives the
// typed text back, each time it is saved again.
void NoteStreamTest::savedText_readsBack()
{
    QFETCH(QString, typed);
    const QByteArray drawing("\x01\x02\0ink", 6);
    QString text = typed;
    for (int save = 0; save < 3; ++save) {
        text = noteTypedText(text.toUtf8() + '\0' + drawing);
        QCOMPARE(text, typed);
    }
}

void NoteStreamTest::roundTrip_data()
{
    QTest::addColumn<NoteContent>("content");

    QTest::newRow("empty") << NoteContent{};
    QTest::newRow("text only") << NoteContent{QStringLiteral("Call after six"), {}};
    QTest::newRow("strokes only") << NoteContent{QString(), manyStrokes(3, 4)};
    QTest::newRow("text and strokes")
        << NoteContent{QStringLiteral("Grüße ☺ \U0001F4DE\nzweite Zeile"), manyStrokes(2, 7)};
    QTest::newRow("a dot and negative places")
        << NoteContent{QStringLiteral("x"), {stroke(InkPen::Broad, {QPointF(-12.25, -0.0625)})}};
    QTest::newRow("a stroke without points") << NoteContent{QString(), {stroke(InkPen::Medium, {})}};
    QTest::newRow("many strokes") << NoteContent{QStringLiteral("many"), manyStrokes(2000, 50)};
    QTest::newRow("another colour and width")
        << NoteContent{QString(), {InkStroke{InkPen::Medium, 2.5, 0xff1020c0u, {QPointF(1, 2), QPointF(3, 4)}}}};
}

// A note written and read back is the same note; written again, the same bytes.
void NoteStreamTest::roundTrip()
{
    QFETCH(NoteContent, content);
    const QByteArray stream = encodeNote(content);
    const NoteContent read = decodeNote(stream);
    QCOMPARE(read.typed, content.typed);
    QCOMPARE(read.strokes.size(), content.strokes.size());
    QVERIFY(read == content);
    QCOMPARE(encodeNote(read), stream);
    // The clipboard's section alone carries the same strokes.
    QVERIFY(decodeInk(encodeInk(content.strokes)) == content.strokes);
}

void NoteStreamTest::golden_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<NoteContent>("content");
    QTest::addColumn<bool>("writtenSo"); // whether this program writes exactly these bytes

    QTest::newRow("text only") << "text-only.note" << NoteContent{QStringLiteral("Call Anna after six\n"), {}}
                               << true;
    QTest::newRow("strokes only")
        << "strokes-only.note"
        << NoteContent{QString(),
                       {stroke(InkPen::Fine, {QPointF(10, 12), QPointF(11.5, 13.25), QPointF(14.0625, 20)}),
                        stroke(InkPen::Highlighter, {QPointF(0, 0), QPointF(239, 221)})}}
        << true;
    QTest::newRow("text and ink")
        << "text-and-ink.note"
        << NoteContent{QStringLiteral("Grüße ☺ \U0001F4DE\r\nzweite Zeile"),
                       {stroke(InkPen::Broad, {QPointF(-3.0625, 5.5)}),
                        stroke(InkPen::Medium, {QPointF(100, 200), QPointF(101, 201), QPointF(102, 203),
                                                QPointF(104, 206)})}}
        << true;
    // Typed in the detail box, or by an earlier version: text alone.
    QTest::newRow("typed text alone") << "typed-before-ink.note"
                                      << NoteContent{QStringLiteral("Typed in the detail box"), {}} << false;
    // A later version: both strokes read; its version, its unknown record
    // (where it stood) and a stroke's extra bytes kept, so that writing the
    // content gives the same bytes.
    QTest::newRow("later version")
        << "later-version.note"
        << NoteContent{QStringLiteral("v2"),
                       {stroke(InkPen::Fine, {QPointF(5, 5)}),
                        InkStroke{InkPen::Medium, 3.0, 0xff0000ffu, {QPointF(1, 1), QPointF(2, 2)}, "more"}},
                       2,
                       {InkRecord{7, "abc", 1}}}
        << true;
}

// The golden streams read to their content, and this program writes the same
// bytes for them: the stream's format never changes by accident.
void NoteStreamTest::golden()
{
    QFETCH(QString, file);
    QFETCH(NoteContent, content);
    QFETCH(bool, writtenSo);
    QFile golden(QFINDTESTDATA(QStringLiteral("data/golden/") + file));
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
    const QByteArray bytes = golden.readAll();
    QVERIFY(decodeNote(bytes) == content);
    if (writtenSo)
        QCOMPARE(encodeNote(content), bytes);
}

void NoteStreamTest::zeroCharactersAreLeftOut_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    const QChar zero(u'\0');
    QTest::newRow("in the middle") << QStringLiteral("Call") + zero + QStringLiteral(" after six")
                                   << QStringLiteral("Call after six");
    QTest::newRow("first and last") << zero + QStringLiteral("x") + zero << QStringLiteral("x");
    QTest::newRow("several, beside other characters")
        << QStringLiteral("\u00e9") + zero + zero + QStringLiteral("\U0001F4DE") + zero + QStringLiteral("\n")
        << QStringLiteral("\u00e9\U0001F4DE\n");
    QTest::newRow("nothing else") << QString(3, zero) << QString();
}

// U+0000 cannot end the typed text early: it is left out, and the rest of
// the text and the drawing read back whole.
void NoteStreamTest::zeroCharactersAreLeftOut()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    const QList<InkStroke> drawing = manyStrokes(2, 3);
    const QByteArray stream = encodeNote(NoteContent{typed, drawing});
    QCOMPARE(stream, encodeNote(NoteContent{kept, drawing}));
    const NoteContent read = decodeNote(stream);
    QCOMPARE(read.typed, kept);
    QVERIFY(read.strokes == drawing);
    const QByteArray original = encodeNote(NoteContent{QStringLiteral("before"), drawing});
    QCOMPARE(encodeNoteOver(original, NoteContent{typed, drawing}), stream);
}

namespace {

enum class Edit { None, Text, AddStroke, RemoveFirstStroke };

// `content` changed by `edit`.
NoteContent edited(NoteContent content, Edit edit)
{
    switch (edit) {
    case Edit::None: break;
    case Edit::Text: content.typed += QStringLiteral(" and more"); break;
    case Edit::AddStroke: content.strokes.append(stroke(InkPen::Broad, {QPointF(9, 9), QPointF(10, 12)})); break;
    case Edit::RemoveFirstStroke: content.strokes.removeFirst(); break;
    }
    return content;
}

// The record of `strokes` as they stand in a drawing section.
QByteArray strokeRecords(const QList<InkStroke> &strokes)
{
    return encodeInk(strokes).sliced(5);
}

} // namespace

Q_DECLARE_METATYPE(Edit)

void NoteStreamTest::editKeepsWhatItDoesNotRead_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QByteArray>("saved");

    QFile golden(QFINDTESTDATA("data/golden/later-version.note"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QByteArray later = golden.readAll();
    const QByteArray laterSection = later.sliced(later.indexOf('\0') + 1);
    const QByteArray ours = encodeNote(NoteContent{QStringLiteral("v1"), manyStrokes(2, 3)});
    const QByteArray oursSection = ours.sliced(ours.indexOf('\0') + 1);
    const InkStroke added = stroke(InkPen::Broad, {QPointF(9, 9), QPointF(10, 12)});
    // A stroke cut short at the end, a section of another program.
    const QByteArray damaged = ours.chopped(3);
    const QByteArray foreign = QByteArray("typed\0XXXX\x01\x02\x03", 13);
    const auto behind = [](const char *typed, const QByteArray &section) { return typed + ('\0' + section); };

    QTest::newRow("later version, kept") << later << Edit::None << later;
    QTest::newRow("later version, typed") << later << Edit::Text << behind("v2 and more", laterSection);
    // The new stroke comes last, after everything that was there.
    QTest::newRow("later version, drawn") << later << Edit::AddStroke << later + strokeRecords({added});
    // The unknown record stood after the first stroke: with it gone, after
    // the last one there is.
    const QByteArray secondStroke = laterSection.sliced(5 + 5 + 20 + 5 + 3);
    QTest::newRow("later version, first stroke removed")
        << later << Edit::RemoveFirstStroke
        << QByteArray("v2\0TVIN\x02", 8) + secondStroke + QByteArray("\x07\x03\0\0\0abc", 8);
    QTest::newRow("ours, kept") << ours << Edit::None << ours;
    QTest::newRow("ours, typed") << ours << Edit::Text << behind("v1 and more", oursSection);
    QTest::newRow("damaged, typed") << damaged << Edit::Text << behind("v1 and more", damaged.sliced(3));
    QTest::newRow("damaged, kept") << damaged << Edit::None << damaged;
    QTest::newRow("another program's section, typed")
        << foreign << Edit::Text << behind("typed and more", foreign.sliced(6));
    QTest::newRow("text alone, typed") << QByteArray("text") << Edit::Text
                                       << encodeNote(NoteContent{QStringLiteral("text and more"), {}});
}

// A note read and written again as an edit of the bytes it came from keeps
// what it does not read: all of it while nothing changed, the drawing
// section while the ink did not change, and a later version's records and
// stroke bytes when it did.
void NoteStreamTest::editKeepsWhatItDoesNotRead()
{
    QFETCH(QByteArray, original);
    QFETCH(Edit, edit);
    QFETCH(QByteArray, saved);
    const NoteContent content = edited(decodeNote(original), edit);
    const QByteArray written = encodeNoteOver(original, content);
    QCOMPARE(written, saved);
    QVERIFY(decodeNote(written) == content);
}

// A stream cut anywhere, or with any byte flipped, keeps its typed text and
// the strokes before the damage.
void NoteStreamTest::damagedStreams_keepTheirReadablePrefix()
{
    const NoteContent content{QStringLiteral("keep me"), manyStrokes(6, 5)};
    const QByteArray stream = encodeNote(content);
    const qsizetype sectionStart = stream.indexOf('\0') + 1;
    for (qsizetype cut = 0; cut < stream.size(); ++cut) {
        const NoteContent read = decodeNote(stream.first(cut));
        if (cut >= sectionStart) {
            QCOMPARE(read.typed, content.typed);
            // Every stroke read is the stroke written, in order.
            QVERIFY(read.strokes == content.strokes.first(read.strokes.size()));
        }
    }
    // A flipped byte after the text: whatever it hits, what was before it is kept.
    for (qsizetype at = sectionStart; at < stream.size(); ++at) {
        QByteArray flipped = stream;
        flipped[at] = char(flipped[at] ^ 0x5a);
        const NoteContent read = decodeNote(flipped);
        QCOMPARE(read.typed, content.typed);
        const QList<InkStroke> before = decodeInk(QByteArrayView(stream).sliced(sectionStart, at - sectionStart));
        QVERIFY(read.strokes.size() >= before.size());
        QVERIFY(read.strokes.first(before.size()) == before);
    }
}

// Random bytes, alone and after a good header, load without a crash or a
// sanitizer report, and what they give is written and read back unchanged.
void NoteStreamTest::randomStreams_loadWithoutFault()
{
    QRandomGenerator random(20261216);
    const QByteArray header = encodeNote(NoteContent{QStringLiteral("head"), manyStrokes(1, 2)});
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes(random.bounded(200), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        // Small lengths and the stroke tag, so records get framed often.
        for (qsizetype at = 0; at + 5 < bytes.size(); at += 13) {
            bytes[at] = char(round % 3 == 0 ? 1 : random.bounded(3));
            bytes[at + 2] = bytes[at + 3] = bytes[at + 4] = 0;
        }
        const QByteArray stream = round % 2 ? header + bytes : bytes;
        const NoteContent read = decodeNote(stream);
        QVERIFY(decodeNote(encodeNote(read)) == read);
    }
}

QTEST_GUILESS_MAIN(NoteStreamTest)
#include "tst_notestream.moc"
