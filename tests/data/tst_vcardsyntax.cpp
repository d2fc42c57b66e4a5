// The text layer of the vCard codec: cards from the bytes real software
// writes (line ends, folding, quoted-printable, charsets, base64, escapes,
// parameters, groups, broken cards), the value helpers, the writer's lines,
// and parse(write(card)) == card.

#include "data/vcard/VCardSyntax.h"
#include "support/VCardSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>
#include <QtTest>

#include <utility>

using namespace vcard;
using namespace vcardtest;

namespace {

QString S(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// One string per property, in the card's order. The call must be qualified: inside this namespace
// the plain name finds this function first, which hides the one for a single property. The card's
// version is not part of the result, so tests that care about it compare it on their own.
QStringList render(const Card &card)
{
    QStringList out;
    for (const Property &p : card.properties)
        out.append(vcardtest::render(p));
    return out;
}

// The base64 comes as one line without breaks, so a row can put it in the input and in the
// expected text alike. The data must hold no NUL, where a C string ends.
QByteArray b64(const char *text)
{
    return QByteArray(text).toBase64();
}

// A text property. The name, group and parameters are taken unchecked and in the order given, so
// that the writer's tests can hand over names that no card may hold.
Property prop(QString name, QString value, QList<Parameter> params = {}, QString group = {})
{
    Property p;
    p.group = std::move(group);
    p.name = std::move(name);
    p.value = std::move(value);
    p.params = std::move(params);
    return p;
}

// A binary property: the bytes go in data and value stays empty. The flag is what marks it, not
// the presence of bytes; the round trip holds a KEY with no bytes that must stay binary.
Property binaryProp(QString name, QByteArray data, QList<Parameter> params = {})
{
    Property p;
    p.name = std::move(name);
    p.data = std::move(data);
    p.binary = true;
    p.params = std::move(params);
    return p;
}

} // namespace

// Qt Test runs these slots in the order declared and, for a test that has one, calls the _data
// slot first; the test then runs once for each row it made. The class has no fields, so no test
// leans on what another left behind.
class TestVCardSyntax : public QObject
{
    Q_OBJECT

private slots:
    void parsesQuirks_data();
    void parsesQuirks();
    void cardBoundaries_data();
    void cardBoundaries();
    void shiftJisSecondByteIsNotABackslash();
    void brokenFileStaysBounded();
    void readsInLinearTime_data();
    void readsInLinearTime();
    void textForms_data();
    void textForms();
    void invalidNamesAreLeftOut_data();
    void invalidNamesAreLeftOut();
    void valueHelpers_data();
    void valueHelpers();
    void modernRawReadsTheSame_data();
    void modernRawReadsTheSame();
    void writerLines_data();
    void writerLines();
    void writerFoldsAt75OctetsOnCharacterBoundaries();
    void writerKeepsLineBreaksOutOfValues();
    void roundTrip_data();
    void roundTrip();
    void binaryKeepsAcrossVersions();
    void corpusFilesParse();
};

// ---- reading ---------------------------------------------------------------

void TestVCardSyntax::parsesQuirks_data()
{
    // The expected strings are in the notation of render: values of one parameter joined by '|', a
    // repeated parameter written out again, binary data as <b64> and its base64. BEGIN, VERSION
    // and END are not properties and do not show up there. The version travels as an int, which
    // the test compares with the parsed version cast to int.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("expected");

    const int v21 = int(Version::V21), v30 = int(Version::V30), v40 = int(Version::V40);

    // Line ends.
    QTest::newRow("crlf") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nNOTE:b\r\nEND:VCARD\r\n") << v30
                          << QStringList{"FN:A", "NOTE:b"};
    // END:VCARD closes the card even where the input stops right after it; a reader that waits for
    // a line end would count the card as cut off.
    QTest::newRow("lf, no final newline") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:A\nNOTE:b\nEND:VCARD") << v30
                                          << QStringList{"FN:A", "NOTE:b"};
    QTest::newRow("cr") << QByteArray("BEGIN:VCARD\rVERSION:4.0\rFN:A\rNOTE:b\rEND:VCARD\r") << v40
                        << QStringList{"FN:A", "NOTE:b"};
    // The two CRs and the LF are one line end. Taken as a line end and an empty line, they would
    // part " NB" from the FN line it continues.
    QTest::newRow("cr cr lf") << QByteArray("BEGIN:VCARD\r\r\nVERSION:3.0\r\r\nFN:A\r\r\n NB\r\r\nEND:VCARD\r\r\n")
                              << v30 << QStringList{"FN:ANB"};
    // The line end is found anew at each line; settling on the first one seen in the input would
    // run later lines together.
    QTest::newRow("mixed ends") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\nFN:A\r\nNOTE:b\rEND:VCARD\n") << v30
                                << QStringList{"FN:A", "NOTE:b"};

    // Folding.
    QTest::newRow("fold by space and tab keeps further blanks")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:ab\r\n c\r\n\t d\r\nEND:VCARD\r\n") << v30
        << QStringList{"NOTE:abc d"};
    // The fold falls between the bytes E2 80 and 93 of one character. Lines must therefore be
    // joined as bytes before the value is decoded; decoded piece by piece, U+2013 would be lost.
    QTest::newRow("fold inside a UTF-8 sequence")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\xE2\x80\r\n \x93y\r\nEND:VCARD\r\n") << v30
        << QStringList{S(u"FN:x\u2013y")};
    // The fold comes before the colon, inside a parameter value. Names and parameters can be taken
    // apart only after the continuation is joined on.
    QTest::newRow("folded head")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nADR;TYPE=wo\r\n rk:;;Main St\r\nEND:VCARD\r\n") << v30
        << QStringList{"ADR;TYPE=work:;;Main St"};

    // Quoted-printable and charsets.
    QTest::newRow("qp soft breaks and =0D=0A")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:one=0D=0Atw=\r\no=\r\n three\r\n"
                      "FN:x\r\nEND:VCARD\r\n")
        << v21 << QStringList{"NOTE:one\r\ntwo three", "FN:x"};
    // The soft break joins the empty line to the value, which adds nothing and ends it. FN is on
    // the line after that and must be read as a property, not as more of the note.
    QTest::newRow("qp soft break before an empty line")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;QUOTED-PRINTABLE:ab=\r\n\r\nFN:x\r\nEND:VCARD\r\n") << v21
        << QStringList{"NOTE:ab", "FN:x"};
    // Same rule as for folds: "=E2=80" and "=93" are joined before the charset is applied, since
    // neither part is a character by itself.
    QTest::newRow("qp soft break inside a UTF-8 sequence")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a=E2=80=\r\n=93b\r\n"
                      "END:VCARD\r\n")
        << v21 << QStringList{S(u"ORG:a\u2013b")};
    // A line that starts with '#' is dropped as a comment, as the first and the last one here are,
    // but not where a soft break is pending: "a=" followed by "#b" gives "a#b".
    QTest::newRow("qp continuation that starts with #")
        << QByteArray("BEGIN:vCard\r\nVERSION:2.1\r\n# a comment\r\nNOTE;QUOTED-PRINTABLE:a=\r\n#b\r\n#gone\r\n"
                      "END:vCard\r\n")
        << v21 << QStringList{"NOTE:a#b"};
    // Without a VERSION line the card counts as 3.0, yet the 2.1 habits are still understood: a
    // bare QUOTED-PRINTABLE is taken as the encoding and goes, a bare WORK becomes a TYPE.
    QTest::newRow("qp without version line")
        << QByteArray("BEGIN:VCARD\r\nLABEL;QUOTED-PRINTABLE;WORK:x=3Dy\r\nEND:VCARD\r\n") << v30
        << QStringList{"LABEL;TYPE=WORK:x=y"};
    QTest::newRow("charset latin-1")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1:Ren\xE9\r\nEND:VCARD\r\n") << v21
        << QStringList{S(u"FN:Ren\u00E9")};
    // Byte 80 is the euro sign here but a control character in ISO-8859-1, so the two charsets
    // must not be treated as one.
    QTest::newRow("charset windows-1252")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;CHARSET=windows-1252:\x80 \x93q\x94\r\nEND:VCARD\r\n") << v21
        << QStringList{S(u"NOTE:\u20AC \u201Cq\u201D")};
    // Two steps in a fixed order: quoted-printable gives the bytes 93 FA 96 7B, and only then does
    // Shift_JIS make two characters of them.
    QTest::newRow("charset shift_jis in qp")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=93=FA=96=7B\r\n"
                      "END:VCARD\r\n")
        << v21 << QStringList{S(u"FN:\u65E5\u672C")};
    // The lone byte E9 is not UTF-8, so FN falls back to Latin-1, while NOTE in the same card is
    // valid and stays UTF-8. A choice made for the whole card would turn each C3 A9 of the note
    // into two characters.
    QTest::newRow("not UTF-8 without charset is latin-1 per value")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jos\xE9\r\nNOTE:\xC3\xA9t\xC3\xA9\r\nEND:VCARD\r\n") << v30
        << QStringList{S(u"FN:Jos\u00E9"), S(u"NOTE:\u00E9t\u00E9")};
    // The declared charset does not fit the byte 80. It becomes U+0080 and not a replacement
    // character, so the byte can still be told from the text.
    QTest::newRow("bad UTF-8 under CHARSET=UTF-8 keeps its bytes")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a=80\r\nEND:VCARD\r\n")
        << v21 << QStringList{S(u"ORG:a\u0080")};

    // Base64.
    QTest::newRow("2.1 base64 ended by a blank line")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n" + b64("hello world!")
                      + "\r\n\r\nFN:x\r\nEND:VCARD\r\n")
        << v21 << QStringList{"PHOTO;TYPE=JPEG:<b64>" + QString::fromLatin1(b64("hello world!")), "FN:x"};
    // The data lines are not indented and no blank line ends them. "X-A:1" has to be seen as the
    // next property, while the blanks before "d29y" are passed over. The four pieces together
    // decode to "hello world!".
    QTest::newRow("2.1 base64 lines ended by the next property")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;BASE64;JPEG:aGVs\r\nbG8g\r\n  d29y\r\nbGQh\r\n"
                      "X-A:1\r\nEND:VCARD")
        << v21 << QStringList{"PHOTO;TYPE=JPEG:<b64>" + QString::fromLatin1(b64("hello world!")), "X-A:1"};
    // Of the two blanks before "bG8g" the first is the fold and the second is left in the value,
    // where the base64 decoding has to skip it.
    QTest::newRow("3.0 b folded, indented by two blanks, LF in CRLF file")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b;TYPE=PNG:aGVs\n  bG8g\n d29ybGQh\r\n"
                      "FN:x\r\nEND:VCARD\r\n")
        << v30 << QStringList{"PHOTO;TYPE=PNG:<b64>" + QString::fromLatin1(b64("hello world!")), "FN:x"};
    // "NO" by itself could pass for another line of base64. Only with its continuation " TE:v"
    // joined on does it show a colon and turn out to be NOTE, so the end of the data must be
    // judged on the unfolded line.
    QTest::newRow("3.0 b then a property whose name is folded")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b:aGk=\r\nNO\r\n TE:v\r\nEND:VCARD\r\n") << v30
        << QStringList{"PHOTO:<b64>aGk=", "NOTE:v"};
    // VALUE tells how the text on the line is to be read; once the value is bytes it would be
    // wrong, so it is dropped like ENCODING. TYPE stays.
    QTest::newRow("a binary value's VALUE goes")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;VALUE=text;ENCODING=b;TYPE=JPEG:aGk=\r\nEND:VCARD\r\n")
        << v30 << QStringList{"PHOTO;TYPE=JPEG:<b64>aGk="};
    // A bare parameter usually becomes a TYPE, as WORK does above; "b" is one of the exceptions
    // and is read as the encoding.
    QTest::newRow("bare b parameter")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nKEY;b:aGk=\r\nEND:VCARD\r\n") << v30
        << QStringList{"KEY:<b64>aGk="};
    // The comma of the URI is accepted with or without a backslash. The media type becomes a TYPE
    // where the property has none, so image/png gives PNG; the LOGO has TYPE=work already, and its
    // image/gif adds nothing.
    QTest::newRow("4.0 data uri is binary with its type")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nPHOTO:data:image/png;base64\\,aGk=\r\n"
                      "LOGO;TYPE=work;VALUE=uri:data:image/gif;base64,aGk=\r\nEND:VCARD\r\n")
        << v40 << QStringList{"PHOTO;TYPE=PNG:<b64>aGk=", "LOGO;TYPE=work:<b64>aGk="};
    // With VALUE=uri even a TEL holding a data URI becomes binary. Its media type is empty, so no
    // TYPE is made up for it.
    QTest::newRow("3.0 data uris are binary too")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;VALUE=uri:data:image/png;base64,aGk=\r\n"
                      "TEL;VALUE=uri:data:;base64,aGk=\r\nEND:VCARD\r\n")
        << v30 << QStringList{"PHOTO;TYPE=PNG:<b64>aGk=", "TEL:<b64>aGk="};
    // Being a PHOTO is not enough to be binary: the value must be a data URI. An address stays
    // text, just as written.
    QTest::newRow("4.0 uri that is not data stays text")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nPHOTO:http://x.example/p.jpg\r\nEND:VCARD\r\n") << v40
        << QStringList{"PHOTO:http://x.example/p.jpg"};
    // The 4.0 writer's form of a binary property is binary; another
    // program's data: text without VALUE=uri stays text.
    QTest::newRow("4.0 data uri with VALUE=uri is binary")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nX-BLOB;VALUE=URI:data:;base64,aGk=\r\n"
                      "X-PIC;VALUE=uri:data:image/png;base64,aGk=\r\nX-TEXT:data:;base64,aGk=\r\n"
                      "ADR;VALUE=uri:data:;base64,aGk=\r\nEND:VCARD\r\n")
        << v40
        << QStringList{"X-BLOB:<b64>aGk=", "X-PIC;TYPE=PNG:<b64>aGk=", "X-TEXT:data:;base64,aGk=", "ADR:<b64>aGk="};

    // U+0000 never reaches a text read: names, groups, parameter values
    // (short and long), values plain, quoted-printable and in a charset.
    QTest::newRow("NULs removed from every text")
        << bytes("BEGIN:VCARD\r\nVERSION:3.0\r\nit\0em1.NO\0TE;X-\0P=a\0b,c\0\0d;X-LONG=xxxxxxxxxxxxxxxxxxxxxxxxxxxxx\0y:"
                 "one\0two\0\r\nN;CHARSET=UTF-16LE;ENCODING=QUOTED-PRINTABLE:A=00=00=00B=00\r\n"
                 "FN;QUOTED-PRINTABLE:x=00y\r\nEND:VCARD\r\n")
        << v30 << QStringList{"item1.NOTE;X-P=ab|cd;X-LONG=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxy:onetwo", "N:AB", "FN:xy"};
    // Nothing is left of the name once the mark is gone, so the line is dropped with its
    // parameter, and FN after it is read as usual.
    QTest::newRow("a byte-order mark for a name is no name")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n\xEF\xBB\xBF;TYPE=HOME:x\r\nFN:y\r\nEND:VCARD\r\n") << v30
        << QStringList{"FN:y"};
    // Byte DF would give the same letter through the Latin-1 fallback; what the row proves is that
    // no CHARSET parameter is left on the property. The literal is split after \xDF because the
    // 'e' would otherwise count as a further hex digit.
    QTest::newRow("a CHARSET with a NUL in its name is a charset")
        << bytes("BEGIN:VCARD\r\nVERSION:2.1\r\nADR;WORK;CHA\0RSET=ISO-8859-1:;;Stra\xDF" "e\r\nEND:VCARD\r\n") << v21
        << QStringList{S(u"ADR;TYPE=WORK:;;Stra\u00DFe")};

    // Escapes stay as written; parameters, groups, names.
    QTest::newRow("escapes kept raw")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe\\, J;A\\;B;;;\r\nNOTE:a\\nb\\\\c\r\nEND:VCARD\r\n")
        << v30 << QStringList{"N:Doe\\, J;A\\;B;;;", "NOTE:a\\nb\\\\c"};
    // Each bare parameter makes a TYPE of its own, while a comma list stays one TYPE with several
    // values. Parameter names are upper-cased (X-Slot gives X-SLOT); values keep their case, as
    // "pref" does.
    QTest::newRow("parameters with and without TYPE")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;HOME;VOICE:1\r\nTEL;TYPE=WORK,FAX;type=pref:2\r\n"
                      "EMAIL;INTERNET;X-Slot=2:a@b\r\nEND:VCARD\r\n")
        << v21
        << QStringList{"TEL;TYPE=HOME;TYPE=VOICE:1", "TEL;TYPE=WORK|FAX;TYPE=pref:2", "EMAIL;TYPE=INTERNET;X-SLOT=2:a@b"};
    // Inside quotes the comma, colon and semicolon separate nothing: TYPE has the two values
    // "A,B:C;D" and "PREF", and the head ends at the colon before "n". The quotes themselves are
    // not kept.
    QTest::newRow("quoted parameter values")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN;TYPE=\"A,B:C;D\",PREF;SORT-AS=\"x;y\":n\r\nEND:VCARD\r\n") << v30
        << QStringList{"N;TYPE=A,B:C;D|PREF;SORT-AS=x;y:n"};
    // ^n gives a line break, ^' a double quote and ^^ a caret. An unknown pair such as ^x stays as
    // it is.
    QTest::newRow("caret escapes in 4.0 parameters")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nADR;LABEL=\"a^nb ^'q^' ^^ ^x\":;;s\r\nEND:VCARD\r\n") << v40
        << QStringList{"ADR;LABEL=a\nb \"q\" ^ ^x:;;s"};
    // The version governs the whole card, even the lines before it. Parameters cannot be decoded
    // for good while a VERSION line may still follow, or this "^n" would become a line break.
    QTest::newRow("caret kept in 2.1 (version line last)")
        << QByteArray("BEGIN:VCARD\r\nX-A;X-P=a^nb:v\r\nVERSION:2.1\r\nEND:VCARD\r\n") << v21
        << QStringList{"X-A;X-P=a^nb:v"};
    // BEGIN, VERSION, END and property names match in any case, and names are upper-cased. The
    // group keeps its case, as do the values.
    QTest::newRow("groups and lower-case names")
        << QByteArray("begin:vcard\nversion:3.0\nitem1.email;type=INTERNET:a@b\nitem1.X-ABLabel:_$!<Home>!$_\n"
                      "Note:n\nend:vcard\n")
        << v30 << QStringList{"item1.EMAIL;TYPE=INTERNET:a@b", "item1.X-ABLABEL:_$!<Home>!$_", "NOTE:n"};
    // The next lines are not indented, so this is no folding: the backslash at the line's end is
    // dropped and a line break stands in its place, giving "a", "b" and "c;T" on three lines.
    QTest::newRow("2.1 value continued after a backslash")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nADR;HOME:;;a\\\r\nb\\\r\nc;T\r\nFN:x\r\nEND:VCARD\r\n") << v21
        << QStringList{"ADR;TYPE=HOME:;;a\nb\nc;T", "FN:x"};
    // Only the line is lost, not the card. An N with nothing but separators still counts as a
    // property.
    QTest::newRow("line without colon is skipped")
        << QByteArray("BEGIN:VCARD\nFN\nN:;;\nEND:VCARD\n") << v30 << QStringList{"N:;;"};
    // The first colon outside quotes ends the head; later ones belong to the value, and so does
    // the backslash before one. A property with an empty value is kept, not dropped.
    QTest::newRow("value holding colons and empty value")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nURL:http\\://x:8\nNOTE:\nEND:VCARD\n") << v30
        << QStringList{"URL:http\\://x:8", "NOTE:"};
}

void TestVCardSyntax::parsesQuirks()
{
    QFETCH(QByteArray, input);
    QFETCH(int, version);
    QFETCH(QStringList, expected);

    const ParsedCards parsed = parseCards(input);
    // QCOMPARE leaves the function when it fails, so front() below is not reached with an empty
    // list.
    QCOMPARE(parsed.cards.size(), 1);
    QCOMPARE(int(parsed.cards.front().version), version);
    QCOMPARE(render(parsed.cards.front()), expected);
}

void TestVCardSyntax::cardBoundaries_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("cards"); // each card's properties joined by " | "
    QTest::addColumn<int>("skipped");
    // Not the same as skipped being above zero: the first row has a line of text outside any card,
    // which is told although no card is skipped.
    QTest::addColumn<bool>("problems");

    QTest::newRow("several cards, blank lines and text between")
        << QByteArray("junk\r\nBEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\n\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:b\r\n"
                      "END:VCARD\r\nBEGIN:VCARD\r\nFN:c\r\nEND:VCARD")
        << QStringList{"FN:a", "FN:b", "FN:c"} << 0 << true;
    // Cards come in the order of their BEGIN lines, so the outer one is first although it ends
    // last. TEL after the nested cards goes back to it: an END closes the innermost open card
    // only.
    QTest::newRow("nested cards are cards of their own; the outer keeps its properties")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nN:parent\nBEGIN:VCARD\nN:nest1\nEND:VCARD\nBEGIN:VCARD\n"
                      "N:nest2\nEND:VCARD\nTEL:1\nEND:VCARD\n")
        << QStringList{"N:parent | TEL:1", "N:nest1", "N:nest2"} << 0 << false;
    // A card without its END gives nothing, whatever it held, and is counted.
    QTest::newRow("card cut off at the end of the file")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:a\r\nNOTE;QUOTED-PRINTABLE:x=\r\n")
        << QStringList{} << 1 << true;
    // The first END closes the card of "b", since that is the innermost one. "c" opens and closes
    // in turn, and the card of "cut" is still open at the end of the input: one card skipped, two
    // kept.
    QTest::newRow("card cut off before whole cards; the whole ones stay")
        << QByteArray("BEGIN:VCARD\r\nFN:cut\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:c\r\n"
                      "END:VCARD\r\n")
        << QStringList{"FN:b", "FN:c"} << 1 << true;
    QTest::newRow("cut off inside a nested card: both cut off")
        << QByteArray("BEGIN:VCARD\nFN:outer\nBEGIN:VCARD\nFN:inner\n") << QStringList{} << 2 << true;
    // The first card is closed but empty; the last has just a VERSION, which is no property, and
    // no END either. That one counts once, not twice, which makes two.
    QTest::newRow("empty and bodiless cards are skipped")
        << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\n")
        << QStringList{"FN:a"} << 2 << true;
    // A soft break normally takes in the next line. If it took END:VCARD, the first card would
    // stay open and the second be read as nested in it.
    QTest::newRow("qp soft break at END does not swallow it")
        << QByteArray("BEGIN:VCARD\r\nNOTE;QUOTED-PRINTABLE:x=\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n")
        << QStringList{"NOTE:x", "FN:b"} << 0 << false;
    // Empty input is no error: no cards, none skipped and nothing told.
    QTest::newRow("nothing at all") << QByteArray() << QStringList{} << 0 << false;
}

void TestVCardSyntax::cardBoundaries()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, cards);
    QFETCH(int, skipped);
    QFETCH(bool, problems);

    const ParsedCards parsed = parseCards(input);
    QStringList got;
    for (const Card &c : parsed.cards)
        got.append(render(c).join(u" | "));
    QCOMPARE(got, cards);
    QCOMPARE(parsed.skippedCards, skipped);
    QCOMPARE(!parsed.problems.isEmpty(), problems);
}

void TestVCardSyntax::shiftJisSecondByteIsNotABackslash()
{
    // 0x95 0x5C is one Shift_JIS character whose second byte is '\'; right
    // before ';' it must not escape the separator.
    const QByteArray input("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=SHIFT_JIS:\x95\x5C;\x93\xFA\nEND:VCARD\n");
    const ParsedCards parsed = parseCards(input);
    QCOMPARE(parsed.cards.size(), 1);
    const Property &n = parsed.cards.front().properties.front();
    // The split sees decoded text, in which U+8868 is one character with no backslash in it. Split
    // as bytes, 5C and ';' would form the 2.1 escape and give one component in place of two.
    QCOMPARE(splitComponents(n.value, Version::V21), (QStringList{S(u"\u8868"), S(u"\u65E5")}));
}

void TestVCardSyntax::brokenFileStaysBounded()
{
    // Many empty cards between good ones, and a line of junk for each: the
    // good cards stay in order, the empty ones are counted, the problems
    // listed stay few.
    QByteArray input;
    // Each round adds one empty card, one good card and an END with no card open, so after 20000
    // rounds both the cards read and the cards skipped must come to 20000.
    for (int i = 0; i < 20000; ++i)
        input += "BEGIN:VCARD\nEND:VCARD\nBEGIN:VCARD\nFN:" + QByteArray::number(i) + "\nEND:VCARD\nEND:VCARD\n";
    const ParsedCards parsed = parseCards(input);
    QCOMPARE(parsed.cards.size(), 20000);
    QCOMPARE(parsed.cards.back().properties.front().value, QStringLiteral("19999"));
    QCOMPARE(parsed.skippedCards, 20000);
    QVERIFY(!parsed.problems.isEmpty());
    // There are up to 40000 things to tell here, one for each empty card and one for each stray
    // END. A reader that listed them one by one would break this bound.
    QVERIFY(parsed.problems.size() <= 200);
}

void TestVCardSyntax::readsInLinearTime_data()
{
    // A card of `prefix`, `unit` repeated, `suffix`; `cards` it gives.
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<int>("cards");

    // One fold is 76 bytes, of which 73 reach the name or value: the line break and the blank
    // after it go.
    const QByteArray fold = "\r\n " + QByteArray(73, 'a');
    const QByteArray v30 = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    const QByteArray v21 = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    const QByteArray end = "\r\nEND:VCARD\r\n";
    QTest::newRow("folded property name") << v30 + "X-A" << fold << ":v" + end << 1;
    QTest::newRow("folded parameter value") << v30 + "NOTE;X-P=" << fold << ":v" + end << 1;
    QTest::newRow("folded parameter list") << v30 + "NOTE" << QByteArray("\r\n ;X-P=a,b") << ":v" + end << 1;
    // The colons lie inside quotes that run over many folds, so whether a colon ends the head
    // depends on a quote opened far back. Finding that out from the start at each fold is the cost
    // this row guards against.
    QTest::newRow("folded quoted value holding colons")
        << v30 + "NOTE;X-P=\"" << QByteArray("\r\n a:b;c,d:e:f:g:h") << "\":v" + end << 1;
    // A card without properties would be skipped, so a count of 1 means that NOTE is still read
    // although its quote has no end.
    QTest::newRow("quote never closed") << v30 + "NOTE;X-P=\"" << fold << ":v" + end << 1;
    QTest::newRow("long unfolded head") << v30 + "NOTE" << QByteArray(";X-P=a") << ":v" + end << 1;
    QTest::newRow("folded value") << v30 + "NOTE:" << fold << end << 1;
    QTest::newRow("2.1 quoted-printable soft breaks")
        << v21 + "NOTE;QUOTED-PRINTABLE:" << QByteArray("=41=42=\r\n") << "c" + end << 1;
    // The last unit leaves a backslash right before END:VCARD. It must not pull that line into the
    // value, or the card would stay open and the count be 0.
    QTest::newRow("2.1 backslash continuations") << v21 + "ADR;HOME:a\\" << QByteArray("\r\nb\\") << end << 1;
    QTest::newRow("2.1 base64 lines") << v21 + "PHOTO;BASE64:" << QByteArray("\r\naGVsbG8g") << "\r\n" + end << 1;
    // Every BEGIN opens a card inside the one before and no END follows, so a thousand or more
    // cards are open at once and none is returned.
    QTest::newRow("cards cut off, one inside the other") << QByteArray() << QByteArray("BEGIN:VCARD\r\nFN:x\r\n")
                                                         << QByteArray() << 0;
}

// Counted, not timed: the bytes the reader looks at grow as the card does.
// A rescan of a folded head (or value) from its start at each fold would
// grow them by the square: four times the card, sixteen times the work.
void TestVCardSyntax::readsInLinearTime()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, suffix);
    QFETCH(int, cards);

    constexpr int Units = 1000;
    qint64 examined[2] = {};
    for (int k = 0; k < 2; ++k) {
        ReadCost cost;
        // k = 0 repeats the unit 1000 times, k = 1 repeats it 1000 << 2 = 4000 times; prefix and
        // suffix stay the same.
        const QByteArray input = prefix + unit.repeated(Units << (2 * k)) + suffix;
        const ParsedCards parsed = parseCards(input, &cost);
        QCOMPARE(parsed.cards.size(), cards);
        // Guards the measure itself: if some step of the reader stopped counting its bytes, the
        // ratio below could pass and prove nothing.
        QVERIFY(cost.examined >= input.size());
        examined[k] = cost.examined;
    }
    // Linear work gives a ratio of about 4 and quadratic work one near 16. The limit of 6 leaves
    // some room for overhead that is not quite proportional.
    QVERIFY2(examined[1] < 6 * examined[0],
             qPrintable(QStringLiteral("%1 bytes examined, then %2 for a card four times as long")
                            .arg(examined[0])
                            .arg(examined[1])));
}

void TestVCardSyntax::textForms_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("latinCard"); // the second card: CHARSET=ISO-8859-1 on the bytes of U+00E9

    // Two cards, with characters of one, two, three and four bytes in UTF-8.
    const QString text = QString::fromUtf8("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:J\xC3\xBCrgen \xE2\x82\xAC "
                                           "\xF0\x9F\x98\x80\r\nEND:VCARD\r\n"
                                           "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:\xC3\xA9\r\n"
                                           "END:VCARD\r\n");
    const QByteArray utf8 = text.toUtf8();
    const QByteArray bom = "\xEF\xBB\xBF";
    // In UTF-8 the CHARSET rules the bytes (two of them, each a character).
    const QString latin = S(u"N:\u00C3\u00A9");
    QTest::newRow("UTF-8 with a byte-order mark") << bom + utf8 << latin;
    // The search starts at 1 to pass over the BEGIN at 0 and find the second card. The mark put
    // there stands in the middle of the text, where it must not become part of a name.
    QTest::newRow("a byte-order mark before each card")
        << bom + utf8.left(utf8.indexOf("BEGIN:VCARD", 1)) + bom + utf8.mid(utf8.indexOf("BEGIN:VCARD", 1)) << latin;
    // A UTF-16 file's text is Unicode already.
    const QString unicode = S(u"N:\u00E9");
    using Flag = QStringConverter::Flag;
    for (const auto &[name, encoding] : {std::pair{"UTF-16LE", QStringConverter::Utf16LE},
                                         std::pair{"UTF-16BE", QStringConverter::Utf16BE}}) {
        QTest::addRow("%s with a byte-order mark", name)
            << QByteArray(QStringEncoder(encoding, Flag::WriteBom)(text)) << unicode;
        // Without a mark the bytes alone must give the encoding away: the 'B' of BEGIN is 42 00 in
        // little-endian order and 00 42 in big-endian order.
        QTest::addRow("%s without one", name) << QByteArray(QStringEncoder(encoding, Flag::Default)(text)) << unicode;
    }
}

// A UTF-8 file with byte-order marks and UTF-16 files read as the plain
// UTF-8 file does; a UTF-16 file's text is Unicode whatever CHARSET says.
void TestVCardSyntax::textForms()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, latinCard);
    const ParsedCards parsed = parseCards(input);
    // Checked first, so that a failure shows what the reader complained about and not just a wrong
    // count.
    QVERIFY2(parsed.problems.isEmpty(), qPrintable(parsed.problems.join(u'\n')));
    QCOMPARE(parsed.skippedCards, 0);
    QCOMPARE(parsed.cards.size(), 2);
    QCOMPARE(render(parsed.cards[0]), QStringList{S(u"FN:J\u00FCrgen \u20AC ") + QString::fromUcs4(U"\U0001F600")});
    QCOMPARE(render(parsed.cards[1]), QStringList{latinCard});
    // The version belongs to the card, not to the input: the first card of the same text says 3.0.
    QCOMPARE(parsed.cards[1].version, Version::V21);
}

void TestVCardSyntax::invalidNamesAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("problem");

    // The message is compared word for word, so a change of the reader's wording has to be made
    // here too. It quotes the name as written, with its group.
    const QString leftOut = QStringLiteral("The property \"%1\" has a name no card may hold and was left out.");
    QTest::newRow("a comma in the name")
        << QByteArray("X,KADDRESSBOOK-X-ANNIVERSARY:3940-01-01") << QStringList{}
        << leftOut.arg("X,KADDRESSBOOK-X-ANNIVERSARY");
    QTest::newRow("a slash in the name")
        << QByteArray("X-messaging/twitter-All:someone") << QStringList{} << leftOut.arg("X-messaging/twitter-All");
    QTest::newRow("a blank inside the name") << QByteArray("NO TE:x") << QStringList{} << leftOut.arg("NO TE");
    QTest::newRow("a letter beyond ASCII") << QByteArray("X-F\xC3\x96O:x") << QStringList{} << leftOut.arg(S(u"X-F\u00D6O"));
    // One dot parts the group from the name. With two there is no telling which part is the group,
    // so the whole property is left out and quoted in full.
    QTest::newRow("a second dot") << QByteArray("a.b.EMAIL:x") << QStringList{} << leftOut.arg("a.b.EMAIL");
    QTest::newRow("a blank in the group") << QByteArray("it em1.EMAIL:x") << QStringList{} << leftOut.arg("it em1.EMAIL");
    // The name is 103 characters long; the message quotes the first 60 ("X-" and 58 letters) and
    // an ellipsis, so one broken line cannot blow up the list of problems.
    QTest::newRow("an overlong name is quoted by its start")
        << "X-" + QByteArray(100, 'A') + "!:x" << QStringList{} << leftOut.arg("X-" + QString(58, u'A') + S(u"\u2026"));
    // A bad parameter name costs just that parameter; the property, its value and its other
    // parameters stay.
    QTest::newRow("a parameter's name")
        << QByteArray("TEL;X P=1;TYPE=HOME:1") << QStringList{"TEL;TYPE=HOME:1"}
        << QStringLiteral("The parameter \"X P\" of a TEL property has a name no card may hold and was left out.");
    // "=1" has an equals sign with nothing before it. That is not a bare value such as HOME, which
    // would become a TYPE.
    QTest::newRow("a parameter without a name")
        << QByteArray("TEL;=1:1") << QStringList{"TEL:1"}
        << QStringLiteral("The parameter \"\" of a TEL property has a name no card may hold and was left out.");
}

// A name holding a character no name may hold (names are ASCII letters,
// digits and '-') is left out and told, never read as another name; the
// lines around it are read as ever.
void TestVCardSyntax::invalidNamesAreLeftOut()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, kept);
    QFETCH(QString, problem);

    // A continuation follows the line under test. It must go with a property that is left out and
    // not attach itself to FN before it; on a kept property it is joined on, so that "TEL:1" ends
    // as "TEL:1folded on".
    const ParsedCards parsed =
        parseCards("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\n" + line + "\r\n folded on\r\nNOTE:b\r\nEND:VCARD\r\n");
    QCOMPARE(parsed.cards.size(), 1);
    QStringList expected{"FN:a"};
    for (const QString &k : kept)
        expected.append(k + "folded on");
    expected.append("NOTE:b");
    QCOMPARE(render(parsed.cards.front()), expected);
    QCOMPARE(parsed.problems, QStringList{problem});
}

// ---- value helpers ---------------------------------------------------------

void TestVCardSyntax::valueHelpers_data()
{
    // One raw value goes through three helpers: text is the whole value unescaped, components is
    // the split at ';' and list the split at ','. Both splits also unescape their parts.
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QStringList>("list");

    const int v21 = int(Version::V21), v30 = int(Version::V30);
    QTest::newRow("3.0 escapes") << QString("a\\,b\\;c\\nd\\Ne\\\\f\\:g") << v30 << QString("a,b;c\nd\ne\\f:g")
                                 << QStringList{"a,b;c\nd\ne\\f:g"} << QStringList{"a,b;c\nd\ne\\f:g"};
    // Split at ';' the comma stays in its part, and the other way round. The escaped separators do
    // not split, and the semicolon at the end gives one more, empty component.
    QTest::newRow("3.0 separators") << QString("a;b\\;c,d\\,e;") << v30 << QString("a;b;c,d,e;")
                                    << QStringList{"a", "b;c,d,e", ""} << QStringList{"a;b;c", "d,e;"};
    // Escapes are read from the left in pairs: the first backslash uses up the second, so the
    // semicolon is a real separator. Looking just at the character before ';' would get this
    // wrong.
    QTest::newRow("3.0 escaped backslash before separator")
        << QString("a\\\\;b") << v30 << QString("a\\;b") << QStringList{"a\\", "b"} << QStringList{"a\\;b"};
    QTest::newRow("3.0 unknown escape and trailing backslash kept")
        << QString("a\\qb\\") << v30 << QString("a\\qb\\") << QStringList{"a\\qb\\"} << QStringList{"a\\qb\\"};
    // 2.1: only "\;" is an escape (the N line of a real 2.1 export).
    QTest::newRow("2.1 backslash rule") << QString(";A\\;B\\\\;C\\\\\\;;D;\\:E;\\\\\\\\;") << v21
                                        << QString(";A;B\\;C\\\\;;D;\\:E;\\\\\\;")
                                        << QStringList{"", "A;B\\;C\\\\;", "D", "\\:E", "\\\\\\;"}
                                        << QStringList{";A;B\\;C\\\\;;D;\\:E;\\\\\\;"};
    // The list is split at ',' in 2.1 too, but there is no way to escape a comma there, and "\n"
    // stays a backslash and an 'n'.
    QTest::newRow("2.1 comma and \\n are literal") << QString("a,b\\nc") << v21 << QString("a,b\\nc")
                                                   << QStringList{"a,b\\nc"} << QStringList{"a", "b\\nc"};
}

void TestVCardSyntax::valueHelpers()
{
    QFETCH(QString, raw);
    QFETCH(int, version);
    QFETCH(QString, text);
    QFETCH(QStringList, components);
    QFETCH(QStringList, list);

    const auto v = Version(version);
    QCOMPARE(unescapeText(raw, v), text);
    QCOMPARE(splitComponents(raw, v), components);
    QCOMPARE(splitList(raw, v), list);
    // The join and escape helpers write the escapes of 3.0 and later, which 2.1 would not undo: an
    // escaped line break would come back as a backslash and an 'n'. Raw text of a modern version
    // must pass through toModernRaw unchanged.
    if (v != Version::V21) {
        QCOMPARE(toModernRaw(raw, v), raw);
        // What the writer's helpers make reads back to the same parts.
        QCOMPARE(splitComponents(joinComponents(components), v), components);
        QCOMPARE(splitList(joinList(list), v), list);
        QCOMPARE(unescapeText(escapeText(text), v), text);
    }
}

void TestVCardSyntax::modernRawReadsTheSame_data()
{
    QTest::addColumn<QString>("raw21");
    QTest::newRow("backslashes") << QString(";A\\;B\\\\;C\\\\\\;;D;\\:E;\\\\\\\\;");
    // Decoded quoted-printable can leave real line breaks of three kinds in a 2.1 value; the
    // modern form has one escape for them all.
    QTest::newRow("qp line breaks") << QString("Street 1\r\nTown\nLand\rX");
    // In 2.1 the backslash before the comma is a plain character. Copied as it is, 3.0 would read
    // the pair as a bare comma and lose the backslash.
    QTest::newRow("commas and trailing backslash") << QString("a,b\\,c\\");
}

void TestVCardSyntax::modernRawReadsTheSame()
{
    QFETCH(QString, raw21);
    const QString modern = toModernRaw(raw21, Version::V21);
    QString lines = unescapeText(raw21, Version::V21);
    // CRLF has to be replaced before the lone CR; the other way round, one CRLF would become two
    // line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QCOMPARE(unescapeText(modern, Version::V30), lines);
    QStringList parts = splitComponents(raw21, Version::V21);
    for (QString &p : parts)
        p.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // The whole text alone would not show a wrongly escaped separator: in 3.0 "a\;b" and "a;b"
    // both unescape to "a;b", but the first has one component and the second has two.
    QCOMPARE(splitComponents(modern, Version::V30), parts);
}

// ---- writing ---------------------------------------------------------------

void TestVCardSyntax::writerLines_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Property>("property");
    QTest::addColumn<QByteArray>("line");

    const int v30 = int(Version::V30), v40 = int(Version::V40);
    QTest::newRow("group and params") << v30
                                      << prop("EMAIL", "a@b", {{"TYPE", {"INTERNET", "HOME"}}}, "item1")
                                      << QByteArray("item1.EMAIL;TYPE=INTERNET,HOME:a@b\r\n");
    // Values are quoted one by one and only where they hold a separator, so "g" stays bare and the
    // commas between the values still separate them.
    QTest::newRow("param values with : ; , are quoted")
        << v30 << prop("N", "n", {{"SORT-AS", {"a;b", "c,d", "e:f", "g"}}})
        << QByteArray("N;SORT-AS=\"a;b\",\"c,d\",\"e:f\",g:n\r\n");
    // The caret pairs take the place of characters that cannot stand in a parameter value. There
    // is no ':', ';' or ',' among them, so no quotes are put around the value.
    QTest::newRow("4.0 carets for quote, break and caret")
        << v40 << prop("ADR", ";;s", {{"LABEL", {"a\nb \"q\" ^"}}})
        << QByteArray("ADR;LABEL=a^nb ^'q^' ^^:;;s\r\n");
    // These two describe how a value was once read. The writer chooses its own form, so an old one
    // would contradict the line; the lower-case name shows that case does not matter.
    QTest::newRow("ENCODING and CHARSET params are not written")
        << v30 << prop("FN", "x", {{"CHARSET", {"UTF-8"}}, {"encoding", {"8bit"}}}) << QByteArray("FN:x\r\n");
    QTest::newRow("3.0 binary") << v30 << binaryProp("PHOTO", "hi", {{"TYPE", {"JPEG"}}})
                                << QByteArray("PHOTO;TYPE=JPEG;ENCODING=b:aGk=\r\n");
    // TYPE=JPEG is used for the media type image/jpeg and is written as well, so that the property
    // reads back with the same parameters.
    QTest::newRow("4.0 binary as data uri") << v40 << binaryProp("PHOTO", "hi", {{"TYPE", {"JPEG"}}})
                                            << QByteArray("PHOTO;TYPE=JPEG;VALUE=uri:data:image/jpeg;base64,aGk=\r\n");
    QTest::newRow("4.0 binary without a media type")
        << v40 << binaryProp("KEY", "hi") << QByteArray("KEY;VALUE=uri:data:;base64,aGk=\r\n");
    // VALUE=uri matters most here: without it the reader takes the data URI of an X- property as
    // text, as the X-TEXT row of parsesQuirks shows.
    QTest::newRow("4.0 binary X- property") << v40 << binaryProp("X-BLOB", "hi")
                                            << QByteArray("X-BLOB;VALUE=uri:data:;base64,aGk=\r\n");
    // Names are written as they are or not at all (kept from an older read).
    QTest::newRow("invalid name left out") << v30 << prop("X,KADDRESSBOOK-X-ANNIVERSARY", "3940-01-01") << QByteArray();
    // The whole property goes. Writing it without its group would cut it off from the properties
    // that share the group.
    QTest::newRow("invalid group left out") << v30 << prop("EMAIL", "a@b", {}, "it em1") << QByteArray();
    QTest::newRow("invalid parameter name left out")
        << v30 << prop("TEL", "1", {{"X P", {"1"}}, {"TYPE", {"HOME"}}}) << QByteArray("TEL;TYPE=HOME:1\r\n");
}

void TestVCardSyntax::writerLines()
{
    QFETCH(int, version);
    QFETCH(Property, property);
    QFETCH(QByteArray, line);

    // No beginCard here, so bytes() holds the one line alone, or nothing where the property was
    // left out.
    CardWriter w{Version(version)};
    w.add(property);
    QCOMPARE(w.bytes(), line);
}

void TestVCardSyntax::writerFoldsAt75OctetsOnCharacterBoundaries()
{
    // Two-, three- and four-byte characters in a long value, so that some
    // fold points fall inside a sequence whatever the offset.
    QString text;
    // One round is 1 + 2 + 3 + 4 = 10 bytes, 600 in all. As 10 does not divide the width of a
    // line, the fold points wander through the characters.
    for (int i = 0; i < 60; ++i)
        text += S(u"a\u00E9\u20AC") + QString::fromUcs4(U"\U0001F600");
    CardWriter w(Version::V30);
    w.beginCard();
    w.add(prop("NOTE", text));
    w.endCard();
    const QByteArray out = w.bytes();
    QVERIFY(out.endsWith("END:VCARD\r\n"));
    QList<QByteArray> lines = out.split('\n');
    // The output ends with a line feed, so the split leaves an empty last piece. Taking it off
    // also proves that nothing follows that line feed.
    QVERIFY(lines.takeLast().isEmpty());
    // Proves that folding took place: unfolded, the card would have four lines.
    QVERIFY(lines.size() > 10);
    for (const QByteArray &line : lines) {
        QVERIFY2(line.endsWith('\r'), line.constData());
        const QByteArray body = line.chopped(1);
        // The limit counts octets, not characters, and leaves out the line end but not the blank
        // that starts a continuation.
        QVERIFY2(body.size() <= 75, body.constData());
        QVERIFY(!body.contains('\r'));
        QCOMPARE(QString::fromUtf8(body).toUtf8(), body); // each line whole UTF-8
    }
    const ParsedCards back = parseCards(out);
    QCOMPARE(back.cards.size(), 1);
    QCOMPARE(back.cards.front().properties.front().value, text);
}

void TestVCardSyntax::writerKeepsLineBreaksOutOfValues()
{
    // A raw line break in a value (kept from a 2.1 card) must not end the
    // line and start a property of its own.
    CardWriter w(Version::V30);
    w.beginCard();
    w.add(prop("NOTE", "a\r\nEND:VCARD\nX-EVIL:1"));
    w.endCard();
    const ParsedCards back = parseCards(w.bytes());
    QCOMPARE(back.cards.size(), 1);
    // Each raw break, CRLF or LF, became the two characters "\n" within the one value, so neither
    // the END nor the X- line took effect.
    QCOMPARE(render(back.cards.front()), QStringList{"NOTE:a\\nEND:VCARD\\nX-EVIL:1"});
}

void TestVCardSyntax::roundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Card>("card");

    // Every byte value once, NUL, CR and LF among them, so that data handled as text anywhere on
    // the way would show.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));

    // Values are raw, escaped by the helpers where needed. The two TYPE parameters of TEL must not
    // be merged, the empty and the padded parameter values must survive, and the KEY without bytes
    // must come back binary. The empty NOTE stands last, right before END.
    Card full;
    full.properties = {
        prop("N", joinComponents({"Doe; Jr", "J\\ohn", "", "Dr.", "a,b"})),
        prop("FN", escapeText(u"J\u00F6hn \u65E5\u672C Doe, Line\nTwo")),
        prop("EMAIL", "a@b.example", {{"TYPE", {"INTERNET", "pref"}}}, "item1"),
        prop("X-ABLABEL", "_$!<Other>!$_", {}, "item1"),
        prop("TEL", "+1 555", {{"TYPE", {"work"}}, {"TYPE", {"voice"}}, {"PREF", {"1"}}}),
        prop("ADR", joinComponents({"", "", "Main St 1\nFlat 2", "Town", "", "123", "Land"}),
             {{"LABEL", {"a:b;c,d \"e\" ^n\nf"}}, {"X-EMPTY", {""}}, {"X-SPACE", {" padded "}}}),
        prop("NOTE", escapeText(QString(200, QChar(0xE9)) + QStringLiteral("end"))),
        prop("CATEGORIES", joinList({"a,b", "c"})),
        prop("X-UNKNOWN-THING", "caf\u00E9 ^ \\q x:y"),
        binaryProp("PHOTO", allBytes.repeated(4), {{"TYPE", {"JPEG"}}}),
        binaryProp("SOUND", "x", {{"TYPE", {"work"}}}),
        binaryProp("KEY", QByteArray()),
        binaryProp("X-BLOB", allBytes),
        binaryProp("X-TYPED", "x", {{"TYPE", {"PNG"}}}),
        prop("NOTE", ""),
    };
    QTest::newRow("3.0 full") << int(Version::V30) << full;
    QTest::newRow("4.0 full") << int(Version::V40) << full;

    Card plain;
    // Here VALUE=uri must be kept: the photo is an address and stays text, unlike binary data,
    // whose VALUE is dropped on reading.
    plain.properties = {prop("FN", "x"), prop("PHOTO", "http://example.org/p.png", {{"VALUE", {"uri"}}})};
    QTest::newRow("3.0 uri photo") << int(Version::V30) << plain;
    QTest::newRow("4.0 uri photo") << int(Version::V40) << plain;
}

void TestVCardSyntax::roundTrip()
{
    QFETCH(int, version);
    QFETCH(Card, card);
    // The same card serves both rows, so its version is set here from the row.
    card.version = Version(version);

    // Written twice, so that something left over from the first card would show in the second.
    const QByteArray bytes = writeCards({card, card}, card.version);
    const ParsedCards back = parseCards(bytes);
    QVERIFY2(back.problems.isEmpty(), qPrintable(back.problems.join(u'\n')));
    QCOMPARE(back.cards.size(), 2);
    for (const Card &c : back.cards) {
        QCOMPARE(c.version, card.version);
        // The rendered lines come first because their failure message can be read; the comparison
        // after it is the exact one.
        QCOMPARE(render(c), render(card));
        QVERIFY(c.properties == card.properties);
    }
    // Written again, the bytes are the same.
    QCOMPARE(writeCards(back.cards, card.version), bytes);
}

// Binary values of another program's card (X- and a photo) stay binary
// through a 4.0 card: 3.0 -> 4.0 -> 3.0 gives the same bytes.
void TestVCardSyntax::binaryKeepsAcrossVersions()
{
    // Already in the writer's own form, with the encoding after the other parameters, because the
    // last check compares bytes and not just properties.
    const QByteArray v30 = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\nX-BLOB;ENCODING=b:AAEC/w==\r\n"
                           "X-TYPED;TYPE=JPEG;ENCODING=b:aGk=\r\nPHOTO;TYPE=PNG;ENCODING=b:aGk=\r\nEND:VCARD\r\n";
    const ParsedCards first = parseCards(v30);
    // The argument decides the form written, not the version the cards were read with, which is
    // 3.0 here.
    const QByteArray v40 = writeCards(first.cards, Version::V40);
    QVERIFY2(v40.contains("X-BLOB;VALUE=uri:data:;base64,AAEC/w==\r\n"), v40.constData());
    QVERIFY2(v40.contains("X-TYPED;TYPE=JPEG;VALUE=uri:data:image/jpeg;base64,aGk=\r\n"), v40.constData());
    const ParsedCards second = parseCards(v40);
    // Also proves that TYPE is not doubled: the 4.0 line carries it both as a parameter and in the
    // media type.
    QCOMPARE(render(second.cards.front()), render(first.cards.front()));
    QCOMPARE(writeCards(second.cards, Version::V30), v30);
}

// ---- the shared corpus -----------------------------------------------------

void TestVCardSyntax::corpusFilesParse()
{
    const QString dir = corpusDir();
    if (dir.isEmpty())
        QSKIP("The shared vCard corpus (TELVANE_SHARED/corpus/vcard) is not here.");

    // Card counts the corpus README gives for its multi-card files.
    const QHash<QString, int> counts{
        {"John_Doe_ANDROID.vcf", 6}, {"gmail-list.vcf", 3},     {"v21_multiple_entry.vcf", 3},
        {"vcard10.vcf", 5},          {"rfc2426-example.vcf", 2}, {"v21_nest.vcf", 3},
        {"unparsable.vcf", 0}, // cut off before its END
    };
    int files = 0;
    int cards = 0;
    QDirIterator it(dir, {"*.vcf"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        const ParsedCards parsed = parseCards(f.readAll());
        ++files;
        cards += int(parsed.cards.size());
        // The directory is left out, so files of the same name in different folders would share
        // one entry of the table.
        const QString name = QFileInfo(path).fileName();
        // A file not in the table must give exactly one card, so a new one with another count
        // needs an entry.
        if (counts.contains(name))
            QVERIFY2(parsed.cards.size() == counts.value(name), qPrintable(name));
        else
            QVERIFY2(parsed.cards.size() == 1, qPrintable(name));
        for (const Card &c : parsed.cards)
            QVERIFY2(!c.properties.isEmpty(), qPrintable(name));
    }
    // An exact count, so that an incomplete corpus or a search that misses folders fails. Adding
    // or removing a corpus file means changing it.
    QCOMPARE(files, 79);
    qInfo("%d corpus files, %d cards", files, cards);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included after it because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestVCardSyntax)
#include "tst_vcardsyntax.moc"
