#pragma once

// The text layer of the vCard codec: a file's bytes into cards of properties,
// and properties back into the text of a card. It knows the syntax of vCard
// 2.1, 3.0 and 4.0 (line folding, quoted-printable, CHARSET, base64, the
// escapes, parameters, groups) and nothing of what a property means; the
// contact mapping (VCardCodec) gives the meaning.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

namespace vcard {

enum class Version { V21, V30, V40 };

// One parameter. `name` is upper-cased ("TYPE", "PREF", "X-SERVICE-TYPE");
// `values` are as written, without quotes, a comma list split into its items
// (for TYPE and every other parameter). A vCard 2.1 bare parameter
// ("TEL;HOME;VOICE") is read as TYPE with that value, except the bare
// encodings and charsets, which become ENCODING and CHARSET.
struct Parameter
{
    QString name;
    QStringList values;
    bool operator==(const Parameter &) const = default;
};

// One property of a card.
struct Property
{
    QString group;  // "item1" of "item1.EMAIL", as written; empty when none
    QString name;   // upper-cased: "N", "TEL", "X-ABLABEL"
    // The parameters in written order, without ENCODING and CHARSET: those
    // are applied while reading and written again by the writer as needed.
    QList<Parameter> params;
    // A text value: unfolded, quoted-printable and CHARSET decoded, the
    // escapes still as written (split and unescape with the functions
    // below, as the property's meaning asks). Empty for a binary value.
    QString value;
    // A base64 or "b" value, decoded; `binary` tells it is one.
    QByteArray data;
    bool binary = false;

    bool operator==(const Property &) const = default;

    // Every TYPE value, upper-cased, comma lists split ("WORK", "VOICE").
    QStringList types() const;
    bool hasType(QStringView type) const; // case-insensitive
    // The first value of the parameter `name` (case-insensitive); empty when none.
    QString param(QStringView name) const;
};

struct Card
{
    Version version = Version::V30; // from its VERSION line; 3.0 when there is none
    QList<Property> properties;     // in written order, without BEGIN, END and VERSION
};

// What a file holds: its cards in order, how many of its cards were not read
// (every BEGIN:VCARD that gives no entry of `cards` is counted: a card with
// nothing readable in it, and a card whose END:VCARD never comes; a
// BEGIN:VCARD inside a card begins a card of its own inside it, so a card
// whose END is missing before the next card is still open at the end of the
// file), and one plain sentence per problem met (a line that is not a
// property, a broken encoding, a card cut off, a property left out...).
struct ParsedCards
{
    QList<Card> cards;
    int skippedCards = 0;
    QStringList problems;
};

// The work of one read, for tests that hold the reader to linear time:
// `examined` grows by one for each byte a scan of the reader looks at
// (splitting lines, gathering folded heads and values, reading heads,
// decoding values).
struct ReadCost
{
    qint64 examined = 0;
};

// Reads every card of `bytes`. Never fails and never crashes: what cannot be
// read is left out and told in `problems`. The time it takes grows with the
// size of `bytes` alone, however the lines are folded.
//
// The file: UTF-8 (a byte-order mark at its start, or in front of a later
// BEGIN:VCARD, is skipped), or UTF-16 in either byte order, with a byte-order
// mark or recognised by the zero bytes of its first two characters; a
// UTF-16 file's text is read as Unicode whatever CHARSET a property names
// (quoted-printable bytes still follow their CHARSET).
//
// Lines: CRLF, LF, CR and CR CR LF line ends, folds by space or tab, 2.1
// quoted-printable soft breaks, any charset Qt knows (UTF-8 when none is
// named, Latin-1 for bytes that are not UTF-8), property names in any case,
// files without VERSION lines.
//
// What is left out and told: a card without END:VCARD (none of it is read;
// it counts in `skippedCards`); a property whose name or group holds a
// character other than an ASCII letter, a digit or '-', and a parameter
// whose name does (never read under another name). U+0000 is removed from
// every text read (names, groups, parameter values, values); binary values
// keep their bytes.
//
// Binary values: ENCODING=b, B or BASE64, and in a 4.0 card a
// "data:<media type>;base64,<data>" value of PHOTO, LOGO, SOUND and KEY, and
// of an X- property that carries VALUE=uri (as the writer writes a binary
// X- property in 4.0); the media type becomes a TYPE when the property has
// none.
//
// `cost`, when not null, is added to (see ReadCost).
ParsedCards parseCards(QByteArrayView bytes, ReadCost *cost = nullptr);

// parseCards in steps, for reading a long file in parts and in bounded
// memory (see readContacts in VCardCodec.h).
//
// The text the reader reads of a file's bytes: the bytes themselves, without
// a UTF-8 byte-order mark at the start, or a UTF-16 file converted into
// `converted` (`unicode` then set: its text is Unicode whatever CHARSET a
// property names).
QByteArrayView cardText(QByteArrayView bytes, QByteArray &converted, bool &unicode);

// What parseCardText read besides the cards it handed on.
struct CardsRead
{
    int skippedCards = 0; // as ParsedCards counts them
    QStringList problems; // as ParsedCards words them
    // The text ended while a card was still being read (it was not read).
    bool endedInsideCard = false;
};

// Reads the cards of `text` (of cardText, or a part of it that cardTextCuts
// gave, with its file's `unicode`) as parseCards reads a file, handing each
// card to `take`, in the order they began, as soon as it and every card begun
// before it are read: only the cards being read are held, and the lines of
// the one being read.
CardsRead parseCardText(QByteArrayView text, bool unicode, const std::function<void(Card &&)> &take,
                        ReadCost *cost = nullptr);

// Where `text` (of cardText) may be cut into parts of about `partBytes` each
// that read as the whole does: the offsets where the parts begin, the first
// 0. A cut lies only at a line BEGIN:VCARD whose last line before it that is
// not blank is an END:VCARD line, each at the very start of its line: nothing
// the reader does for a line before such an END looks past it, so a part
// read alone reads as in the whole file exactly when the reader of the whole
// comes to the cut with no card open, which is when the part before it does
// not end inside a card. Parts read alone and joined in order then give what
// parseCardText gives the whole text, except that "Text outside any card was
// ignored." may be told once for each part (the whole tells it once) and
// each part tells at most 200 problems (the whole 200 in all). One pass over
// the text near each cut.
std::vector<qsizetype> cardTextCuts(QByteArrayView text, qsizetype partBytes);

// The problem told once for a file however often it happens.
QString strayTextProblem();

// True when `name` can be written as a property, group or parameter name as
// it is: one or more ASCII letters, digits and '-'.
bool isValidName(QStringView name);

// UTF-8 bytes as text, a U+FEFF at the start kept: QString::fromUtf8 drops it
// as a byte-order mark, but inside a card or a record it is a text's own
// character, and a text must read the same wherever it stands.
QString utf8Text(QByteArrayView bytes);

// Value helpers. `raw` is a Property::value as read from a card of `version`.
// The text of a single-text value: "\n" and "\N" become a line break, "\,",
// "\;", "\:" and "\\" their character (2.1: only "\;" is an escape).
QString unescapeText(QStringView raw, Version version);
// A structured value (N, ADR, ORG) split at its unescaped ';', each
// component unescaped.
QStringList splitComponents(QStringView raw, Version version);
// A list value (CATEGORIES, NICKNAME) split at its unescaped ',', each item
// unescaped.
QStringList splitList(QStringView raw, Version version);
// The raw form of `raw` (from a card of `from`) as a 3.0 or 4.0 writer would
// write it, so that a property kept from a 2.1 card can be written into a
// 3.0 card and read back the same: line breaks become "\n", a lone backslash
// "\\". Identity for 3.0 and 4.0 input.
QString toModernRaw(QStringView raw, Version from);

// Escaping for writing 3.0 and 4.0 text: '\\', line breaks, ',' and ';'.
QString escapeText(QStringView text);
// A structured value from its components (each escaped, joined by ';').
QString joinComponents(const QStringList &components);
// A list value from its items (each escaped, joined by ',').
QString joinList(const QStringList &items);

// Writes cards of 3.0 or 4.0 (2.1 is never written), with CRLF line ends and
// lines folded at 75 octets without splitting a UTF-8 sequence. Binary
// values go out as ENCODING=b (3.0) or as a data: URI with VALUE=uri (4.0),
// which the reader takes back as binary for PHOTO, LOGO, SOUND, KEY and X-
// properties; parameter values holding ':', ';' or ',' are quoted. Names are written as they are, never changed: a
// property whose name or group is not a valid name (see isValidName) is left
// out, and so is a parameter whose name is not.
class CardWriter
{
public:
    explicit CardWriter(Version version) : m_version(version) {}
    Version version() const { return m_version; }

    // BEGIN:VCARD and VERSION.
    void beginCard();
    // A text property whose `value` is already in its written (escaped) form.
    // A raw line break in the value is written as "\n" (it cannot end the
    // line); ENCODING and CHARSET parameters are left out, and so are
    // properties named BEGIN, END or VERSION (the card's own structure) and
    // properties and parameters whose names are not valid names.
    void add(const Property &property);
    void endCard();

    // Everything written so far; `takeBytes` leaves the writer empty.
    const QByteArray &bytes() const { return m_out; }
    QByteArray takeBytes() { return std::exchange(m_out, QByteArray()); }
    // Reserves room for `size` more bytes (for writers of many cards).
    void reserve(qsizetype size) { m_out.reserve(m_out.size() + size); }

private:
    Version m_version;
    QByteArray m_out;
};

} // namespace vcard
