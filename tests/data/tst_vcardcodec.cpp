// The contact mapping of the vCard codec: cards of our own and their contacts,
// the writer's output for a full contact, round trips that keep every field
// and every kept property, edits written with their new values, problems
// told without losing good cards, damaged extras, and the real-world corpus.

#include "data/ContactRecord.h"
#include "data/OleDate.h"
#include "data/vcard/CardExtras.h"
#include "data/vcard/VCardCodec.h"
#include "support/VCardSupport.h"
#include "data/NoteStream.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace vcard;
using namespace vcardtest;

namespace {

QString goldenPath(const QString &name)
{
    // QFINDTESTDATA gives an empty string for a file it cannot find. The tests that need the bytes
    // check for empty input so that a missing file fails with a clear cause.
    return QFINDTESTDATA(QStringLiteral("data/vcard/") + name);
}

// A field's value as the tables give it: texts as they are, dates as
// "yyyy-MM-dd", the note as its typed text.
QString fieldText(const ContactRecord &record, std::uint16_t ident)
{
    // Only the calendar day is compared, not the time of day. A missing date gives an empty
    // string, which is how a table row with an empty expected text says that the field must not be
    // filled.
    if (ident == PropId::Birthday || ident == PropId::Anniversary) {
        const auto ticks = record.fileTime(ident);
        return ticks ? fileTimeToCalendar(*ticks).date().toString(Qt::ISODate) : QString();
    }
    // The note is stored as a blob holding typed text and drawing together. Only the typed text is
    // returned here, so a test that cares about the strokes has to compare decodeNote() results,
    // as fullContactRoundTrip() does.
    if (ident == PropId::Note) {
        const auto blob = record.blob(ident);
        return blob ? noteTypedText(*blob) : QString();
    }
    return record.text(ident);
}

QStringList keptLines(const ContactRecord &record)
{
    // Unlike describe(), this leaves out slot and claims, so a table can name a kept property
    // simply by its rendered line.
    QStringList lines;
    for (const KeptProperty &kept : cardExtrasOf(record).kept)
        lines.append(render(kept.property));
    return lines;
}

std::int64_t dateTicks(int y, int m, int d)
{
    // Everything after year, month and day is zero, so a date is stored as the very start of that
    // day. Months count from 1, as in QDate.
    return calendarToFileTime(CalendarDateTime{y, m, d, 0, 0, 0, 0});
}

// A contact with every field of the catalogue, both dates, categories, a UID,
// a note with handwriting, a photo kept from an earlier card, a view
// preference and a property of another program.
ContactRecord fullContact()
{
    ContactRecord record;
    int n = 0;
    for (const PropertyInfo &info : contactProperties()) {
        if (info.type != PropType::Text || info.ident == PropId::ViewPreference)
            continue;
        record.setText(info.ident, QStringLiteral("%1 %2").arg(QLatin1String(info.meaning)).arg(++n));
    }
    record.setText(PropId::FileAs, QStringLiteral("Filed; under, this"));
    record.setText(PropId::Email1, QStringLiteral("first@example.com"));
    record.setText(PropId::WebPage, QStringLiteral("https://example.com/page?a=1,2"));
    record.setText(PropId::HomeStreet, QStringLiteral("1 Long Road\nBack Lane"));
    record.setFileTime(PropId::Birthday, dateTicks(1980, 3, 22));
    record.setFileTime(PropId::Anniversary, dateTicks(2005, 12, 31));
    record.setText(PropId::Categories, QStringLiteral("Business, Friends"));
    record.setText(PropId::Uid, QStringLiteral("0b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f"));
    InkStroke stroke;
    stroke.style = InkPen::Medium;
    stroke.width = InkPen::widthOf(InkPen::Medium);
    stroke.colour = InkPen::colourOf(InkPen::Medium);
    stroke.points = {QPointF(10, 20), QPointF(30.5, 40.25), QPointF(50, 10)};
    record.setBlob(PropId::Note, encodeNote(NoteContent{QStringLiteral("Typed note\nsecond line; with, marks\\"),
                                                        {roundedToGrid(stroke)}}));
    ViewPreference preference;
    preference.fieldIndex = {2, 1, 3, 2, 4, 5};
    preference.listPhone = 2;
    record.setText(PropId::ViewPreference, encodeViewPreference(preference));
    record.setText(0x6A01, QStringLiteral("another program's value"));
    record.setBlob(0x6A02, QByteArray("\x00\x01\x02\xff", 4));
    CardExtras extras;
    KeptProperty photo;
    photo.property.name = QStringLiteral("PHOTO");
    photo.property.params = {Parameter{QStringLiteral("TYPE"), {QStringLiteral("JPEG")}}};
    photo.property.binary = true;
    photo.property.data = QByteArray("\xff\xd8\xff\xe0 not really a JPEG \x00\x01", 24);
    extras.kept.append(photo);
    setCardExtras(record, extras);
    return record;
}

} // namespace

class TestVCardCodec : public QObject
{
    Q_OBJECT

private slots:
    void goldenCards_data();
    void goldenCards();
    void goldenCardProblems();
    void writerGolden_data();
    void writerGolden();
    void fullContactRoundTrip_data();
    void fullContactRoundTrip();
    void cardContactRoundTrip_data();
    void cardContactRoundTrip();
    void editedFieldWritesNewValue_data();
    void editedFieldWritesNewValue();
    void fileAsWrittenOnlyWhenNeeded_data();
    void fileAsWrittenOnlyWhenNeeded();
    void uidFillsTheField_data();
    void uidFillsTheField();
    void uidAloneIsNoContact();
    void keptUidIsAdopted_data();
    void keptUidIsAdopted();
    void overlongFieldKeepsWholeText();
    void brokenCardKeepsGoodCards();
    void nulsAndInvalidNamesNeverReachFields();
    void binaryExtraKeepsAcrossVersions_data();
    void binaryExtraKeepsAcrossVersions();
    void damagedExtrasReadAsNone();
    void corpusFileAs_data();
    void corpusFileAs();
    void corpusRoundTrip();
};


// Cards of our own (2.1 with quoted-printable and charsets, 3.0, 4.0) and the
// fields they give; ident 0 names a property kept with the contact's extras.
void TestVCardCodec::goldenCards_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("ident");
    QTest::addColumn<QString>("expected");
    struct Row { const char *file; int card; int ident; const char16_t *expected; };
    const Row rows[] = {
        // 2.1, Latin-1 and quoted-printable
        {"v21-latin.vcf", 0, PropId::LastName, u"Müller"},
        {"v21-latin.vcf", 0, PropId::FirstName, u"Jürgen"},
        {"v21-latin.vcf", 0, PropId::MiddleName, u"Karl"},
        {"v21-latin.vcf", 0, PropId::Title, u"Dr."},
        {"v21-latin.vcf", 0, PropId::Suffix, u"jr."},
        {"v21-latin.vcf", 0, PropId::FileAs, u"Müller, Jürgen Karl"},
        {"v21-latin.vcf", 0, PropId::Company, u"Bäckerei Müller"},
        {"v21-latin.vcf", 0, PropId::Department, u"Verkauf"},
        {"v21-latin.vcf", 0, PropId::JobTitle, u"Meister"},
        {"v21-latin.vcf", 0, PropId::HomeTel, u"+49 30 1234567"},
        {"v21-latin.vcf", 0, PropId::BusinessTel, u"+49 30 7654321"},
        {"v21-latin.vcf", 0, PropId::BusinessFax, u"+49 30 7654322"},
        {"v21-latin.vcf", 0, PropId::MobileTel, u"+49 170 1111111"},
        {"v21-latin.vcf", 0, PropId::Pager, u"+49 170 2222222"},
        {"v21-latin.vcf", 0, PropId::BusinessStreet, u"Hauptstraße 5"},
        {"v21-latin.vcf", 0, PropId::BusinessCity, u"Köln"},
        {"v21-latin.vcf", 0, PropId::BusinessState, u"NRW"},
        {"v21-latin.vcf", 0, PropId::BusinessPostalCode, u"50667"},
        {"v21-latin.vcf", 0, PropId::BusinessCountry, u"Deutschland"},
        {"v21-latin.vcf", 0, PropId::Email1, u"juergen@example.de"},
        {"v21-latin.vcf", 0, PropId::WebPage, u"http://www.example.de/"},
        {"v21-latin.vcf", 0, PropId::Birthday, u"1980-03-22"},
        {"v21-latin.vcf", 0, PropId::Note, u"Größe: 1,80 m\nLieblingsessen: Käsespätzle und noch eine recht lange Zeile dazu"},
        {"v21-latin.vcf", 0, 0, u"TEL;TYPE=VIDEO:+49 30 9999999"},
        {"v21-latin.vcf", 0, 0, u"ADR;TYPE=WORK:Postfach 12;Hinterhaus;Hauptstraße 5;Köln;NRW;50667;Deutschland"},
        {"v21-latin.vcf", 0, 0, u"ORG:Bäckerei Müller;Verkauf;Filiale Süd"},
        // 2.1, Windows-1252; a TEL with no type, the spouse and anniversary of another program
        {"v21-latin.vcf", 1, PropId::FileAs, u"Dupont, René"},
        {"v21-latin.vcf", 1, PropId::Company, u"Café €uro"},
        {"v21-latin.vcf", 1, PropId::HomeTel, u"01 23 45 67 89"},
        {"v21-latin.vcf", 1, PropId::Spouse, u"Amélie"},
        {"v21-latin.vcf", 1, PropId::Anniversary, u"2011-01-13"},
        // 2.1, Shift_JIS raw and inside quoted-printable
        {"v21-shiftjis.vcf", 0, PropId::FileAs, u"山田, 太郎"},
        {"v21-shiftjis.vcf", 0, PropId::Company, u"表計算株式会社"},
        {"v21-shiftjis.vcf", 0, PropId::MobileTel, u"090-1234-5678"},
        {"v21-shiftjis.vcf", 0, PropId::HomeStreet, u"千代田区1-1"},
        {"v21-shiftjis.vcf", 0, PropId::HomeCity, u"東京都"},
        {"v21-shiftjis.vcf", 0, PropId::HomePostalCode, u"100-0001"},
        {"v21-shiftjis.vcf", 0, PropId::HomeCountry, u"日本"},
        {"v21-shiftjis.vcf", 0, PropId::Note, u"予定表\n二行目"},
        // 3.0: escapes, every kind of number, other programs' names
        {"v30-card.vcf", 0, PropId::LastName, u"O'Brien"},
        {"v30-card.vcf", 0, PropId::FirstName, u"Mary, Ann"},
        {"v30-card.vcf", 0, PropId::Title, u"Ms."},
        {"v30-card.vcf", 0, PropId::FileAs, u"Mary O'Brien"},
        {"v30-card.vcf", 0, PropId::Company, u"Harbour Works; Ltd"},
        {"v30-card.vcf", 0, PropId::Department, u"Design"},
        {"v30-card.vcf", 0, PropId::AssistantTel, u"+1 555 0100"},
        {"v30-card.vcf", 0, PropId::HomeTel, u"+1 555 0101"},
        {"v30-card.vcf", 0, PropId::Home2Tel, u"+1 555 0102"},
        {"v30-card.vcf", 0, PropId::BusinessTel, u"+1 555 0104"},
        {"v30-card.vcf", 0, PropId::MobileTel, u"+1 555 0105"},
        {"v30-card.vcf", 0, PropId::HomeFax, u"+1 555 0106"},
        {"v30-card.vcf", 0, PropId::SatelliteTel, u"+881 555 0107"},
        {"v30-card.vcf", 0, PropId::HomeStreet, u"12 Quay Street\nFlat 3"},
        {"v30-card.vcf", 0, PropId::HomeCity, u"Cork"},
        {"v30-card.vcf", 0, PropId::OtherStreet, u"PO Box 9"},
        {"v30-card.vcf", 0, PropId::OtherState, u"Connacht"},
        {"v30-card.vcf", 0, PropId::Email1, u"mary@example.ie"},
        {"v30-card.vcf", 0, PropId::Email3, u"mob@example.org"},
        {"v30-card.vcf", 0, PropId::Birthday, u"1975-07-19"},
        {"v30-card.vcf", 0, PropId::Categories, u"Friends, Work, Sailing"},
        {"v30-card.vcf", 0, PropId::Note, u"First line\nSecond line, with comma"},
        {"v30-card.vcf", 0, PropId::Spouse, u"Sean"},
        {"v30-card.vcf", 0, PropId::Anniversary, u"2001-06-30"},
        {"v30-card.vcf", 0, PropId::OfficeLocation, u"Room 4"},
        {"v30-card.vcf", 0, PropId::AssistantName, u"Paddy"},
        {"v30-card.vcf", 0, PropId::Children, u"Aoife"},
        {"v30-card.vcf", 0, 0, u"TEL;TYPE=HOME:+1 555 0103"},
        {"v30-card.vcf", 0, 0, u"EMAIL:fourth@example.net"},
        {"v30-card.vcf", 0, 0, u"NICKNAME:Molly"},
        {"v30-card.vcf", 0, 0, u"GEO:51.8985;-8.4756"},
        {"v30-card.vcf", 0, 0, u"X-UNKNOWN-THING;X-PARAM=1:kept as it is"},
        {"v30-card.vcf", 0, 0, u"item1.X-ABLABEL:_$!<AssistantPhone>!$_"},
        {"v30-card.vcf", 0, 0, u"item1.TEL;TYPE=pref:+1 555 0100"},
        {"v30-card.vcf", 0, 0, u"FN:Mary Ann O'Brien"},
        {"v30-card.vcf", 0, PropId::Uid, u"mary-obrien-1"},
        {"v30-card.vcf", 0, 0, u"UID;X-ORIGIN=abook:mary-obrien-1"},
        // 4.0: URIs for numbers, date-times, RELATED
        {"v40-card.vcf", 0, PropId::FileAs, u"Bloggs, Jo"},
        {"v40-card.vcf", 0, PropId::BusinessTel, u"+44-20-7946-0000"},
        {"v40-card.vcf", 0, PropId::MobileTel, u"+44 7700 900000"},
        {"v40-card.vcf", 0, PropId::BusinessStreet, u"1 High Street"},
        {"v40-card.vcf", 0, PropId::BusinessPostalCode, u"EC1A 1AA"},
        {"v40-card.vcf", 0, PropId::Email1, u"jo@example.co.uk"},
        {"v40-card.vcf", 0, PropId::Birthday, u"1953-10-15"},
        {"v40-card.vcf", 0, PropId::Anniversary, u"2009-08-08"},
        {"v40-card.vcf", 0, PropId::Spouse, u"Sam Bloggs"},
        {"v40-card.vcf", 0, PropId::Children, u"Alex, Kim"},
        {"v40-card.vcf", 0, PropId::Categories, u"Family"},
        {"v40-card.vcf", 0, PropId::Note, u"Met at the conference."},
        {"v40-card.vcf", 0, 0, u"ADR;TYPE=work:;Suite 5;1 High Street;London;;EC1A 1AA;UK"},
        {"v40-card.vcf", 0, 0, u"RELATED;TYPE=friend:urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6"},
        {"v40-card.vcf", 0, 0, u"KIND:individual"},
        // a card with only the name as written; dates it cannot read are kept
        {"v40-card.vcf", 1, PropId::FileAs, u"Only The Name As Written"},
        {"v40-card.vcf", 1, PropId::Birthday, u""},
        {"v40-card.vcf", 1, PropId::Anniversary, u""},
        {"v40-card.vcf", 1, 0, u"BDAY:--0203"},
        {"v40-card.vcf", 1, 0, u"ANNIVERSARY;VALUE=text:some summer"},
    };
    for (const Row &row : rows) {
        const QString expected = QString::fromUtf16(row.expected);
        QTest::addRow("%s/%d/%04x %s", row.file, row.card, row.ident,
                      qPrintable(expected.left(24).replace(u'\n', u' ')))
            << QString::fromLatin1(row.file) << row.card << row.ident << expected;
    }
}

void TestVCardCodec::goldenCards()
{
    QFETCH(QString, file);
    QFETCH(int, card);
    QFETCH(int, ident);
    QFETCH(QString, expected);
    const QByteArray bytes = readFile(goldenPath(file));
    // A file that was not found or is empty fails here, not later as a missing contact.
    QVERIFY(!bytes.isEmpty());
    const ReadContacts read = readContacts(bytes);
    // The index counts contacts that were read, so a skipped card takes no number. QVERIFY leaves
    // the function when it fails, which keeps the index below in range.
    QVERIFY(card < int(read.contacts.size()));
    const ContactRecord &record = read.contacts[size_t(card)];
    // For ident 0 it is enough that the line is among the kept ones; the table need not list
    // everything a card keeps.
    if (ident == 0) {
        const QStringList kept = keptLines(record);
        // QVERIFY would report just the failed expression, so the kept lines are printed first to
        // show what was there instead.
        if (!kept.contains(expected))
            qWarning().noquote() << "kept:\n " << kept.join(QStringLiteral("\n  "));
        QVERIFY(kept.contains(expected));
    } else {
        QCOMPARE(fieldText(record, std::uint16_t(ident)), expected);
    }
}

// What cannot be read is told, and a card with nothing a contact keeps is
// counted as skipped, not lost silently.
void TestVCardCodec::goldenCardProblems()
{
    const ReadContacts read = readContacts(readFile(goldenPath(QStringLiteral("v40-card.vcf"))));
    // The file gives two contacts and one skipped card, which the counts below check separately.
    QCOMPARE(read.contacts.size(), size_t(2));
    QCOMPARE(read.skippedCards, 1);
    // Both problems are about dates that could not be read. The skipped card adds no message of
    // its own and shows up in the count alone.
    QCOMPARE(read.problems.size(), 2);
    // Messages number cards from 1, so "Card 2:" is the contact that the table of goldenCards()
    // calls card 1.
    QVERIFY(read.problems.at(0).startsWith(QLatin1String("Card 2:")));
    QVERIFY(read.problems.at(0).contains(QLatin1String("--0203")));
    QVERIFY(read.problems.at(1).contains(QLatin1String("some summer")));
    // These cards do have kept properties, such as the video TEL in the first file. Keeping
    // something that no field covers is therefore not a problem to tell; a problem is a value that
    // could not be read.
    for (const char *file : {"v21-latin.vcf", "v21-shiftjis.vcf", "v30-card.vcf"}) {
        const ReadContacts clean = readContacts(readFile(goldenPath(QLatin1String(file))));
        QVERIFY2(clean.problems.isEmpty(), qPrintable(clean.problems.join(u'\n')));
        QCOMPARE(clean.skippedCards, 0);
    }
}

// Our writer's output for a full contact, byte for byte. Run with
// TELVANE_UPDATE_GOLDEN=1 to write the files anew after a deliberate change.
void TestVCardCodec::writerGolden_data()
{
    // The version travels through the table as an int and is cast back in the test, so the enum
    // needs no registration as a meta type.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("file");
    QTest::newRow("3.0") << int(Version::V30) << QStringLiteral("full-3.0.vcf");
    QTest::newRow("4.0") << int(Version::V40) << QStringLiteral("full-4.0.vcf");
}

void TestVCardCodec::writerGolden()
{
    QFETCH(int, version);
    QFETCH(QString, file);
    const ContactRecord record = fullContact();
    // writeContacts() takes a run of records; the span presents the single local record as a run
    // of one without copying it.
    const QByteArray written = writeContacts(std::span(&record, 1), Version(version));
    // In this mode the file is written first and then compared like any other, so the run proves
    // little about the content. Look over the changed files before keeping them.
    if (qEnvironmentVariableIsSet("TELVANE_UPDATE_GOLDEN")) {
        // The path is built from this source file, so the new output lands in the source tree. The
        // QFile is local to this block and closes at its end, which flushes the data before the
        // golden file is read below.
        QFile out(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/vcard/") + file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(written);
    }
    const QByteArray golden = readFile(goldenPath(file));
    // Tells a missing golden file apart from a writer whose output has changed.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(written, golden);
}

// Every catalogue field, both dates, categories, the note with its drawing,
// a kept photo, the view preference and other programs' properties survive
// record -> card -> record.
void TestVCardCodec::fullContactRoundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("3.0") << int(Version::V30);
    QTest::newRow("4.0") << int(Version::V40);
}

void TestVCardCodec::fullContactRoundTrip()
{
    QFETCH(int, version);
    const ContactRecord record = fullContact();
    const ReadContacts read = readContacts(writeContacts(std::span(&record, 1), Version(version)));
    QCOMPARE(read.contacts.size(), size_t(1));
    // The writer's own output must read back without a single complaint, whatever the version.
    QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join(u'\n')));
    QCOMPARE(describe(read.contacts[0]), describe(record));
    // describe() has already compared the notes as bytes, and its success means that the blob
    // dereferenced here is present. This second check compares typed text and strokes as decoded.
    QCOMPARE(decodeNote(*read.contacts[0].blob(PropId::Note)), decodeNote(*record.blob(PropId::Note)));
}

// A contact read from another program's card is the same contact after it
// is written in 3.0 or 4.0 and read again: nothing added, nothing lost. The
// lines of these cards go out again as they came in, where `sameLines`.
void TestVCardCodec::cardContactRoundTrip_data()
{
    QTest::addColumn<QByteArray>("lines"); // between VERSION:3.0 and END
    QTest::addColumn<bool>("sameLines");
    // An ORG without content gives no company, yet the line must still go out again.
    QTest::newRow("an empty organisation") << QByteArray("N:Doe;Jo;;;\r\nORG:\r\n") << true;
    QTest::newRow("an empty organisation with parameters") << QByteArray("FN:Jo\r\nORG;X-KIND=x:;\r\n") << true;
    // The empty X-FILE-AS says that the contact is filed under nothing. If it were dropped, the
    // next reading would make up a file-as name from the parts of N.
    QTest::newRow("named by title, middle name and suffix")
        << QByteArray("N:;;Mid;Dr.;Jr.\r\nX-FILE-AS:\r\n") << true;
    QTest::newRow("an empty file-as with a group") << QByteArray("N:Doe;Jo;;;\r\nitem1.X-FILE-AS:\r\n") << true;
    // The empty TITLE comes first, so the pair also shows that the property holding "Boss" does
    // not push out the one without a value.
    QTest::newRow("an empty title before a title")
        << QByteArray("N:Doe;Jo;;;\r\nTITLE:\r\nTITLE:Boss\r\n") << true;
    // The X-A parameter ties each number to its own line. If the two values were swapped on
    // writing, X-A=1 would stand before 2 and neither line would match.
    QTest::newRow("two faxes that say neither home nor work")
        << QByteArray("N:Doe;Jo;;;\r\nTEL;TYPE=FAX;X-A=1:1\r\nTEL;TYPE=FAX;X-A=2:2\r\n") << true;
    // The value decodes to an a, a backslash, a line break and a b. The backslash belongs to the
    // text and must not join with the line break's own escape in the written card. The line leaves
    // in another form than it came in, so only the contacts are compared.
    QTest::newRow("a backslash before a line break")
        << QByteArray("N:Doe;Jo;;;\r\nNOTE;X-A=1;ENCODING=QUOTED-PRINTABLE:a\\=0D=0Ab\r\n") << false;
    // U+FEFF is a character of the text here, not a byte-order mark.
    QTest::newRow("a zero-width no-break space starting a name")
        << QByteArray("N:Lee;\xEF\xBB\xBF\xEF\xBB\xBFx\r\nFN:\xEF\xBB\xBFx Lee\r\n") << true;
    // Binary whichever version carries it: 3.0 writes it back as base64.
    QTest::newRow("a photo as a data URI") << QByteArray("N:Doe;Jo;;;\r\nPHOTO;VALUE=uri:data:image/png;base64,aGk=\r\n")
                                           << false;
}

void TestVCardCodec::cardContactRoundTrip()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, sameLines);
    // The rows bring their own line ends, so the lines fit between the version and END as they
    // are.
    const ReadContacts first = readContacts("BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n");
    QCOMPARE(first.contacts.size(), size_t(1));
    // Both versions are written from the first reading, not one from the other, so a loss in 3.0
    // cannot hide or cause one in 4.0.
    for (const Version version : {Version::V30, Version::V40}) {
        const QByteArray card = writeContacts(first.contacts, version);
        const ReadContacts again = readContacts(card);
        QCOMPARE(again.contacts.size(), size_t(1));
        // QVERIFY2 is used in place of QCOMPARE so that a failure prints the card that was
        // written.
        QVERIFY2(describe(again.contacts[0]) == describe(first.contacts[0]), card.constData());
        // Only 3.0 can repeat the input lines, as the input is a 3.0 card. Splitting at the line
        // feed leaves the carriage return on each piece, so adding the line feed again gives the
        // full line end. The last piece is empty and merely looks for a line feed, which the card
        // has anyway.
        if (version == Version::V30 && sameLines)
            for (const QByteArray &line : lines.split('\n'))
                QVERIFY2(card.contains(line + '\n'), card.constData());
    }
}

// A field edited after import is written with its new value, even where the
// card's own form of the property was kept; what the field does not cover
// (a group, a PO box, other components) stays.
void TestVCardCodec::editedFieldWritesNewValue_data()
{
    QTest::addColumn<int>("ident");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");    // a line the written 3.0 card holds
    QTest::addColumn<QString>("notLine"); // a line it no longer holds
    QTest::newRow("grouped TEL keeps its group")
        << int(PropId::AssistantTel) << QStringLiteral("+1 555 0199")
        << QStringLiteral("item1.TEL;TYPE=pref:+1 555 0199") << QStringLiteral("item1.TEL;TYPE=pref:+1 555 0100");
    QTest::newRow("plain TEL") << int(PropId::HomeTel) << QStringLiteral("+1 555 0111")
                               << QStringLiteral("TEL;TYPE=HOME:+1 555 0111") << QStringLiteral("TEL;TYPE=HOME:+1 555 0101");
    QTest::newRow("address keeps its type and other components")
        << int(PropId::OtherCity) << QStringLiteral("Sligo") << QStringLiteral("ADR;TYPE=POSTAL:;;PO Box 9;Sligo;Connacht;;Ireland")
        << QStringLiteral("ADR;TYPE=POSTAL:;;PO Box 9;Galway;Connacht;;Ireland");
    QTest::newRow("another program's spouse becomes ours")
        << int(PropId::Spouse) << QStringLiteral("Liam") << QStringLiteral("X-SPOUSE:Liam")
        << QStringLiteral("X-EVOLUTION-SPOUSE:Sean");
    QTest::newRow("date-time birthday becomes a date")
        << int(PropId::Birthday) << QStringLiteral("1976-08-20") << QStringLiteral("BDAY:1976-08-20")
        << QStringLiteral("BDAY:1975-07-19T00:00:00Z");
    QTest::newRow("name edited: N and the name as written follow")
        << int(PropId::LastName) << QStringLiteral("Byrne") << QStringLiteral("FN:Ms. Mary\\, Ann Louise Byrne")
        << QStringLiteral("FN:Mary Ann O'Brien");
    QTest::newRow("file-as edited") << int(PropId::FileAs) << QStringLiteral("Mary B")
                                    << QStringLiteral("X-FILE-AS:Mary B") << QStringLiteral("X-FILE-AS:Mary O'Brien");
    QTest::newRow("categories edited") << int(PropId::Categories) << QStringLiteral("Sailing")
                                       << QStringLiteral("CATEGORIES:Sailing")
                                       << QStringLiteral("CATEGORIES:Friends,Work , Sailing");
    QTest::newRow("department taken from the card's ORG")
        << int(PropId::Department) << QStringLiteral("Build") << QStringLiteral("ORG:Harbour Works\\; Ltd;Build")
        << QStringLiteral("ORG:Harbour Works\\; Ltd;Design");
    QTest::newRow("a UID given anew goes out plain, after PRODID")
        << int(PropId::Uid) << QStringLiteral("b1e2-77") << QStringLiteral("UID:b1e2-77")
        << QStringLiteral("UID;X-ORIGIN=abook:mary-obrien-1");
    QTest::newRow("cleared office drops another program's property")
        << int(PropId::OfficeLocation) << QString() << QStringLiteral("NICKNAME:Molly")
        << QStringLiteral("X-KADDRESSBOOK-X-OFFICE:Room 4");
}

void TestVCardCodec::editedFieldWritesNewValue()
{
    QFETCH(int, ident);
    QFETCH(QString, value);
    QFETCH(QString, line);
    QFETCH(QString, notLine);
    ReadContacts read = readContacts(readFile(goldenPath(QStringLiteral("v30-card.vcf"))));
    QCOMPARE(read.contacts.size(), size_t(1));
    // The edit is made on a copy; the record in read stays as imported and is the reference for
    // the comparisons at the end.
    ContactRecord record = read.contacts[0];
    // Birthday is the one ident in the table that is not set as text. A row for the anniversary or
    // the note would need a branch of its own here, as setText() does not build a date or a note
    // blob.
    if (ident == PropId::Birthday) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        record.setFileTime(PropId::Birthday, dateTicks(date.year(), date.month(), date.day()));
    } else
        record.setText(std::uint16_t(ident), value);
    const QByteArray written = writeContacts(std::span(&record, 1), Version::V30);
    // Folded lines are not joined here, so the lines given in the table must be short enough for
    // the writer to leave them whole. Matching whole list entries also keeps a line from being
    // found inside a longer one.
    const QStringList lines = QString::fromUtf8(written).split(QStringLiteral("\r\n"));
    QVERIFY2(lines.contains(line), written.constData());
    QVERIFY2(!lines.contains(notLine), written.constData());
    const ReadContacts again = readContacts(written);
    QCOMPARE(again.contacts.size(), size_t(1));
    // A cleared field reads back as an empty text, so the same comparison covers it.
    QCOMPARE(fieldText(again.contacts[0], std::uint16_t(ident)), value);
    // Every other field stays as it was read.
    for (const PropertyInfo &info : contactProperties()) {
        // Dates and blobs are stepped over because text() is what is compared here. The note gets
        // its own check after the loop.
        if (info.ident == ident || info.type != PropType::Text)
            continue;
        QCOMPARE(again.contacts[0].text(info.ident), read.contacts[0].text(info.ident));
    }
    QCOMPARE(fieldText(again.contacts[0], PropId::Note), fieldText(read.contacts[0], PropId::Note));
}

// X-FILE-AS goes out only when the reader would not arrive at the same
// file-as name by itself; either way the name comes back.
void TestVCardCodec::fileAsWrittenOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("fileAs");
    QTest::addColumn<bool>("written");
    // Plain string literals may be streamed into QString columns, as Qt Test turns them into
    // QString. The names alone lead to "Doe, Jane", so nothing extra is written, even though a
    // company is set.
    QTest::newRow("the names' fallback") << "Doe" << "Jane" << "Acme" << "Doe, Jane" << false;
    QTest::newRow("the company alone") << "" << "" << "Acme" << "Acme" << false;
    QTest::newRow("chosen another way") << "Doe" << "Jane" << "Acme" << "Acme (Jane Doe)" << true;
    // With neither names nor company the label has nothing to be derived from but the name as
    // written, which is enough for a reader, as the second card of v40-card.vcf also shows.
    QTest::newRow("no name at all") << "" << "" << "" << "Just a label" << false;
    QTest::newRow("last name only") << "Bogus" << "" << "" << "Bogus" << false;
    QTest::newRow("first name only") << "" << "Conference Call" << "" << "Conference Call" << false;
    // A reader given just the first name arrives at "John", as the row above shows for another
    // name. The leading comma would be lost, so this form must be written out.
    QTest::newRow("the editor's form of a first name") << "" << "John" << "" << ", John" << true;
    // The empty name has to be stated explicitly: left out, the reader would fill in "Doe, Jane".
    QTest::newRow("filed under nothing") << "Doe" << "Jane" << "" << "" << true;
}

void TestVCardCodec::fileAsWrittenOnlyWhenNeeded()
{
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, company);
    QFETCH(QString, fileAs);
    QFETCH(bool, written);
    ContactRecord record;
    record.setText(PropId::LastName, last);
    record.setText(PropId::FirstName, first);
    record.setText(PropId::Company, company);
    record.setText(PropId::FileAs, fileAs);
    for (const Version version : {Version::V30, Version::V40}) {
        const QByteArray card = writeContacts(std::span(&record, 1), version);
        // The line break in front makes this match the property at the start of a line only, not
        // the same letters inside a value.
        QCOMPARE(card.contains("\r\nX-FILE-AS:"), written);
        const ReadContacts read = readContacts(card);
        QCOMPARE(read.contacts.size(), size_t(1));
        // This holds for rows with and without X-FILE-AS, which is the point of the test: leaving
        // the property out must never change the name.
        QCOMPARE(read.contacts[0].text(PropId::FileAs), fileAs);
    }
}

// The first UID with a text fills the UID field. Its plain form goes out
// right after PRODID; any other form (a group, parameters, an escape the
// writer would not write) is kept and goes out as it came, and so does every
// further UID. Either way the card reads back the same in 3.0 and 4.0.
void TestVCardCodec::uidFillsTheField_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("plainWritten"); // the 3.0 card's line after PRODID is UID:<uid>
    const auto card = [](const char *version, const char *lines) {
        return QByteArray("BEGIN:VCARD\r\nVERSION:") + version + "\r\nN:Doe;Jo;;;\r\n" + lines + "END:VCARD\r\n";
    };
    QTest::newRow("plain") << card("3.0", "UID:urn:uuid:5c1f0d2a-1b2c-4d3e-8f90-a1b2c3d4e5f6\r\n")
                           << QStringLiteral("urn:uuid:5c1f0d2a-1b2c-4d3e-8f90-a1b2c3d4e5f6") << QStringList() << true;
    QTest::newRow("an escaped comma") << card("3.0", "UID:a\\,b\r\n") << QStringLiteral("a,b") << QStringList()
                                      << true;
    QTest::newRow("a backslash in 2.1") << card("2.1", "UID:a\\b\r\n") << QStringLiteral("a\\b") << QStringList()
                                        << true;
    QTest::newRow("VALUE=uri") << card("4.0", "UID;VALUE=uri:urn:uuid:0c9a7e64-55d1-4b8e-8a3f-9e8d7c6b5a40\r\n")
                               << QStringLiteral("urn:uuid:0c9a7e64-55d1-4b8e-8a3f-9e8d7c6b5a40")
                               << QStringList{QStringLiteral("UID;VALUE=uri:urn:uuid:0c9a7e64-55d1-4b8e-8a3f-9e8d7c6b5a40")}
                               << false;
    QTest::newRow("grouped") << card("3.0", "item1.UID:g-1\r\nitem1.X-ABLABEL:home\r\n") << QStringLiteral("g-1")
                             << QStringList{QStringLiteral("item1.UID:g-1"), QStringLiteral("item1.X-ABLABEL:home")}
                             << false;
    QTest::newRow("an escape the writer leaves out")
        << card("3.0", "UID:a\\:b\r\n") << QStringLiteral("a:b") << QStringList{QStringLiteral("UID:a\\:b")} << false;
    QTest::newRow("two") << card("3.0", "UID:one\r\nUID:two\r\n") << QStringLiteral("one")
                         << QStringList{QStringLiteral("UID:two")} << true;
    QTest::newRow("an empty one first") << card("3.0", "UID:\r\nUID:second\r\n") << QStringLiteral("second")
                                        << QStringList{QStringLiteral("UID:")} << true;
    QTest::newRow("binary") << card("3.0", "UID;ENCODING=b:AAEC\r\n") << QString()
                            << QStringList{QStringLiteral("UID:<b64>AAEC")} << false;
}

void TestVCardCodec::uidFillsTheField()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, uid);
    QFETCH(QStringList, kept);
    QFETCH(bool, plainWritten);
    const ReadContacts read = readContacts(card);
    QCOMPARE(read.contacts.size(), size_t(1));
    QCOMPARE(read.contacts[0].text(PropId::Uid), uid);
    QCOMPARE(keptLines(read.contacts[0]), kept);
    for (const Version version : {Version::V30, Version::V40}) {
        const QByteArray written = writeContacts(read.contacts, version);
        const QStringList lines = QString::fromUtf8(written).split(QStringLiteral("\r\n"));
        const qsizetype prodid = lines.indexOf(QStringLiteral("PRODID:-//Telvane//Telvane//EN"));
        QVERIFY(prodid > 0);
        QCOMPARE(lines.at(prodid + 1) == QStringLiteral("UID:") + escapeText(uid), plainWritten);
        QVERIFY2(!written.contains("X-TELVANE-RECORD"), written.constData());
        if (version == Version::V30)
            for (const QString &line : kept)
                QVERIFY2(line.contains(QLatin1String("<b64>")) || lines.count(line) == 1, written.constData());
        const ReadContacts again = readContacts(written);
        QCOMPARE(again.contacts.size(), size_t(1));
        QCOMPARE(describe(again.contacts[0]), describe(read.contacts[0]));
    }
}

// The UID alone is nothing a contact keeps: such a card gives no contact.
void TestVCardCodec::uidAloneIsNoContact()
{
    const ReadContacts read = readContacts("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:only-this\r\nEND:VCARD\r\n");
    QCOMPARE(read.contacts.size(), size_t(0));
    QCOMPARE(read.skippedCards, 1);
}

// A contact read before contacts had a UID field kept the card's UIDs as
// pure extras; adopting them makes the contact what reading the card gives
// now.
void TestVCardCodec::keptUidIsAdopted_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::newRow("plain") << QByteArray("UID:urn:uuid:5c1f0d2a-1b2c-4d3e-8f90-a1b2c3d4e5f6\r\n");
    QTest::newRow("with a parameter") << QByteArray("UID;X-ORIGIN=x:p-1\r\n");
    QTest::newRow("grouped, after another property") << QByteArray("NICKNAME:Jo\r\nitem1.UID:g\\,1\r\n");
    QTest::newRow("an empty one, then two") << QByteArray("UID:\r\nUID:one\r\nUID:two\r\n");
    QTest::newRow("a line break") << QByteArray("UID;ENCODING=QUOTED-PRINTABLE:a=0D=0Ab\r\n");
    QTest::newRow("none") << QByteArray("NICKNAME:Jo\r\n");
}

void TestVCardCodec::keptUidIsAdopted()
{
    QFETCH(QByteArray, lines);
    const ReadContacts now = readContacts("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jo;;;\r\n" + lines + "END:VCARD\r\n");
    QCOMPARE(now.contacts.size(), size_t(1));
    // What an earlier version kept: every UID among the pure extras, as any
    // property of no field (here one of another name, renamed back).
    const ReadContacts before = readContacts("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jo;;;\r\n"
                                             + QByteArray(lines).replace("UID", "OLDUID") + "END:VCARD\r\n");
    ContactRecord earlier = before.contacts[0];
    CardExtras extras = cardExtrasOf(earlier);
    for (KeptProperty &kept : extras.kept)
        if (kept.property.name == u"OLDUID")
            kept.property.name = QStringLiteral("UID");
    setCardExtras(earlier, extras);
    const bool hadUid = !now.contacts[0].text(PropId::Uid).isEmpty();
    QCOMPARE(adoptKeptUid(earlier), hadUid);
    QCOMPARE(describe(earlier), describe(now.contacts[0]));
    QVERIFY(!adoptKeptUid(earlier));
}

// A text far over the field's limit: the field holds its start, the whole
// text goes out again and reads back the same.
void TestVCardCodec::overlongFieldKeepsWholeText()
{
    // The text has 70003 characters and its ending differs from the rest, so it is easy to tell
    // whether the part beyond the field's limit has survived.
    const QString company = QString(70000, u'x') + QStringLiteral("end");
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Big\r\nORG:" + company.toUtf8() + "\r\nEND:VCARD\r\n";
    const ReadContacts read = readContacts(card);
    QCOMPARE(read.contacts.size(), size_t(1));
    // The field keeps the first 65536 characters, all of them x, so "end" can no longer come from
    // the field itself.
    QCOMPARE(read.contacts[0].text(PropId::Company).size(), 65536);
    QCOMPARE(read.problems.size(), 1);
    // The cut is told once, with the field's name in the message.
    QVERIFY(read.problems.at(0).contains(QLatin1String("company")));
    const QByteArray written = writeContacts(read.contacts, Version::V30);
    // Long lines are folded, that is, broken by a line end and a space. Removing those joins the
    // value again; without that a fold could fall inside "xxxend" and hide it. The line end after
    // it shows that nothing follows the full text.
    QVERIFY(QString::fromUtf8(written).remove(QStringLiteral("\r\n ")).contains(QStringLiteral("xxxend\r\n")));
    const ReadContacts again = readContacts(written);
    QCOMPARE(describe(again.contacts[0]), describe(read.contacts[0]));
}

// One broken card does not lose the good cards around it; a card cut off
// before its END gives no contact and is counted.
void TestVCardCodec::brokenCardKeepsGoodCards()
{
    // Four cards: a good one; one with a broken quoted-printable escape, a 30 February and
    // unreadable base64; one holding only a photo; and one that ends without END. The empty line
    // after the photo closes the base64 value of the 2.1 card.
    const QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:One;Ann;;;\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Tw=ZZo\r\n"
                            "BDAY:1980-02-30\r\nTEL;CELL:123\r\nPHOTO;ENCODING=BASE64:!!!not base64\r\n\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b:AAAA\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Three;Cy;;;\r\n";
    const ReadContacts read = readContacts(file);
    // The first two cards give contacts. The second does so although three of its properties are
    // damaged.
    QCOMPARE(read.contacts.size(), size_t(2));
    QCOMPARE(read.contacts[0].text(PropId::FileAs), QStringLiteral("One, Ann"));
    // The number stands after the damaged name and date, so reading went on past both.
    QCOMPARE(read.contacts[1].text(PropId::MobileTel), QStringLiteral("123"));
    QVERIFY(!read.contacts[1].has(PropId::Birthday));
    // The impossible date fills no field but is not thrown away: its line stays with the contact
    // and can be written again.
    QVERIFY2(keptLines(read.contacts[1]).contains(QStringLiteral("BDAY:1980-02-30")),
             qPrintable(keptLines(read.contacts[1]).join(u'\n')));
    QCOMPARE(read.skippedCards, 2); // the card holding only a photo, the card cut off
    // The problems are searched without regard to position, as the same card has other damage that
    // may be told before or after the date.
    bool told = false;
    for (const QString &problem : read.problems)
        told = told || problem.contains(QLatin1String("1980-02-30"));
    QVERIFY2(told, qPrintable(read.problems.join(u'\n')));
    // The cut-off card gets a message of its own, compared word for word, so changing the wording
    // means changing this line too.
    QVERIFY2(read.problems.contains(QStringLiteral("A card was cut off before its END line and was not read.")),
             qPrintable(read.problems.join(u'\n')));
}

// No U+0000 reaches a stored text (in the note it would end the typed
// text), and a property whose name no card may hold fills no field and is
// not kept: the anniversary below is not read as X-KADDRESSBOOK-X-ANNIVERSARY.
void TestVCardCodec::nulsAndInvalidNamesNeverReachFields()
{
    // The text goes through bytes() because it holds zero bytes, at which an ordinary C string
    // would end. When editing it, do not put a digit from 0 to 7 right after \0, since the
    // compiler would read it as part of the same octal escape.
    const QByteArray card = bytes("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Do\0e;Ja\0ne;;;\r\nADR;TYPE=HOME:;;1 Ma\0in St;Town;;;\r\n"
                                  "NOTE:first\0 and second\r\nX,KADDRESSBOOK-X-ANNIVERSARY:3940-01-01\r\nEND:VCARD\r\n");
    const ReadContacts read = readContacts(card);
    QCOMPARE(read.contacts.size(), size_t(1));
    const ContactRecord &record = read.contacts[0];
    // The zero character is taken out and the rest closes up: "Do", zero, "e" becomes "Doe". The
    // text is neither cut at that place nor given a space.
    QCOMPARE(record.text(PropId::LastName), QStringLiteral("Doe"));
    QCOMPARE(record.text(PropId::FirstName), QStringLiteral("Jane"));
    QCOMPARE(record.text(PropId::HomeStreet), QStringLiteral("1 Main St"));
    QCOMPARE(fieldText(record, PropId::Note), QStringLiteral("first and second"));
    // describe() prints idents as numbers, so the word can appear here only if the rejected
    // property was stored as a value or among the kept properties.
    for (const QString &line : describe(record))
        QVERIFY2(!line.contains(QChar(0)) && !line.contains(QLatin1String("ANNIVERSARY"), Qt::CaseInsensitive),
                 qPrintable(line));
    QVERIFY(!record.has(PropId::Anniversary));
    // The whole list is compared, so the message about the name is the only one; the removed zero
    // characters are not told.
    QCOMPARE(read.problems, QStringList{QStringLiteral("The property \"X,KADDRESSBOOK-X-ANNIVERSARY\" has a name no "
                                                       "card may hold and was left out.")});
    QVERIFY(!writeContacts(read.contacts, Version::V30).contains("ANNIVERSARY"));
}

// Another program's binary X- property, kept with the contact, goes out in
// 4.0 as a data: URI and comes back binary: 3.0 -> 4.0 -> 3.0 keeps its line.
void TestVCardCodec::binaryExtraKeepsAcrossVersions_data()
{
    QTest::addColumn<QByteArray>("line"); // as the 3.0 card holds it
    QTest::addColumn<QString>("kept");    // kept with the contact after the 4.0 card
    // AAEC/w== stands for the bytes 00 01 02 FF, so both a zero byte and one that is not valid
    // UTF-8 have to pass through unharmed. The expected text shows no ENCODING parameter, as the
    // binary form is a state of the property and not one of its kept parameters.
    QTest::newRow("without a type") << QByteArray("X-BLOB;ENCODING=b:AAEC/w==") << QStringLiteral("X-BLOB:<b64>AAEC/w==");
    // The type has to survive the change to a data: URI and back, and must come out spelled PNG as
    // before.
    QTest::newRow("with a media type") << QByteArray("X-PIC;TYPE=PNG;ENCODING=b:aGk=")
                                       << QStringLiteral("X-PIC;TYPE=PNG:<b64>aGk=");
    // The content is a single zero byte, the shortest value that would vanish if it were handled
    // as a C string. The group and the foreign parameter must stay as well.
    QTest::newRow("grouped, with parameters") << QByteArray("item1.X-DATA;X-KIND=raw;ENCODING=b:AA==")
                                              << QStringLiteral("item1.X-DATA;X-KIND=raw:<b64>AA==");
}

void TestVCardCodec::binaryExtraKeepsAcrossVersions()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, kept);
    const ReadContacts first =
        readContacts("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jo;;;\r\n" + line + "\r\nEND:VCARD\r\n");
    QCOMPARE(first.contacts.size(), size_t(1));
    // The second contact has seen nothing but the 4.0 card, so whatever it still knows of the 3.0
    // form came through that card.
    const ReadContacts second = readContacts(writeContacts(first.contacts, Version::V40));
    QCOMPARE(second.contacts.size(), size_t(1));
    // Comparing the full list also shows that the detour leaves no further kept property behind.
    QCOMPARE(keptLines(second.contacts[0]), QStringList{kept});
    // The line must match from its start to its end, including the order of its parameters.
    QVERIFY2(writeContacts(second.contacts, Version::V30).contains("\r\n" + line + "\r\n"),
             writeContacts(second.contacts, Version::V30).constData());
}

// Damaged extras read as none, never as part of a list and never a crash; a
// record carrying them still writes its fields.
void TestVCardCodec::damagedExtrasReadAsNone()
{
    const ReadContacts read = readContacts(readFile(goldenPath(QStringLiteral("v30-card.vcf"))));
    const CardExtras extras = cardExtrasOf(read.contacts[0]);
    // Makes sure that the damage below hits a list of some length; with few or no entries the
    // later checks would say little.
    QVERIFY(extras.kept.size() > 5);
    const QByteArray blob = encodeCardExtras(extras);
    // The undamaged blob must decode to the same extras first, or the checks for damage could pass
    // with a decoder that always returns none.
    QCOMPARE(decodeCardExtras(blob), extras);
    // Each shorter length is tried, from the empty blob to the one lacking just its last byte. A
    // cut that falls exactly between two entries must be noticed as well, and not give a shorter
    // list.
    for (qsizetype cut = 0; cut < blob.size(); ++cut)
        QVERIFY(decodeCardExtras(QByteArrayView(blob).first(cut)).isEmpty());
    // One byte too many is refused like one too few, so the blob has to end exactly where its list
    // does.
    QVERIFY(decodeCardExtras(blob + QByteArray("x")).isEmpty());
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    QRandomGenerator random(15);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = blob;
        // One to four bytes are overwritten, depending on the round. A new byte can happen to
        // equal the old one, so a round may leave the blob undamaged.
        for (int k = 0; k < 1 + round % 4; ++k)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        const CardExtras decoded = decodeCardExtras(damaged);
        // A changed letter inside a value may go unnoticed and the entry still decode, so the
        // content is not compared. What must not happen is a list with a different number of
        // entries.
        QVERIFY(decoded.isEmpty() || decoded.kept.size() == extras.kept.size());
    }
    ContactRecord record = read.contacts[0];
    // This replaces the extras that came with the card by bytes that do not decode, while the
    // fields of the record stay as read.
    record.setBlob(PropId::CardExtras, QByteArray("TVCX\x01\xff\xff\xff\xff", 9));
    const ReadContacts again = readContacts(writeContacts(std::span(&record, 1)));
    QCOMPARE(again.contacts.size(), size_t(1));
    // Both fields came from properties with a kept form, a grouped TEL and another program's
    // spouse. With the extras unreadable they have to be written from the fields alone.
    QCOMPARE(again.contacts[0].text(PropId::AssistantTel), QStringLiteral("+1 555 0100"));
    QCOMPARE(again.contacts[0].text(PropId::Spouse), QStringLiteral("Sean"));
}

// Well-formed corpus files show the name as written.
void TestVCardCodec::corpusFileAs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("ident");
    QTest::addColumn<QString>("expected");
    struct Row { const char *file; int card; int ident; const char16_t *expected; };
    // As in goldenCards(), the index counts from 0 and an empty text means that the field must be
    // missing: the last row has a birthday given in words, which fills no date.
    const Row rows[] = {
        {"aosp-vcard/v21_simple_1.vcf", 0, PropId::FileAs, u"Ando, Roid"},
        {"aosp-vcard/v21_complicated.vcf", 0, PropId::FileAs, u"Gump, Forrest Hoge"},
        {"aosp-vcard/v21_japanese_2.vcf", 0, PropId::FileAs, u"安藤, ロイド1"},
        {"aosp-vcard/v30_ios_613_multiline.vcf", 0, PropId::FileAs, u"Smith, Bob"},
        {"aosp-vcard/v40_sort_as.vcf", 0, PropId::FileAs, u"安藤, ロイド"},
        {"ez-vcard/John_Doe_EVOLUTION.vcf", 0, PropId::FileAs, u"Doe, John"},
        {"ez-vcard/John_Doe_EVOLUTION.vcf", 0, PropId::Birthday, u"1980-03-22"},
        {"ez-vcard/outlook-2003.vcf", 0, PropId::FileAs, u"Doe, John"},
        {"ez-vcard/gmail-list.vcf", 2, PropId::FileAs, u"White, Doug"},
        {"ez-vcard/rfc2426-example.vcf", 1, PropId::FileAs, u"Netscape Communications Corp."},
        {"kcontacts/vcard5.vcf", 0, PropId::FileAs, u"Mustermann, Heiko"},
        {"kcontacts/vcard5.vcf", 0, PropId::Birthday, u"1955-07-19"},
        {"kcontacts/testfullvcard.vcf", 0, PropId::Birthday, u"1953-10-15"},
        {"khard/korean-c.vcf", 0, PropId::FileAs, u"최유림"},
        {"khard/minimal.vcf", 0, PropId::FileAs, u"minimal contact"},
        {"khard/org.vcf", 0, PropId::FileAs, u"ACME Inc."},
        {"khard/text-bday.vcf", 0, PropId::FileAs, u"text birthday"},
        {"khard/text-bday.vcf", 0, PropId::Birthday, u""},
    };
    // File, card and ident already make each name unique here, so the expected text is not added.
    for (const Row &row : rows)
        QTest::addRow("%s/%d/%04x", row.file, row.card, row.ident)
            << QString::fromLatin1(row.file) << row.card << row.ident << QString::fromUtf16(row.expected);
}

void TestVCardCodec::corpusFileAs()
{
    // The check stands in the test and not in the table, so without the corpus each row is
    // reported as skipped and none as failed.
    if (corpusDir().isEmpty())
        QSKIP("The shared vCard corpus is not here (TELVANE_SHARED/corpus/vcard).");
    QFETCH(QString, file);
    QFETCH(int, card);
    QFETCH(int, ident);
    QFETCH(QString, expected);
    const ReadContacts read = readContacts(readFile(corpusDir() + u'/' + file));
    QVERIFY(card < int(read.contacts.size()));
    QCOMPARE(fieldText(read.contacts[size_t(card)], std::uint16_t(ident)), expected);
}

// Every corpus card read, written (3.0 and 4.0) and read again gives the same
// fields and the same kept properties.
void TestVCardCodec::corpusRoundTrip()
{
    const QStringList files = corpusFiles();
    if (files.isEmpty())
        QSKIP("The shared vCard corpus is not here (TELVANE_SHARED/corpus/vcard).");
    // Files the corpus marks malformed may give nothing; so may a file whose
    // only card holds nothing a contact keeps (custom data rows, no name).
    const QStringList notANameCard{
        QStringLiteral("aosp-vcard/v21_android_custom_prop.vcf"), // X-ANDROID-CUSTOM rows only
        QStringLiteral("kcontacts/vcard7.vcf"),                   // malformed: an empty N and a label
        QStringLiteral("khard/unparsable.vcf"),                   // cut off before its END
    };
    int cards = 0, skipped = 0, empty = 0;
    QStringList mismatches, noContact;
    for (const QString &path : files) {
        const QString name = QDir(corpusDir()).relativeFilePath(path);
        const ReadContacts first = readContacts(readFile(path));
        cards += int(first.contacts.size());
        skipped += first.skippedCards;
        if (first.contacts.empty()) {
            ++empty;
            if (!notANameCard.contains(name))
                noContact.append(name);
        }
        // The cards of a corpus file are all of one version.
        const ParsedCards parsed = parseCards(readFile(path));
        const Version own = !parsed.cards.isEmpty() && parsed.cards.first().version == Version::V40 ? Version::V40
                                                                                                     : Version::V30;
        for (const Version version : {Version::V30, Version::V40}) {
            const QByteArray written = writeContacts(first.contacts, version);
            const ReadContacts second = readContacts(written);
            QCOMPARE(second.contacts.size(), first.contacts.size());
            const ReadContacts third = readContacts(writeContacts(second.contacts, version));
            QCOMPARE(third.contacts.size(), first.contacts.size());
            for (size_t i = 0; i < first.contacts.size(); ++i) {
                // In the card's own version every property comes back as it
                // was, so the contact reads back exactly; in the other one a
                // field's own form may now be the plain form and is no longer
                // kept, and what is read back then reads back exactly.
                const bool exact = version == own;
                const QStringList a = describe(exact ? first.contacts[i] : second.contacts[i]);
                const QStringList b = describe(exact ? second.contacts[i] : third.contacts[i]);
                if (!exact && describe(first.contacts[i], false) != describe(second.contacts[i], false))
                    mismatches.append(QStringLiteral("%1 card %2 fields in %3").arg(name).arg(i + 1).arg(int(version)));
                if (a != b) {
                    QStringList onlyA, onlyB;
                    for (const QString &line : a)
                        if (!b.contains(line))
                            onlyA.append(line.left(200));
                    for (const QString &line : b)
                        if (!a.contains(line))
                            onlyB.append(line.left(200));
                    qWarning().noquote() << name << "card" << i << "version" << int(version) << "\nfirst read:\n  "
                                         << onlyA.join(QStringLiteral("\n  ")) << "\nsecond read:\n  "
                                         << onlyB.join(QStringLiteral("\n  "));
                    mismatches.append(QStringLiteral("%1 card %2 in %3").arg(name).arg(i + 1).arg(
                        version == Version::V40 ? QStringLiteral("4.0") : QStringLiteral("3.0")));
                }
            }
        }
    }
    qInfo("vCard corpus: %d files, %d contacts read, %d cards skipped, %d files giving no contact",
          int(files.size()), cards, skipped, empty);
    QCOMPARE(noContact, QStringList());
    QCOMPARE(mismatches, QStringList());
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestVCardCodec)
#include "tst_vcardcodec.moc"
