// The three-way merge of a contact changed on both sides: cards as a server
// and a device hold them, merged property by property; the card a merged
// contact goes out as; the copy kept beside a conflict; and when two
// versions are the same contact.

#include "data/ContactRecord.h"
#include "data/OleDate.h"
#include "data/vcard/CardExtras.h"
#include "data/vcard/VCardCodec.h"
#include "editor/ContactEdit.h"
#include "sync/CardMerge.h"

#include <QtTest>

using namespace carddav;

// Runs vCard text through the codec and the contact merge, then checks the outcome as a contact,
// as written card text, or both. Most rows are built from one agreed card by swapping, dropping or
// appending lines, so a row differs from its base only in the lines it names. readCard turns such
// lines into contacts, mergeContacts combines them, and compareContacts judges the result with the
// same sameContact that is itself under test further down. Local versions come either from a card
// or from editedInEditor, which also brings in the empty fields an editor leaves. The metatype
// declaration lets whole contacts be columns of a test table.
Q_DECLARE_METATYPE(ContactRecord)

namespace {

// The contact of one card whose lines (without BEGIN, VERSION and END) are
// `lines`; an empty record when the card gives none.
ContactRecord readCard(const QByteArray &lines, vcard::Version version = vcard::Version::V30)
{
    // `lines` must end in a newline of its own when it is not empty, because END:VCARD is appended
    // directly behind it.
    const QByteArray text = QByteArray("BEGIN:VCARD\nVERSION:") + (version == vcard::Version::V40 ? "4.0" : "3.0")
                            + '\n' + lines + "END:VCARD\n";
    vcard::ReadContacts read = vcard::readContacts(text);
    // Zero or several contacts both give the empty record instead of a failure, so a caller that
    // needs a real contact has to check for one, as merge() does with propertyCount().
    return read.contacts.size() == 1 ? std::move(read.contacts.front()) : ContactRecord();
}

// The span views the one record in place, so no list has to be built for a writer that takes many.
// The text keeps the writer's CRLF line ends.
QString cardText(const ContactRecord &record)
{
    return QString::fromUtf8(vcard::writeContacts(std::span(&record, 1)));
}

// Fails with both contacts' cards when `actual` is not the contact `expected`.
void compareContacts(const ContactRecord &actual, const ContactRecord &expected)
{
    if (sameContact(actual, expected))
        return;
    // QCOMPARE and QFAIL return from this helper only, not from the test that called it. A caller
    // with further checks must look at QTest::currentTestFailed() and return itself.
    QCOMPARE(cardText(actual), cardText(expected));
    QFAIL("The contacts differ in what their cards do not show.");
}

// `record` after the editor's Edit changed the text `ident` to `value`: the
// change an accepted editor makes, applied as the store applies it (it gives
// the contact every field the editor shows, empty ones too).
ContactRecord editedInEditor(const ContactRecord &record, std::uint16_t ident, const QString &value)
{
    // Two sets of editor values are needed: what the editor showed on opening and what it held on
    // accepting. editorChange is given both, and they differ in `ident` alone.
    EditorValues loaded;
    for (const std::uint16_t property : editorTextProperties())
        loaded.texts.insert(property, record.text(property));
    // A contact without the date gives NoDateCalendar, the editor's value for "no date", so the
    // field is filled in even when the contact lacks the property.
    const auto date = [&record](std::uint16_t property) {
        const auto ticks = record.fileTime(property);
        return ticks ? fileTimeToCalendar(*ticks) : NoDateCalendar;
    };
    loaded.birthday = date(PropId::Birthday);
    loaded.anniversary = date(PropId::Anniversary);
    loaded.categories = record.text(PropId::Categories);
    loaded.noteBlob = record.blob(PropId::Note).value_or(QByteArray());
    // The copy is taken only after `loaded` is complete; a field filled in later would look like a
    // second change.
    EditorValues accepted = loaded;
    accepted.texts.insert(ident, value);
    // The change goes onto a copy of the contact, so what the editor does not handle, such as the
    // kept card properties, comes along from `record`.
    ContactRecord edited = record;
    editorChange(accepted, &loaded).applyTo(edited);
    return edited;
}

// The card the merge rows start from.
const QByteArray Agreed = "UID:4f1c2a9e-merge\n"
                          "N:Smith;John;;;\n"
                          "TEL;TYPE=HOME:111\n"
                          "EMAIL:john@example.com\n"
                          "BDAY:1980-03-22\n"
                          "CATEGORIES:Golf\n"
                          "NOTE:Call after six\n"
                          "PHOTO;ENCODING=b;TYPE=PNG:aGk=\n"
                          "X-FOO:bar\n";

// `card` with the line `from` replaced by `to` (removed when `to` is empty).
QByteArray edited(QByteArray card, const char *from, const char *to)
{
    // The newline ties the match to the end of a line, but nothing ties it to the start, so pass
    // whole lines. `from` may span several lines joined by a newline, as the row on the order of
    // kept properties does.
    const QByteArray line = QByteArray(from) + '\n';
    // Stops the whole run, because a mistyped line would otherwise leave the card unchanged and
    // the row would test something other than its name says.
    if (!card.contains(line))
        qFatal("The card has no line %s", from);
    // The newline goes together with a removed line, so no blank line is left inside the card.
    return card.replace(line, *to ? QByteArray(to) + '\n' : QByteArray());
}

// Appends the line's newline too, which keeps the result fit for readCard and for further calls of
// added() and edited().
QByteArray added(const QByteArray &card, const char *line) { return card + line + '\n'; }

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. The slots
// conflictCopy and sameContact hide the functions of the same name inside the class, so calls to
// those need the carddav:: prefix.
class TestCardMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void editedHere_data();
    void editedHere();
    void mergedCardReadsBack_data();
    void mergedCardReadsBack();
    void extrasThatDoNotReadTravelWhole();
    void conflictCopy_data();
    void conflictCopy();
    void sameContact_data();
    void sameContact();
};

// Base, local and server cards (no base: a contact here and a card there met
// for the first time) and the contact the merge gives, as a card.
void TestCardMerge::merge_data()
{
    // Rows stream their values in the order of these columns, and merge() fetches them by the same
    // names and types.
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<bool>("sendBack");
    QTest::addColumn<int>("version");
    // The version travels as an int and is cast back in merge(), so vcard::Version needs no
    // metatype of its own.
    const int v3 = int(vcard::Version::V30);
    const int v4 = int(vcard::Version::V40);
    const QByteArray &a = Agreed;

    // One side changed.
    const QByteArray jon = edited(a, "N:Smith;John;;;", "N:Smith;Jon;;;");
    // Only the server moved from John to Jon, so the merge equals the server's card and there is
    // nothing to send back.
    QTest::newRow("a name changed there") << a << a << jon << jon << false << false << v3;
    const QByteArray phone = edited(a, "TEL;TYPE=HOME:111", "TEL;TYPE=HOME:222");
    // The mirror case: 222 exists only here, so the merge differs from the server's card and has
    // to be sent.
    QTest::newRow("a phone changed here") << a << phone << a << phone << false << true << v3;
    const QByteArray note = edited(a, "NOTE:Call after six", "NOTE:Call before nine");
    QTest::newRow("the note changed there") << a << a << note << note << false << false << v3;
    const QByteArray categories = edited(a, "CATEGORIES:Golf", "CATEGORIES:Golf,Work");
    QTest::newRow("the categories changed here") << a << categories << a << categories << false << true << v3;
    const QByteArray birthday = edited(a, "BDAY:1980-03-22", "BDAY:1981-04-01");
    QTest::newRow("a date changed there") << a << a << birthday << birthday << false << false << v3;
    const QByteArray photo = edited(a, "PHOTO;ENCODING=b;TYPE=PNG:aGk=", "PHOTO;ENCODING=b;TYPE=PNG:aG8=");
    QTest::newRow("the photo changed there") << a << a << photo << photo << false << false << v3;
    const QByteArray foo = edited(a, "X-FOO:bar", "X-FOO:baz");
    QTest::newRow("an unknown property changed here") << a << foo << a << foo << false << true << v3;

    // Both sides changed.
    const QByteArray both = edited(phone, "N:Smith;John;;;", "N:Smith;Jon;;;");
    // The phone 222 comes from here and the name Jon from there. The result is neither side's
    // card, so it is sent back, yet no property was changed twice and there is no conflict.
    QTest::newRow("different properties") << a << phone << jon << both << false << true << v3;
    const QByteArray smyth = edited(a, "N:Smith;John;;;", "N:Smyth;John;;;");
    // The parts of a name merge separately: Smyth from here, Jon from there. The expected contact
    // is read from a card with both parts, so its file-as name must fit Smyth and Jon together,
    // not either side's version.
    QTest::newRow("one name each: the file-as name follows both")
        << a << smyth << jon << edited(a, "N:Smith;John;;;", "N:Smyth;Jon;;;") << false << true << v3;
    // An explicit X-FILE-AS is a choice, not a derived value, so it survives the first name
    // arriving from the server.
    QTest::newRow("a file-as name chosen here stays")
        << a << added(smyth, "X-FILE-AS:Johnny") << jon
        << added(edited(a, "N:Smith;John;;;", "N:Smyth;Jon;;;"), "X-FILE-AS:Johnny") << false << true << v3;
    // Both sides went from 111 to 222, which is agreement: no conflict, and the server already
    // holds the result.
    QTest::newRow("the same change") << a << phone << phone << phone << false << false << v3;
    const QByteArray otherPhone = edited(a, "TEL;TYPE=HOME:111", "TEL;TYPE=HOME:333");
    // 111 became 222 here and 333 there. The server's value wins, the conflict is reported, and
    // nothing is sent because the merge equals the server's card.
    QTest::newRow("one property differently") << a << phone << otherPhone << otherPhone << true << false << v3;
    // Properties the contact has no field for follow the same rule: qux from the server beats baz,
    // with a conflict.
    QTest::newRow("an unknown property differently")
        << a << foo << edited(a, "X-FOO:bar", "X-FOO:qux") << edited(a, "X-FOO:bar", "X-FOO:qux") << true << false
        << v3;

    // Added and removed.
    const QByteArray title = added(a, "TITLE:Boss");
    QTest::newRow("added here") << a << title << a << title << false << true << v3;
    const QByteArray org = added(a, "ORG:Acme");
    QTest::newRow("added there") << a << a << org << org << false << false << v3;
    const QByteArray noNote = edited(a, "NOTE:Call after six", "");
    // The base is what tells a removal from an addition: the note is in the base and missing here,
    // so it goes from the merge, and the server has to be told.
    QTest::newRow("removed here") << a << noNote << a << noNote << false << true << v3;
    const QByteArray noFoo = edited(a, "X-FOO:bar", "");
    QTest::newRow("an unknown property removed there") << a << a << noFoo << noFoo << false << false << v3;
    const QByteArray noPhone = edited(a, "TEL;TYPE=HOME:111", "");
    // A change outweighs a removal whichever side made it, and this counts as no conflict. Here
    // the server's 333 stays, so nothing is sent; in the next row the local 222 stays and must go
    // back to a server that dropped the number.
    QTest::newRow("removed here, changed there") << a << noPhone << otherPhone << otherPhone << false << false << v3;
    QTest::newRow("changed here, removed there") << a << phone << noPhone << phone << false << true << v3;
    const QByteArray noPhoto = edited(a, "PHOTO;ENCODING=b;TYPE=PNG:aGk=", "");
    QTest::newRow("the photo removed there, changed here") << a << photo << noPhoto << photo << false << true << v3;

    // The order of kept properties: the server's, and what only this side
    // added after the server's properties of its name.
    QTest::newRow("kept properties in the server's order")
        << a << added(edited(a, "X-FOO:bar", "X-FOO:bar\nX-FOO:second"), "X-BAR:here")
        << edited(a, "PHOTO;ENCODING=b;TYPE=PNG:aGk=", "X-NEW:there\nPHOTO;ENCODING=b;TYPE=PNG:aGk=")
        << added(edited(a, "PHOTO;ENCODING=b;TYPE=PNG:aGk=\nX-FOO:bar",
                        "X-NEW:there\nPHOTO;ENCODING=b;TYPE=PNG:aGk=\nX-FOO:bar\nX-FOO:second"),
                 "X-BAR:here")
        << false << true << v3;

    // A 4.0 card.
    const QByteArray a4 = "UID:urn:uuid:4f1c2a9e-merge\nFN:Ann Lee\nN:Lee;Ann;;;\nANNIVERSARY:20050612\n"
                          "PHOTO:data:image/png;base64,aGk=\nTEL;TYPE=cell:+44 1\n";
    const char *photo4 = "PHOTO:data:image/png;base64,aGk=";
    const char *otherPhoto4 = "PHOTO:data:image/png;base64,aG8=";
    const QByteArray a4Date = edited(a4, "ANNIVERSARY:20050612", "ANNIVERSARY:20060612");
    // The expected card takes the date from the local card and the photo from the server's, so a
    // merge that took either card whole would fail.
    QTest::newRow("4.0: photo there, date here") << a4 << a4Date << edited(a4, photo4, otherPhoto4)
                                                 << edited(a4Date, photo4, otherPhoto4) << false << true << v4;

    // No base.
    QTest::newRow("first meeting, the same card") << QByteArray() << a << a << a << false << false << v3;
    // Without a base, a property held by one side counts as added there, not as removed on the
    // other, so the title is kept and sent.
    QTest::newRow("first meeting, a property only here") << QByteArray() << title << a << title << false << true << v3;
    QTest::newRow("first meeting, a property only there") << QByteArray() << a << org << org << false << false << v3;
    // With no base there is no telling which of 222 and 333 is the newer, so the server's number
    // stays and the conflict is reported.
    QTest::newRow("first meeting, a property held differently")
        << QByteArray() << phone << otherPhone << otherPhone << true << false << v3;
    QTest::newRow("first meeting, other names: filed under the server's")
        << QByteArray() << smyth << jon << jon << true << false << v3;
}

void TestCardMerge::merge()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, expected);
    QFETCH(bool, conflict);
    QFETCH(bool, sendBack);
    QFETCH(int, version);
    const auto v = vcard::Version(version);
    const ContactRecord baseRecord = readCard(base, v);
    ContactRecord localRecord = readCard(local, v);
    // Only the local contact gets an object id, so the later check for 42 shows that the merge
    // keeps the identity of the stored contact.
    localRecord.setOid(42);
    const ContactRecord serverRecord = readCard(server, v);
    const ContactRecord expectedRecord = readCard(expected, v);
    // A card that fails to read gives an empty record, and empty records could match each other
    // and let a broken row pass. The base is left out because it may rightly be absent.
    QVERIFY(localRecord.propertyCount() > 0 && serverRecord.propertyCount() > 0 && expectedRecord.propertyCount() > 0);

    // A null base, not merely an empty one, stands for a first meeting; baseRecord is then an
    // empty record that is not passed on.
    const MergeOutcome outcome = mergeContacts(base.isNull() ? nullptr : &baseRecord, localRecord, serverRecord);
    compareContacts(outcome.merged, expectedRecord);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outcome.merged.oid(), ObjectId(42));
    QCOMPARE(outcome.conflict, conflict);
    QCOMPARE(outcome.sendBack, sendBack);
    // Ties the flag to its meaning: send back exactly when the merge is not the contact the server
    // holds. The object id 42 does not disturb this, since sameContact leaves ids out.
    QCOMPARE(outcome.sendBack, !carddav::sameContact(outcome.merged, serverRecord));
}

// The version here edited in the editor, which gives the contact every field
// it shows: an empty field and "no date" are no property a card carries, so
// they neither clash with a field the server added nor hide a removal.
void TestCardMerge::editedHere_data()
{
    QTest::addColumn<int>("ident");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<bool>("sendBack");
    const QByteArray &a = Agreed;
    const int home = PropId::HomeTel;
    const QByteArray phone = edited(a, "TEL;TYPE=HOME:111", "TEL;TYPE=HOME:222");
    const QByteArray otherPhone = edited(a, "TEL;TYPE=HOME:111", "TEL;TYPE=HOME:333");
    // The editor leaves an empty company in the local version. It must not count as a local change
    // that clashes with the server's Acme.
    QTest::newRow("a phone here, a company added there")
        << home << QStringLiteral("222") << added(a, "ORG:Acme") << added(phone, "ORG:Acme") << false << true;
    // The same for dates: the editor's "no date" must give way to the anniversary the server
    // added.
    QTest::newRow("a phone here, an anniversary added there")
        << home << QStringLiteral("222") << added(a, "X-ANNIVERSARY:2005-06-12")
        << added(phone, "X-ANNIVERSARY:2005-06-12") << false << true;
    // Clearing a field counts as removing it, so the server's change to 333 outweighs it without a
    // conflict.
    QTest::newRow("a phone cleared here, changed there")
        << home << QString() << otherPhone << otherPhone << false << false;
    // Here the server still has 111 as in the base, so the clearing stands and the number's line
    // must vanish from the card.
    QTest::newRow("a phone cleared here, unchanged there")
        << home << QString() << a << edited(a, "TEL;TYPE=HOME:111", "") << false << true;
    QTest::newRow("a phone here, another there") << home << QStringLiteral("222") << otherPhone << otherPhone << true
                                                << false;
}

void TestCardMerge::editedHere()
{
    QFETCH(int, ident);
    QFETCH(QString, value);
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, expected);
    QFETCH(bool, conflict);
    QFETCH(bool, sendBack);
    const ContactRecord base = readCard(Agreed);
    const ContactRecord serverRecord = readCard(server);
    // Base and local come from the same contact, so they differ only by the editor's change.
    const MergeOutcome outcome = mergeContacts(&base, editedInEditor(base, std::uint16_t(ident), value), serverRecord);
    // sameContact tells an empty text from a missing one, so an empty editor field left in the
    // merge would fail here.
    compareContacts(outcome.merged, readCard(expected));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outcome.conflict, conflict);
    QCOMPARE(outcome.sendBack, sendBack);
}

// A merged contact written as a card and read again is the merged contact
// in every field: a kept property's old form never speaks for a field the
// merge took from the other side. The local versions are the agreed contact
// with a field edited in the editor (its kept form left as it was).
void TestCardMerge::mergedCardReadsBack_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<int>("ident");  // the field edited here (0: none, `local` is a card)
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QString>("line");    // a line of the written card
    QTest::addColumn<QString>("notLine"); // a line it must not hold

    const QByteArray pref = "N:Smith;John;;;\nTEL;TYPE=HOME,PREF:111\n";
    // The number changed here and only its type there, so the written line must join the server's
    // HOME,VOICE with the local 222. Neither side's line would do alone.
    QTest::newRow("a number here, its form there")
        << pref << int(PropId::HomeTel) << QStringLiteral("222") << QByteArray()
        << QByteArray("N:Smith;John;;;\nTEL;TYPE=HOME,VOICE:111\n") << QStringLiteral("TEL;TYPE=HOME,VOICE:222")
        << QStringLiteral(":111");
    // Only the email was edited, so the local contact still keeps the old line with 111. The merge
    // takes 333, and that old line must not bring 111 back on writing.
    QTest::newRow("a number there, its old form here")
        << pref << int(PropId::Email1) << QStringLiteral("j@example.com") << QByteArray()
        << QByteArray("N:Smith;John;;;\nTEL;TYPE=HOME,PREF:333\n") << QStringLiteral("TEL;TYPE=HOME,PREF:333")
        << QStringLiteral(":111");
    const QByteArray grouped = "item1.N:Smith;John;;;\nitem1.X-ABLABEL:name\n";
    // Smyth from there and Jon from here share one line that keeps its item1 group. John must be
    // gone from the whole card, not just from the name line.
    QTest::newRow("a grouped name, one part each")
        << grouped << int(PropId::FirstName) << QStringLiteral("Jon") << QByteArray()
        << QByteArray("item1.N:Smyth;John;;;\nitem1.X-ABLABEL:name\n") << QStringLiteral("item1.N:Smyth;Jon;;;")
        << QStringLiteral("John");
    const QByteArray spouse = "N:Smith;John;;;\nX-EVOLUTION-SPOUSE:Ann\n";
    // The edited value goes out as X-SPOUSE, and the X-EVOLUTION-SPOUSE line has to go, or the
    // card would name both Ann and Bea.
    QTest::newRow("another program's spouse, edited here")
        << spouse << int(PropId::Spouse) << QStringLiteral("Bea") << QByteArray() << spouse
        << QStringLiteral("X-SPOUSE:Bea") << QStringLiteral("Ann");
    // The number is the same on both sides and only its form differs; the server's grouped form is
    // written and the local PREF is dropped.
    QTest::newRow("first meeting, two forms of one number")
        << QByteArray() << 0 << QString() << QByteArray("N:Smith;John;;;\nTEL;TYPE=HOME,PREF:111\n")
        << QByteArray("N:Smith;John;;;\nitem1.TEL;TYPE=HOME:111\n") << QStringLiteral("item1.TEL;TYPE=HOME:111")
        << QStringLiteral("PREF");
}

void TestCardMerge::mergedCardReadsBack()
{
    QFETCH(QByteArray, base);
    QFETCH(int, ident);
    QFETCH(QString, value);
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, server);
    QFETCH(QString, line);
    QFETCH(QString, notLine);
    const ContactRecord baseRecord = readCard(base);
    // With an ident the local version is the base after an edit and the `local` column stays
    // empty; with 0 it is read from that column.
    const ContactRecord localRecord = ident ? editedInEditor(baseRecord, std::uint16_t(ident), value) : readCard(local);
    const MergeOutcome outcome =
        mergeContacts(base.isEmpty() ? nullptr : &baseRecord, localRecord, readCard(server));

    const QString written = cardText(outcome.merged);
    // Including the CRLF pins the end of the value, so a longer number that merely starts with 222
    // would not pass.
    QVERIFY2(written.contains(line + QStringLiteral("\r\n")), qPrintable(written));
    QVERIFY2(!written.contains(notLine), qPrintable(written));
    vcard::ReadContacts read = vcard::readContacts(written.toUtf8());
    // Must come before front(), which is undefined on an empty list.
    QCOMPARE(read.contacts.size(), size_t(1));
    ContactRecord reread = read.contacts.front();
    ContactRecord merged = outcome.merged;
    // The extras hold the form in which properties were kept, and that may differ once the card
    // has been rewritten. Only the fields have to survive the round trip, so the extras are taken
    // out of both.
    merged.remove(PropId::CardExtras);
    reread.remove(PropId::CardExtras);
    compareContacts(reread, merged);
}

// Extras that do not read (damaged, or written by a later version) are
// merged as one property, kept whole rather than dropped.
void TestCardMerge::extrasThatDoNotReadTravelWhole()
{
    const ContactRecord base = readCard("N:Smith;John;;;\n");
    ContactRecord local = base;
    // The length is given so that exactly these 20 bytes are taken, without the terminating zero.
    // The space after \x09 also ends the escape; a hex digit there would become part of it.
    const QByteArray unknown("TVCX\x09 a later format", 20);
    local.setBlob(PropId::CardExtras, unknown);
    const ContactRecord server = readCard("N:Smith;Jon;;;\n");

    const MergeOutcome outcome = mergeContacts(&base, local, server);
    // Comparing optionals makes a missing blob fail as such, and the bytes must match exactly.
    QCOMPARE(outcome.merged.blob(PropId::CardExtras), std::optional<QByteArray>(unknown));
    QCOMPARE(outcome.merged.text(PropId::FirstName), QStringLiteral("Jon"));
    QVERIFY(!outcome.conflict);
    // The server lacks these extras, so keeping them makes the merge differ from its card even
    // though the name came from there.
    QVERIFY(outcome.sendBack);
}

void TestCardMerge::conflictCopy_data()
{
    QTest::addColumn<QByteArray>("categoriesLine"); // none when empty
    QTest::addColumn<QString>("expected");
    QTest::newRow("no categories") << QByteArray() << QStringLiteral("Conflict");
    QTest::newRow("one") << QByteArray("CATEGORIES:Golf\n") << QStringLiteral("Golf, Conflict");
    QTest::newRow("two") << QByteArray("CATEGORIES:Golf,Work\n") << QStringLiteral("Golf, Work, Conflict");
    // The search for the category ignores case, so no second one is added and the existing
    // spelling stays.
    QTest::newRow("in it already, in another case")
        << QByteArray("CATEGORIES:Golf,conflict\n") << QStringLiteral("Golf, conflict");
    // Names are compared whole: Conflicts contains the word Conflict but does not count as it.
    QTest::newRow("a longer name is another category")
        << QByteArray("CATEGORIES:Conflicts\n") << QStringLiteral("Conflicts, Conflict");
}

void TestCardMerge::conflictCopy()
{
    QFETCH(QByteArray, categoriesLine);
    QFETCH(QString, expected);
    ContactRecord local = readCard("UID:4f1c2a9e-merge\nN:Smith;John;;;\nTEL;TYPE=HOME,PREF:111\nX-FOO:bar\n"
                                   + categoriesLine);
    // A nonzero id, so that the copy's id of 0 shows it was reset and not just carried over.
    local.setOid(7);
    // Sets the field itself, so the old UID is surely there to be replaced, besides the UID line
    // in the card.
    local.setText(PropId::Uid, QStringLiteral("4f1c2a9e-merge"));

    ContactRecord copy = carddav::conflictCopy(local);
    QCOMPARE(copy.oid(), ObjectId(0));
    QCOMPARE(copy.text(PropId::Categories), expected);
    QVERIFY(!copy.text(PropId::Uid).isEmpty());
    QVERIFY(copy.text(PropId::Uid) != local.text(PropId::Uid));
    const QString card = cardText(copy);
    // Looks through the whole written card, since the old UID could also survive in a kept
    // property after the field was replaced.
    QVERIFY2(!card.contains(QStringLiteral("4f1c2a9e-merge")), qPrintable(card));
    // Takes out of both contacts what is meant to differ, so that the final comparison covers all
    // the rest, including X-FOO and the PREF form of the number.
    for (ContactRecord *record : {&copy, &local}) {
        record->remove(PropId::Uid);
        record->remove(PropId::Categories);
        // Removing the field does not touch a UID kept among the extras. They are read out,
        // filtered and stored again for both contacts alike.
        vcard::CardExtras extras = vcard::cardExtrasOf(*record);
        extras.kept.removeIf([](const vcard::KeptProperty &kept) { return kept.property.name == u"UID"; });
        vcard::setCardExtras(*record, extras);
    }
    compareContacts(copy, local);
}

void TestCardMerge::sameContact_data()
{
    QTest::addColumn<ContactRecord>("a");
    QTest::addColumn<ContactRecord>("b");
    QTest::addColumn<bool>("same");
    const ContactRecord card = readCard(Agreed);
    // Starts empty with an id of its own; the properties are then copied over one ident at a time,
    // with LastName held back and set at the end to change the order.
    ContactRecord reordered(99, QByteArray());
    card.forEachProperty([&](const ContactRecord::PropertyView &p) {
        if (p.ident != PropId::LastName)
            reordered.setAll(card, [&p](const ContactRecord::PropertyView &q) { return q.ident == p.ident; });
    });
    reordered.setText(PropId::LastName, card.text(PropId::LastName));
    QTest::newRow("another order and object id") << card << reordered << true;
    auto with = [&card](std::uint16_t ident, const QString &value) {
        ContactRecord other = card;
        other.setText(ident, value);
        return other;
    };
    QTest::newRow("a field") << card << with(PropId::HomeTel, QStringLiteral("112")) << false;
    // Categories are compared as plain text, so a space after the comma is enough to make two
    // contacts differ.
    QTest::newRow("the categories as text") << with(PropId::Categories, QStringLiteral("Golf, Work"))
                                            << with(PropId::Categories, QStringLiteral("Golf,Work")) << false;
    QTest::newRow("the file-as name") << card << with(PropId::FileAs, QStringLiteral("John")) << false;
    ContactRecord fewer = card;
    fewer.remove(PropId::Email1);
    QTest::newRow("a property fewer") << card << fewer << false;
    // The fields are equal here; only the property kept for the card differs, and that must count.
    QTest::newRow("a kept property") << card << readCard(edited(Agreed, "X-FOO:bar", "X-FOO:baz")) << false;
    // One contact has no email property and the other has an empty one. They are not the same,
    // which is why the merge has to deal with the editor's empty fields itself.
    QTest::newRow("an empty text and none") << fewer << with(PropId::Email1, QString()) << false;
}

void TestCardMerge::sameContact()
{
    QFETCH(ContactRecord, a);
    QFETCH(ContactRecord, b);
    QFETCH(bool, same);
    QCOMPARE(carddav::sameContact(a, b), same);
    // Asked both ways round, because a comparison that only walked the first contact's properties
    // would miss one that just the second has.
    QCOMPARE(carddav::sameContact(b, a), same);
}

// The guiless main starts a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCardMerge)
#include "tst_cardmerge.moc"
