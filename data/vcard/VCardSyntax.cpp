#include "data/vcard/VCardSyntax.h"

#include <QHashFunctions>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vcard {

namespace {

// ---- bytes -----------------------------------------------------------------

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// True when `a` equals the upper-case ASCII word `upper`, ignoring case.
bool equalsWord(QByteArrayView a, QByteArrayView upper)
{
    if (a.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upper[i])
            return false;
    }
    return true;
}

bool startsWithWord(QByteArrayView a, QByteArrayView upper)
{
    return a.size() >= upper.size() && equalsWord(a.first(upper.size()), upper);
}

QByteArrayView trimmedView(QByteArrayView v)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

bool isAscii(QByteArrayView v)
{
    for (char c : v) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Strict UTF-8 check (no overlongs, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(QByteArrayView v)
{
    const auto *p = reinterpret_cast<const unsigned char *>(v.data());
    const qsizetype n = v.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned int cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += more + 1;
    }
    return true;
}

// Text read from a card never holds U+0000: a stored field cannot carry it,
// and in the note stream a zero byte ends the typed text.
QString withoutNuls(QString text)
{
    if (text.contains(QChar(u'\0')))
        text.remove(QChar(u'\0'));
    return text;
}

// Bytes without a named charset: UTF-8 when they are valid UTF-8, else
// Latin-1; without U+0000.
QString decodeDefault(QByteArrayView v)
{
    if (isAscii(v) || !isValidUtf8(v))
        return withoutNuls(QString::fromLatin1(v));
    return withoutNuls(utf8Text(v));
}

// Windows-1252 for the range where it differs from Latin-1 (0x80..0x9F);
// the five unassigned bytes keep their Latin-1 (C1 control) value.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(QByteArrayView v)
{
    QString out(v.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(Cp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Quoted-printable to bytes. Soft breaks were joined already; an '=' that
// does not start a hex pair is kept as it is, a trailing lone '=' dropped.
QByteArray decodeQuotedPrintable(QByteArrayView v, bool *broken)
{
    QByteArray out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c != '=') {
            out.append(c);
            continue;
        }
        if (i + 1 == v.size())
            break;
        const int hi = hexValue(v[i + 1]);
        const int lo = i + 2 < v.size() ? hexValue(v[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            *broken = true;
            out.append(c);
            continue;
        }
        out.append(char(hi * 16 + lo));
        i += 2;
    }
    return out;
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

// Base64 to bytes. Whitespace is skipped; any other stray character is
// skipped too and sets `*broken`; decoding stops at the first '='.
QByteArray decodeBase64(QByteArrayView v, bool *broken)
{
    QByteArray out;
    out.reserve(v.size() * 3 / 4 + 3);
    unsigned int acc = 0;
    int bits = 0;
    for (char c : v) {
        if (c == '=')
            break;
        const int x = base64Value(c);
        if (x < 0) {
            if (!(isBlank(c) || c == '\r' || c == '\n'))
                *broken = true;
            continue;
        }
        acc = (acc << 6) | unsigned(x);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((acc >> bits) & 0xFF));
        }
    }
    return out;
}

bool looksLikeBase64Line(QByteArrayView line)
{
    if (line.isEmpty())
        return false;
    bool any = false;
    for (char c : line) {
        if (isBlank(c))
            continue;
        if (c != '=' && base64Value(c) < 0)
            return false;
        any = true;
    }
    return any;
}

// ---- lines -----------------------------------------------------------------

// The physical lines of a text, without their ends (CR LF, LF, CR and
// CR CR LF each end one line), split as a reader comes to them and forgotten
// once it has passed them: only the lines of the card being read are held,
// however long the text. Lines keep their numbers from the start of the text.
class Lines
{
public:
    // Each byte split is counted in `cost` when it is not null.
    Lines(QByteArrayView text, ReadCost *cost) : m_text(text), m_cost(cost) {}

    // True when line `i` exists (splitting the text on up to it).
    bool has(size_t i)
    {
        while (i >= m_first + m_held.size()) {
            if (!splitOne())
                return false;
        }
        return true;
    }
    // Precondition: has(i), and line `i` not forgotten.
    QByteArrayView operator[](size_t i) const { return m_held[i - m_first]; }
    // Forgets the lines before line `i`.
    void forgetBefore(size_t i)
    {
        const size_t passed = std::min(i, m_first + m_held.size()) - m_first;
        // Dropped in batches, so that each line moves at most once.
        if (passed < 1024 || passed < m_held.size() / 2)
            return;
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(passed));
        m_first += passed;
    }

private:
    bool splitOne()
    {
        const char *p = m_text.data();
        const qsizetype n = m_text.size();
        const qsizetype start = m_pos;
        if (start >= n)
            return false;
        qsizetype i = start;
        while (i < n && p[i] != '\n' && p[i] != '\r')
            ++i;
        m_held.emplace_back(p + start, i - start);
        if (i < n && p[i] == '\n')
            i += 1;
        else if (i + 1 < n && p[i] == '\r' && p[i + 1] == '\n')
            i += 2;
        else if (i + 2 < n && p[i] == '\r' && p[i + 1] == '\r' && p[i + 2] == '\n')
            i += 3;
        else if (i < n)
            i += 1;
        m_pos = i;
        if (m_cost)
            m_cost->examined += i - start;
        return true;
    }

    QByteArrayView m_text;
    ReadCost *m_cost;
    qsizetype m_pos = 0;
    std::vector<QByteArrayView> m_held; // lines m_first, m_first + 1, ...
    size_t m_first = 0;
};

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

// `line` without a UTF-8 byte-order mark in front.
QByteArrayView withoutBom(QByteArrayView line)
{
    return line.startsWith(Utf8Bom) ? line.sliced(Utf8Bom.size()) : line;
}

// A BEGIN:VCARD line; a byte-order mark in front of it (files joined one
// after another) is allowed.
bool isBeginLine(QByteArrayView line)
{
    return equalsWord(trimmedView(withoutBom(line)), "BEGIN:VCARD");
}

bool isEndLine(QByteArrayView line)
{
    return equalsWord(trimmedView(line), "END:VCARD");
}

// "VERSION" followed by blanks and ':' (no parameters, no group).
bool isVersionLine(QByteArrayView line, QByteArrayView *value)
{
    if (!startsWithWord(line, "VERSION"))
        return false;
    qsizetype i = 7;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != ':')
        return false;
    *value = trimmedView(line.sliced(i + 1));
    return true;
}

Version versionOf(QByteArrayView value)
{
    if (value == "2.1" || value == "2.0" || value == "1.0")
        return Version::V21;
    if (value == "4.0")
        return Version::V40;
    return Version::V30;
}

// The version a card states anywhere among its own lines (up to its END or a
// nested BEGIN); 3.0 when it states none. `*lineCount` is the number of its
// lines that may hold a property (a bound for reserving room).
Version scanVersion(Lines &lines, size_t from, qsizetype *lineCount)
{
    Version version = Version::V30;
    bool found = false;
    qsizetype count = 0;
    for (size_t i = from; lines.has(i); ++i) {
        const QByteArrayView line = lines[i];
        if (line.isEmpty() || isBlank(line.front()))
            continue;
        QByteArrayView value;
        if (!found && isVersionLine(line, &value)) {
            version = versionOf(value);
            found = true;
            continue;
        }
        const char c = line.front();
        if ((c == 'B' || c == 'b' || c == 'E' || c == 'e' || c == Utf8Bom.front())
            && (isBeginLine(line) || isEndLine(line)))
            break;
        ++count;
    }
    *lineCount = count;
    return version;
}

// ---- the file's text form --------------------------------------------------

// The bytes of a file as the reader takes them, UTF-8 or a charset named by
// its properties: a UTF-8 byte-order mark at the start dropped, a UTF-16
// file converted into `converted` (and `*unicode` set: its text is Unicode
// already, whatever CHARSET a property names). UTF-16 is known by its
// byte-order mark, or by the zero bytes of its first two characters (no
// UTF-8 vCard begins with a zero byte).
QByteArrayView textOfFile(QByteArrayView bytes, QByteArray &converted, bool *unicode)
{
    *unicode = false;
    if (bytes.startsWith(Utf8Bom))
        return bytes.sliced(Utf8Bom.size());
    std::optional<QStringConverter::Encoding> utf16;
    qsizetype skip = 0;
    const auto at = [&bytes](qsizetype i) { return bytes.size() > i && bytes[i] != 0; };
    if (bytes.startsWith("\xFF\xFE")) {
        utf16 = QStringConverter::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        utf16 = QStringConverter::Utf16BE;
        skip = 2;
    } else if (bytes.size() >= 4 && at(0) && !at(1) && at(2) && !at(3)) {
        utf16 = QStringConverter::Utf16LE;
    } else if (bytes.size() >= 4 && !at(0) && at(1) && !at(2) && at(3)) {
        utf16 = QStringConverter::Utf16BE;
    }
    if (!utf16)
        return bytes;
    QStringDecoder decoder(*utf16);
    const QString text = decoder(bytes.sliced(skip));
    converted = text.toUtf8();
    *unicode = true;
    return converted;
}

// ---- charsets --------------------------------------------------------------

// The decoders of the charsets named in one file, made once each and found
// again by name in constant time (a file may name a new charset on every
// line).
class Charsets
{
public:
    // `bytes` as text of `charset` (upper-cased name), without U+0000.
    // Unknown charsets and bytes that are not valid in theirs fall back to
    // the default decoding and set `*broken`.
    QString decode(QByteArrayView bytes, const QByteArray &charset, bool *broken)
    {
        return withoutNuls(decodeText(bytes, charset, broken));
    }

private:
    QString decodeText(QByteArrayView bytes, const QByteArray &charset, bool *broken)
    {
        if (isAscii(bytes))
            return QString::fromLatin1(bytes);
        if (charset.isEmpty())
            return decodeDefault(bytes);
        if (charset == "UTF-8" || charset == "UTF8") {
            if (isValidUtf8(bytes))
                return utf8Text(bytes);
            *broken = true;
            return QString::fromLatin1(bytes);
        }
        if (charset == "ISO-8859-1" || charset == "LATIN1" || charset == "ISO8859-1" || charset == "LATIN-1")
            return QString::fromLatin1(bytes);
        if (charset == "US-ASCII" || charset == "ASCII")
            return decodeDefault(bytes);
        Entry &entry = find(charset);
        if (entry.cp1252)
            return decodeCp1252(bytes);
        if (!entry.decoder) {
            *broken = true;
            return decodeDefault(bytes);
        }
        entry.decoder->resetState();
        QString text = entry.decoder->decode(bytes);
        if (entry.decoder->hasError()) {
            *broken = true;
            entry.decoder->resetState();
        }
        return text;
    }

    struct Entry
    {
        std::unique_ptr<QStringDecoder> decoder; // null when Qt does not know the name
        bool cp1252 = false;
    };

    struct NameHash
    {
        size_t operator()(const QByteArray &name) const { return qHash(name); }
    };

    Entry &find(const QByteArray &charset)
    {
        const auto [it, made] = m_entries.try_emplace(charset);
        Entry &e = it->second;
        if (!made)
            return e;
        auto decoder = std::make_unique<QStringDecoder>(charset.constData(), QStringDecoder::Flag::Stateless);
        if (decoder->isValid())
            e.decoder = std::move(decoder);
        else if (charset == "WINDOWS-1252" || charset == "CP1252" || charset == "X-CP1252")
            e.cp1252 = true;
        return e;
    }

    std::unordered_map<QByteArray, Entry, NameHash> m_entries;
};

// ---- properties ------------------------------------------------------------

enum class Encoding { None, QuotedPrintable, Base64 };

bool isBareEncoding(QByteArrayView v, Encoding *enc)
{
    if (equalsWord(v, "QUOTED-PRINTABLE")) {
        *enc = Encoding::QuotedPrintable;
        return true;
    }
    if (equalsWord(v, "BASE64") || equalsWord(v, "B")) {
        *enc = Encoding::Base64;
        return true;
    }
    if (equalsWord(v, "8BIT") || equalsWord(v, "7BIT")) {
        *enc = Encoding::None;
        return true;
    }
    return false;
}

bool isBareCharset(QByteArrayView v)
{
    for (QByteArrayView prefix : {QByteArrayView("UTF-"), QByteArrayView("ISO-8859"), QByteArrayView("WINDOWS-"),
                                  QByteArrayView("SHIFT_JIS"), QByteArrayView("US-ASCII"), QByteArrayView("EUC-"),
                                  QByteArrayView("GB2312"), QByteArrayView("GBK"), QByteArrayView("GB18030"),
                                  QByteArrayView("BIG5"), QByteArrayView("KOI8-"), QByteArrayView("CP125")}) {
        if (startsWithWord(v, prefix))
            return true;
    }
    return false;
}

// Finds the value's ':' (the first one outside double quotes) of a head
// that is gathered fold by fold: each call goes on from where the last one
// stopped, in the quote state it left, so a head folded over many lines is
// looked at once.
class ColonScan
{
public:
    // Each byte looked at is counted in `cost` when it is not null.
    explicit ColonScan(ReadCost *cost) : m_cost(cost) {}

    // The position of the ':' in `head` (which begins with the text of every
    // earlier call); -1 when it has not shown yet.
    qsizetype find(QByteArrayView head)
    {
        const qsizetype from = m_pos;
        const qsizetype found = scan(head);
        if (m_cost)
            m_cost->examined += m_pos - from + (found >= 0 ? 1 : 0);
        return found;
    }

private:
    qsizetype scan(QByteArrayView head)
    {
        const char *p = head.data();
        for (; m_pos < head.size(); ++m_pos) {
            const char c = p[m_pos];
            if (c == '"')
                m_quoted = !m_quoted;
            else if (c == ':' && !m_quoted)
                return m_pos;
        }
        return -1;
    }

    ReadCost *m_cost;
    qsizetype m_pos = 0;
    bool m_quoted = false;
};

// Undoes the caret escapes of a parameter value: ^n a line break, ^' a
// double quote, ^^ a caret; any other caret stays.
QString decodeCarets(QString s)
{
    if (!s.contains(u'^'))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'^' && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            if (n == u'n' || n == u'N') {
                out += u'\n';
                ++i;
                continue;
            }
            if (n == u'\'') {
                out += u'"';
                ++i;
                continue;
            }
            if (n == u'^') {
                out += u'^';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Shares the strings of the short ASCII words that repeat through a file
// (property and parameter names, TYPE values), so that each card does not
// allocate them again. A cache, not a map: a clash replaces the slot.
class Interner
{
public:
    QString get(QByteArrayView v, bool upper)
    {
        if (v.isEmpty())
            return QString();
        if (v.size() > 24 || !isAscii(v))
            return make(v, upper);
        std::uint32_t h = upper ? 2166136261u : 16777619u;
        for (char c : v)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        Slot &slot = m_slots[h % m_slots.size()];
        if (slot.upper == upper && slot.key == v)
            return slot.text;
        slot.key = v.toByteArray();
        slot.upper = upper;
        slot.text = make(v, upper);
        return slot.text;
    }

private:
    static QString make(QByteArrayView v, bool upper)
    {
        QString s = decodeDefault(v);
        return upper ? s.toUpper() : s;
    }

    struct Slot
    {
        QByteArray key;
        QString text;
        bool upper = false;
    };
    std::array<Slot, 509> m_slots;
};

QString paramText(QByteArrayView v, bool carets, Interner &words)
{
    if (!carets || !v.contains('^'))
        return words.get(v, false);
    return decodeCarets(decodeDefault(v));
}

// Splits a parameter's value list at commas outside quotes; each item is
// trimmed (outside quotes) and unquoted.
void splitParamValues(QByteArrayView v, bool carets, QStringList &out, Interner &words)
{
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i <= v.size(); ++i) {
        if (i < v.size()) {
            const char c = v[i];
            if (c == '"')
                quoted = !quoted;
            if (quoted || c != ',')
                continue;
        }
        QByteArrayView item = trimmedView(v.sliced(start, i - start));
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
            item = item.sliced(1, item.size() - 2);
        else if (!item.isEmpty() && item.front() == '"')
            item = item.sliced(1);
        out.append(paramText(item, carets, words));
        start = i + 1;
    }
}

struct Head
{
    QString group;
    QString name;
    QList<Parameter> params;
    Encoding encoding = Encoding::None;
    QByteArray charset; // upper-cased; empty when none
    bool ok = false;
    // "group.name" as written when the group or the name is not a valid
    // name (the property is left out); empty otherwise.
    QString invalidName;
    // The parameters left out for names that are not valid names, as written.
    QStringList invalidParams;
};

// What a problem sentence quotes of a text read: its start.
QString quotedStart(QString text)
{
    constexpr qsizetype Most = 60;
    if (text.size() > Most) {
        text.truncate(Most);
        if (text.back().isHighSurrogate())
            text.chop(1);
        text += u'\u2026';
    }
    return text;
}

// Reads "[group.]name *(;param)" of one property. NULs go first, so that a
// CHARSET or ENCODING with a NUL in its name is known as what it reads as.
Head parseHead(QByteArrayView head, Version version, Interner &words)
{
    QByteArray withoutNulBytes;
    if (head.contains('\0')) {
        withoutNulBytes = head.toByteArray();
        withoutNulBytes.removeIf([](char c) { return c == '\0'; });
        head = withoutNulBytes;
    }
    Head h;
    const bool carets = version != Version::V21;
    // The segments at ';' outside quotes; the first is the name.
    qsizetype start = 0;
    bool quoted = false;
    bool first = true;
    for (qsizetype i = 0; i <= head.size(); ++i) {
        if (i < head.size()) {
            const char c = head[i];
            if (c == '"')
                quoted = !quoted;
            if (quoted || c != ';')
                continue;
        }
        const QByteArrayView seg = trimmedView(head.sliced(start, i - start));
        start = i + 1;
        if (first) {
            first = false;
            const qsizetype dot = seg.indexOf('.');
            QByteArrayView name = seg;
            if (dot >= 0) {
                h.group = words.get(trimmedView(seg.first(dot)), false);
                name = trimmedView(seg.sliced(dot + 1));
            }
            if (name.isEmpty())
                return h;
            h.name = words.get(name, true);
            if (h.name.isEmpty())
                return h; // nothing that reads as a name (a byte-order mark alone)
            if (!isValidName(h.name) || (!h.group.isEmpty() && !isValidName(h.group)))
                h.invalidName = quotedStart(decodeDefault(seg));
            continue;
        }
        if (seg.isEmpty())
            continue;
        const qsizetype eq = seg.indexOf('=');
        if (eq < 0) {
            Encoding enc;
            if (isBareEncoding(seg, &enc)) {
                h.encoding = enc;
            } else if (isBareCharset(seg)) {
                h.charset = seg.toByteArray().toUpper();
            } else {
                // A bare 2.1 parameter is a TYPE value.
                h.params.append(Parameter{QStringLiteral("TYPE"), {paramText(seg, carets, words)}});
            }
            continue;
        }
        const QByteArrayView pname = trimmedView(seg.first(eq));
        const QByteArrayView pvalue = seg.sliced(eq + 1);
        if (equalsWord(pname, "ENCODING")) {
            const QByteArrayView v = trimmedView(pvalue);
            Encoding enc;
            if (isBareEncoding(v, &enc))
                h.encoding = enc;
            continue;
        }
        if (equalsWord(pname, "CHARSET")) {
            QByteArrayView v = trimmedView(pvalue);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                v = v.sliced(1, v.size() - 2);
            h.charset = v.toByteArray().toUpper();
            continue;
        }
        Parameter p;
        p.name = words.get(pname, true);
        if (!isValidName(p.name)) {
            h.invalidParams.append(quotedStart(decodeDefault(pname)));
            continue;
        }
        splitParamValues(pvalue, carets, p.values, words);
        h.params.append(std::move(p));
    }
    h.ok = true;
    return h;
}

// The heads of one file's properties, read once each: a file repeats the
// same few ("TEL;TYPE=WORK,VOICE"), and a copy shares the strings and the
// parameter list instead of allocating them again. A cache, not a map.
class HeadCache
{
public:
    Head get(QByteArrayView head, Version version, Interner &words)
    {
        if (head.size() > 80)
            return parseHead(head, version, words);
        const bool carets = version != Version::V21;
        std::uint32_t h = carets ? 2166136261u : 16777619u;
        for (char c : head)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        Slot &slot = m_slots[h % m_slots.size()];
        if (slot.used && slot.carets == carets && slot.key == head)
            return slot.head;
        slot.key = head.toByteArray();
        slot.carets = carets;
        slot.used = true;
        slot.head = parseHead(head, version, words);
        return slot.head;
    }

private:
    struct Slot
    {
        QByteArray key;
        Head head;
        bool carets = false;
        bool used = false;
    };
    std::array<Slot, 251> m_slots;
};

bool isStructureName(QStringView name)
{
    return name.compare(u"BEGIN", Qt::CaseInsensitive) == 0 || name.compare(u"END", Qt::CaseInsensitive) == 0
           || name.compare(u"VERSION", Qt::CaseInsensitive) == 0;
}

bool isBinaryMediaProperty(QStringView name)
{
    return name == u"PHOTO" || name == u"LOGO" || name == u"SOUND" || name == u"KEY";
}

struct MediaName
{
    const char16_t *type;      // TYPE value, upper case
    const char16_t *mediaType; // lower case
};

constexpr std::array<MediaName, 16> MediaNames = {{
    {u"JPEG", u"image/jpeg"},
    {u"JPG", u"image/jpeg"},
    {u"PNG", u"image/png"},
    {u"GIF", u"image/gif"},
    {u"BMP", u"image/bmp"},
    {u"TIFF", u"image/tiff"},
    {u"WEBP", u"image/webp"},
    {u"HEIC", u"image/heic"},
    {u"WAV", u"audio/wav"},
    {u"MP3", u"audio/mpeg"},
    {u"MPEG", u"audio/mpeg"},
    {u"OGG", u"audio/ogg"},
    {u"AAC", u"audio/aac"},
    {u"BASIC", u"audio/basic"},
    {u"X509", u"application/x-x509-ca-cert"},
    {u"PGP", u"application/pgp-keys"},
}};

// The media type a binary property's TYPE names ("JPEG" -> "image/jpeg", a
// written media type as it is); empty when no TYPE value names one.
QString mediaTypeOf(const Property &p)
{
    for (const QString &t : p.types()) {
        if (t.contains(u'/')) {
            const bool plain = std::none_of(t.cbegin(), t.cend(), [](QChar c) {
                return c == u';' || c == u',' || c == u':' || c == u'"' || c.isSpace();
            });
            if (plain)
                return t.toLower();
            continue;
        }
        for (const MediaName &m : MediaNames) {
            if (t == QStringView(m.type))
                return QString::fromUtf16(m.mediaType);
        }
    }
    return QString();
}

// The TYPE value for a media type read from a data: URI ("image/png" -> "PNG").
QString typeOfMedia(QStringView mediaType)
{
    const QString lower = mediaType.toString().toLower();
    for (const MediaName &m : MediaNames) {
        if (lower == QStringView(m.mediaType))
            return QString::fromUtf16(m.type);
    }
    const qsizetype slash = lower.indexOf(u'/');
    return (slash >= 0 ? lower.mid(slash + 1) : lower).toUpper();
}

// A "data:<mediatype>;base64,<data>" value (also with the comma escaped)
// as binary. False when `value` is not such a URI or its base64 is broken.
bool readDataUri(Property &p)
{
    const QString &v = p.value;
    if (!v.startsWith(u"data:", Qt::CaseInsensitive))
        return false;
    qsizetype marker = v.indexOf(u";base64,", 5, Qt::CaseInsensitive);
    qsizetype dataStart = marker + 8;
    if (marker < 0) {
        marker = v.indexOf(u";base64\\,", 5, Qt::CaseInsensitive);
        dataStart = marker + 9;
    }
    if (marker < 0)
        return false;
    bool broken = false;
    const QByteArray data = decodeBase64(QStringView(v).sliced(dataStart).toLatin1(), &broken);
    if (broken)
        return false;
    // The TYPE is taken before the value (which the media type views) goes.
    const QStringView mediaType = QStringView(v).sliced(5, marker - 5);
    const QString type = mediaType.isEmpty() ? QString() : typeOfMedia(mediaType);
    p.data = data;
    p.binary = true;
    p.value.clear();
    p.params.removeIf([](const Parameter &param) {
        return param.name == u"VALUE" && param.values.size() == 1
               && param.values.front().compare(u"uri", Qt::CaseInsensitive) == 0;
    });
    const bool hasType = std::any_of(p.params.cbegin(), p.params.cend(),
                                     [](const Parameter &param) { return param.name == u"TYPE"; });
    if (!hasType && !type.isEmpty())
        p.params.append(Parameter{QStringLiteral("TYPE"), {type}});
    return true;
}

// A property whose data: URI value is binary, in every version (a property
// must read the same from a 3.0 and a 4.0 card): PHOTO, LOGO, SOUND and KEY
// always, any other property when it carries VALUE=uri (as the 4.0 writer
// writes every other binary property).
bool mayHoldDataUri(const Property &p)
{
    return isBinaryMediaProperty(p.name) || p.param(u"VALUE").compare(u"uri", Qt::CaseInsensitive) == 0;
}

const QString StrayText = QStringLiteral("Text outside any card was ignored.");

// Reads the cards of a file's text (see textOfFile), handing each card on as
// soon as it and every card begun before it are read, so that only the cards
// being read are held.
class Reader
{
public:
    Reader(QByteArrayView text, bool unicode, ReadCost *cost) : m_cost(cost), m_unicode(unicode), m_lines(text, cost)
    {
    }

    CardsRead run(const std::function<void(Card &&)> &take)
    {
        m_take = &take;
        std::vector<size_t> open; // the cards being read (numbers of m_pending), innermost last
        bool strayReported = false;
        size_t i = 0;
        while (m_lines.has(i)) {
            m_lines.forgetBefore(i);
            const QByteArrayView line = m_lines[i];
            if (trimmedView(line).isEmpty()) {
                ++i;
                continue;
            }
            if (isBeginLine(line)) {
                Card card;
                qsizetype lineCount = 0;
                card.version = scanVersion(m_lines, i + 1, &lineCount);
                spent(lineCount);
                card.properties.reserve(std::min<qsizetype>(lineCount, 64));
                m_pending.push_back(Pending{std::move(card), false});
                open.push_back(m_firstPending + m_pending.size() - 1);
                ++i;
                continue;
            }
            if (isEndLine(line)) {
                if (open.empty()) {
                    problem(QStringLiteral("An END line without a card was ignored."));
                } else {
                    pending(open.back()).done = true;
                    open.pop_back();
                    handOnDone();
                }
                ++i;
                continue;
            }
            if (open.empty()) {
                if (!strayReported)
                    problem(StrayText);
                strayReported = true;
                ++i;
                continue;
            }
            if (line.front() == '#') { // a comment line
                ++i;
                continue;
            }
            Card &card = pending(open.back()).card;
            if (isBlank(line.front())) {
                problem(QStringLiteral("A continuation line without a property was ignored."));
                ++i;
                continue;
            }
            i = readProperty(i, card);
        }
        m_out.endedInsideCard = !open.empty();
        // A card without its END may have lost the end of a property or
        // whole properties: none of it is read.
        for (const size_t cut : open) {
            Pending &entry = pending(cut);
            entry.card.properties.clear();
            entry.done = true;
            problem(QStringLiteral("A card was cut off before its END line and was not read."));
        }
        handOnDone();
        return std::move(m_out);
    }

private:
    void problem(const QString &text)
    {
        // At most 200 sentences: a broken file must not grow an endless list.
        if (m_out.problems.size() < 200)
            m_out.problems.append(text);
    }

    void spent(qsizetype bytes)
    {
        if (m_cost)
            m_cost->examined += bytes;
    }

    bool isContinuation(size_t i)
    {
        return m_lines.has(i) && !m_lines[i].isEmpty() && isBlank(m_lines[i].front());
    }

    // Reads the property starting at line `i` into `card`; returns the index
    // of the first line after it.
    size_t readProperty(size_t i, Card &card)
    {
        QByteArrayView first = m_lines[i];
        size_t next = i + 1;

        // The head may be folded; gather folds until the value's ':' shows,
        // the scan going on from where it stopped.
        m_buf.clear();
        QByteArrayView logical = first;
        ColonScan scan(m_cost);
        qsizetype colon = scan.find(logical);
        while (colon < 0 && isContinuation(next)) {
            if (m_buf.isEmpty())
                m_buf = logical.toByteArray();
            m_buf.append(m_lines[next].sliced(1));
            ++next;
            logical = m_buf;
            colon = scan.find(logical);
        }
        if (colon < 0) { // unbalanced quotes: the first ':' at all ends the head
            colon = logical.indexOf(':');
            spent(colon < 0 ? logical.size() : colon + 1);
        }
        if (colon < 0) {
            problem(QStringLiteral("A line that is not a property was ignored."));
            return next;
        }

        QByteArrayView value = logical.sliced(colon + 1);
        QByteArrayView versionValue;
        if (isVersionLine(logical, &versionValue))
            return next; // the card's version was taken when it began
        spent(colon);
        Head head = m_heads.get(logical.first(colon), card.version, m_words);
        if (!head.ok) {
            problem(QStringLiteral("A property without a name was ignored."));
            return next;
        }
        if (isStructureName(head.name)) {
            // A folded or decorated BEGIN, END or VERSION line: card
            // structure, not content (written out it would be structure).
            problem(QStringLiteral("A malformed BEGIN, END or VERSION line was ignored."));
            return next;
        }

        // The value's continuation lines, as its encoding reads them.
        const bool base64 = head.encoding == Encoding::Base64;
        const bool qp = head.encoding == Encoding::QuotedPrintable;
        bool joined = false;
        auto startJoin = [&]() {
            if (!joined) {
                m_value = value.toByteArray();
                joined = true;
            }
        };
        while (m_lines.has(next)) {
            const QByteArrayView line = m_lines[next];
            const QByteArrayView current = joined ? QByteArrayView(m_value) : value;
            if (qp && !current.isEmpty() && current.back() == '=') {
                if (isEndLine(line) || isBeginLine(line))
                    break;
                startJoin();
                m_value.chop(1);
                m_value.append(line);
                spent(line.size());
                ++next;
                continue;
            }
            if (!line.isEmpty() && isBlank(line.front())) {
                startJoin();
                m_value.append(line.sliced(1));
                spent(line.size());
                ++next;
                continue;
            }
            // Some 2.1 writers continue a value on the next line after a
            // backslash; a line that cannot be a property (no ':') is taken
            // as such a continuation, the break kept as a line break.
            if (card.version == Version::V21 && !qp && !base64 && !current.isEmpty() && current.back() == '\\'
                && !line.isEmpty() && !line.contains(':') && !isBlank(line.front())) {
                startJoin();
                m_value.back() = '\n';
                m_value.append(line);
                spent(line.size());
                ++next;
                continue;
            }
            // 2.1 writers may end a base64 value with its lines unfolded. A
            // later version folds it; there such a line is the next property
            // (whose name may be folded, so its first line has no ':').
            if (base64 && card.version == Version::V21 && looksLikeBase64Line(line)) {
                startJoin();
                m_value.append(line);
                spent(line.size());
                ++next;
                continue;
            }
            break;
        }
        if (joined)
            value = m_value;

        // A name that no card may hold is never read as another name.
        if (!head.invalidName.isEmpty()) {
            problem(QStringLiteral("The property \"%1\" has a name no card may hold and was left out.")
                        .arg(head.invalidName));
            return next;
        }
        for (const QString &param : std::as_const(head.invalidParams))
            problem(QStringLiteral("The parameter \"%1\" of a %2 property has a name no card may hold and was left "
                                   "out.")
                        .arg(param, head.name));

        Property p;
        p.group = std::move(head.group);
        p.name = std::move(head.name);
        p.params = std::move(head.params);
        bool broken = false;
        spent(value.size());
        if (base64) {
            p.data = decodeBase64(value, &broken);
            p.binary = true;
            // The value is binary whatever a VALUE said; a 4.0 card says so
            // with VALUE=uri, which a VALUE kept here would contradict.
            p.params.removeIf([](const Parameter &param) { return param.name == u"VALUE"; });
            if (broken)
                problem(QStringLiteral("A base64 value holds characters that are not base64; they were skipped."));
        } else if (qp) {
            const QByteArray bytes = decodeQuotedPrintable(value, &broken);
            if (broken)
                problem(QStringLiteral("A quoted-printable value is broken; it was read as far as it goes."));
            broken = false;
            p.value = m_charsets.decode(bytes, head.charset, &broken);
        } else if (m_unicode) {
            p.value = decodeDefault(value); // a UTF-16 file's text: Unicode whatever CHARSET says
        } else {
            p.value = m_charsets.decode(value, head.charset, &broken);
        }
        if (!base64 && broken)
            problem(QStringLiteral("A value is not valid in its character set; it was read as Latin-1."));
        if (!base64 && mayHoldDataUri(p))
            readDataUri(p);
        card.properties.append(std::move(p));
        return next;
    }

    // A card begun: its properties so far, and whether its END has come.
    struct Pending
    {
        Card card;
        bool done = false;
    };
    Pending &pending(size_t number) { return m_pending[number - m_firstPending]; }
    // Hands on, in the order they began, the cards read whole before which
    // no card is still being read. Cards with nothing readable in them do not
    // count as cards.
    void handOnDone()
    {
        while (!m_pending.empty() && m_pending.front().done) {
            Card card = std::move(m_pending.front().card);
            m_pending.pop_front();
            ++m_firstPending;
            if (card.properties.isEmpty())
                ++m_out.skippedCards;
            else
                (*m_take)(std::move(card));
        }
    }

    ReadCost *m_cost;
    bool m_unicode = false; // the file was UTF-16
    Lines m_lines;
    const std::function<void(Card &&)> *m_take = nullptr;
    std::deque<Pending> m_pending; // the cards begun and not yet handed on, by number
    size_t m_firstPending = 0;     // the number of m_pending's first card
    CardsRead m_out;
    Charsets m_charsets;
    Interner m_words;
    HeadCache m_heads;
    QByteArray m_buf;
    QByteArray m_value;
};

// ---- writing ---------------------------------------------------------------

// A name, group or parameter name as written: a valid name (see
// isValidName), so ASCII as it is.
void appendName(QByteArray &out, const QString &name)
{
    for (QChar c : name)
        out.append(char(c.unicode()));
}

bool paramNeedsQuotes(const QString &v)
{
    if (v.isEmpty())
        return false;
    if (v.front().isSpace() || v.back().isSpace())
        return true;
    for (QChar c : v) {
        if (c == u':' || c == u';' || c == u',')
            return true;
    }
    return false;
}

void appendParamValue(QByteArray &out, const QString &v)
{
    const bool quote = paramNeedsQuotes(v);
    if (quote)
        out.append('"');
    const bool plain = std::none_of(v.cbegin(), v.cend(), [](QChar c) {
        return c == u'^' || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (plain) {
        out.append(v.toUtf8());
        if (quote)
            out.append('"');
        return;
    }
    QString escaped;
    escaped.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'^')
            escaped += u"^^";
        else if (c == u'"')
            escaped += u"^'";
        else if (c == u'\r') {
            escaped += u"^n";
            if (i + 1 < v.size() && v[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n')
            escaped += u"^n";
        else
            escaped += c;
    }
    out.append(escaped.toUtf8());
    if (quote)
        out.append('"');
}

// A text value as written: raw line breaks (which a written value must not
// hold) become "\n".
void appendTextValue(QByteArray &out, const QString &value)
{
    QByteArray utf8 = value.toUtf8();
    if (!utf8.contains('\r') && !utf8.contains('\n')) {
        out.append(utf8);
        return;
    }
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r') {
            out.append("\\n");
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\\n");
        } else {
            out.append(c);
        }
    }
}

// Appends `line` folded at 75 octets (a continuation line starts with a
// space and holds 74 more), never inside a UTF-8 sequence, each line ended
// by CRLF.
void appendFolded(QByteArray &out, QByteArrayView line)
{
    constexpr qsizetype Limit = 75;
    qsizetype pos = 0;
    bool firstLine = true;
    while (true) {
        const qsizetype room = firstLine ? Limit : Limit - 1;
        if (line.size() - pos <= room) {
            if (!firstLine)
                out.append(' ');
            out.append(line.sliced(pos));
            out.append("\r\n");
            return;
        }
        qsizetype cut = pos + room;
        while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == pos)
            cut = pos + room;
        if (!firstLine)
            out.append(' ');
        out.append(line.sliced(pos, cut - pos));
        out.append("\r\n");
        pos = cut;
        firstLine = false;
    }
}

// The text of `raw` with backslash escapes resolved, in the rules of `version`.
QString unescapeImpl(QStringView raw, Version version)
{
    if (!raw.contains(u'\\'))
        return raw.toString();
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar n = raw[i + 1];
        if (version == Version::V21) {
            if (n == u';') {
                out += n;
                ++i;
            } else {
                out += c;
            }
            continue;
        }
        if (n == u'n' || n == u'N') {
            out += u'\n';
            ++i;
        } else if (n == u',' || n == u';' || n == u':' || n == u'\\') {
            out += n;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits `raw` at `sep` where it is not escaped, each part unescaped.
QStringList splitUnescaped(QStringView raw, QChar sep, Version version)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'\\' && i + 1 < raw.size()) {
            if (version != Version::V21 || raw[i + 1] == u';')
                ++i;
            continue;
        }
        if (c == sep) {
            parts.append(unescapeImpl(raw.sliced(start, i - start), version));
            start = i + 1;
        }
    }
    parts.append(unescapeImpl(raw.sliced(start), version));
    return parts;
}

} // namespace

// ---- Property --------------------------------------------------------------

QStringList Property::types() const
{
    QStringList out;
    for (const Parameter &p : params) {
        if (p.name != u"TYPE")
            continue;
        for (const QString &v : p.values) {
            if (v.contains(u',')) {
                for (const QString &part : v.split(u',', Qt::SkipEmptyParts))
                    out.append(part.trimmed().toUpper());
            } else {
                out.append(v.toUpper());
            }
        }
    }
    return out;
}

bool Property::hasType(QStringView type) const
{
    for (const Parameter &p : params) {
        if (p.name != u"TYPE")
            continue;
        for (const QString &v : p.values) {
            if (v.compare(type, Qt::CaseInsensitive) == 0)
                return true;
            if (v.contains(u',')) {
                for (const QString &part : v.split(u','))
                    if (QStringView(part).trimmed().compare(type, Qt::CaseInsensitive) == 0)
                        return true;
            }
        }
    }
    return false;
}

QString Property::param(QStringView name) const
{
    for (const Parameter &p : params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.values.isEmpty() ? QString() : p.values.front();
    }
    return QString();
}

// ---- reading ---------------------------------------------------------------

ParsedCards parseCards(QByteArrayView bytes, ReadCost *cost)
{
    QByteArray converted;
    bool unicode = false;
    const QByteArrayView text = cardText(bytes, converted, unicode);
    if (cost)
        cost->examined += bytes.size() + converted.size();
    ParsedCards parsed;
    CardsRead read = parseCardText(text, unicode, [&parsed](Card &&card) { parsed.cards.append(std::move(card)); },
                                   cost);
    parsed.skippedCards = read.skippedCards;
    parsed.problems = std::move(read.problems);
    return parsed;
}

QString strayTextProblem() { return StrayText; }

QByteArrayView cardText(QByteArrayView bytes, QByteArray &converted, bool &unicode)
{
    return textOfFile(bytes, converted, &unicode);
}

CardsRead parseCardText(QByteArrayView text, bool unicode, const std::function<void(Card &&)> &take, ReadCost *cost)
{
    return Reader(text, unicode, cost).run(take);
}

std::vector<qsizetype> cardTextCuts(QByteArrayView text, qsizetype partBytes)
{
    std::vector<qsizetype> cuts{0};
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype from = partBytes;
    while (from < n) {
        // A line begins after every LF, whatever came before it.
        const void *lf = std::memchr(p + from, '\n', static_cast<size_t>(n - from));
        if (!lf)
            break;
        Lines lines(text.sliced(static_cast<const char *>(lf) - p + 1), nullptr);
        bool afterEnd = false; // the last line that is not blank was an END line at its line's start
        qsizetype cut = -1;
        for (size_t i = 0; lines.has(i); ++i) {
            const QByteArrayView line = lines[i];
            const qsizetype lineStart = line.data() - p;
            if (trimmedView(line).isEmpty())
                continue;
            const bool atStart = !isBlank(line.front());
            if (afterEnd && atStart && isBeginLine(line)) {
                cut = lineStart;
                break;
            }
            afterEnd = atStart && isEndLine(line);
            lines.forgetBefore(i);
        }
        if (cut < 0)
            break;
        cuts.push_back(cut);
        from = cut + partBytes;
    }
    return cuts;
}

bool isValidName(QStringView name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
    });
}

QString unescapeText(QStringView raw, Version version)
{
    return unescapeImpl(raw, version);
}

QStringList splitComponents(QStringView raw, Version version)
{
    return splitUnescaped(raw, u';', version);
}

QStringList splitList(QStringView raw, Version version)
{
    return splitUnescaped(raw, u',', version);
}

QString toModernRaw(QStringView raw, Version from)
{
    if (from != Version::V21)
        return raw.toString();
    QString out;
    out.reserve(raw.size() + 8);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'\\') {
            if (i + 1 < raw.size() && raw[i + 1] == u';') {
                out += u"\\;";
                ++i;
            } else {
                out += u"\\\\";
            }
        } else if (c == u'\r') {
            out += u"\\n";
            if (i + 1 < raw.size() && raw[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += u"\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// ---- value helpers for writing ---------------------------------------------

QString escapeText(QStringView text)
{
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\\' || c == u',' || c == u';' || c == u'\r' || c == u'\n';
    });
    if (plain)
        return text.toString();
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u',')
            out += u"\\,";
        else if (c == u';')
            out += u"\\;";
        else if (c == u'\r') {
            out += u"\\n";
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n')
            out += u"\\n";
        else
            out += c;
    }
    return out;
}

QString joinComponents(const QStringList &components)
{
    QString out;
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (i > 0)
            out += u';';
        out += escapeText(components[i]);
    }
    return out;
}

QString joinList(const QStringList &items)
{
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += u',';
        out += escapeText(items[i]);
    }
    return out;
}

// ---- CardWriter ------------------------------------------------------------

void CardWriter::beginCard()
{
    m_out.append("BEGIN:VCARD\r\n");
    m_out.append(m_version == Version::V40 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n");
}

void CardWriter::add(const Property &property)
{
    // BEGIN, END and VERSION are the card's structure, written by
    // beginCard() and endCard() alone; a name that is not a valid name is
    // never written as another one.
    if (!isValidName(property.name) || isStructureName(property.name)
        || (!property.group.isEmpty() && !isValidName(property.group)))
        return;
    const bool v40 = m_version == Version::V40;
    QByteArray line;
    line.reserve(64 + property.value.size() + property.data.size() * 4 / 3);
    if (!property.group.isEmpty()) {
        appendName(line, property.group);
        line.append('.');
    }
    appendName(line, property.name);
    for (const Parameter &p : property.params) {
        if (!isValidName(p.name) || p.name.compare(u"ENCODING", Qt::CaseInsensitive) == 0
            || p.name.compare(u"CHARSET", Qt::CaseInsensitive) == 0)
            continue;
        if (property.binary && v40 && p.name.compare(u"VALUE", Qt::CaseInsensitive) == 0)
            continue;
        line.append(';');
        appendName(line, p.name);
        line.append('=');
        for (qsizetype i = 0; i < p.values.size(); ++i) {
            if (i > 0)
                line.append(',');
            appendParamValue(line, p.values[i]);
        }
    }
    if (property.binary) {
        if (v40) {
            line.append(";VALUE=uri:data:");
            line.append(mediaTypeOf(property).toUtf8());
            line.append(";base64,");
        } else {
            line.append(";ENCODING=b:");
        }
        line.append(property.data.toBase64());
    } else {
        line.append(':');
        appendTextValue(line, property.value);
    }
    appendFolded(m_out, line);
}

void CardWriter::endCard()
{
    m_out.append("END:VCARD\r\n");
}

QString utf8Text(QByteArrayView v)
{
    if (!v.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(v);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(v);
}

} // namespace vcard
