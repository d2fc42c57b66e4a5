// The typed text of a note stream: where it ends, how its bytes read, and that
// a typed text saved in front of a drawing reads back unchanged.

#include "device/NoteStream.h"

#include <QtTest>

class NoteStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void typedText_data();
    void typedText();
    void savedText_readsBack_data();
    void savedText_readsBack();
};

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

QTEST_GUILESS_MAIN(NoteStreamTest)
#include "tst_notestream.moc"
