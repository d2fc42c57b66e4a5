/*
 * Everything here is made from one stream of seeded random numbers, so the order in which draws
 * are taken decides the output as much as the pools do. syntheticContacts and syntheticCards each
 * start a Draw from the seed and hand it by reference through contact() or appendCard() and their
 * helpers, one contact after another. fillStore encodes the records and passes them to the
 * database in one call, while importCards writes the cards to a temporary file and sends that
 * through the import. Adding, removing or moving a draw, or editing a pool, changes the data that
 * an existing seed gives.
 */
#include "bench/SyntheticContacts.h"

#include "data/FieldCatalogue.h"
#include "data/OleDate.h"
#include "data/PimAccess.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "device/Files.h"
#include "device/InfraredFolder.h"
#include "device/PimService.h"
#include "filters/ContactExchange.h"

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <random>

namespace {

// Draws from a seeded std::mt19937 with distributions of our own, so that the
// numbers are the same with every standard library.
class Draw
{
public:
    explicit Draw(std::uint32_t seed) : m_engine(seed) {}

    // A number in 0..n-1 (n > 0).
    int below(int n)
    {
        // Scales one 32-bit draw to the range by multiplying and keeping the upper half: with n =
        // 10, a draw of 0x80000000 gives 5. The 64-bit product cannot overflow, and exactly one
        // number is taken from the engine per call.
        return static_cast<int>((static_cast<std::uint64_t>(m_engine()) * static_cast<std::uint64_t>(n)) >> 32);
    }
    // Both ends are included, so between(2, 3) is 2 + below(2). It needs high >= low, and takes a
    // draw even when the two are equal.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True with a chance of `percent` in 100.
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the pool, not a copy. The pool's size enters the scaling, so one
    // more entry can change what the same draw picks.
    template<typename T, size_t N>
    const T &pick(const std::array<T, N> &pool) { return pool[static_cast<size_t>(below(static_cast<int>(N)))]; }
    // Kept as text so that leading zeros survive; a count of 0 gives an empty text and takes no
    // draw.
    QString digits(int count)
    {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QChar(u'0' + below(10));
        return out;
    }

private:
    // The only state behind the data; every draw moves it on, so each value depends on all the
    // draws before it.
    std::mt19937 m_engine;
};

using Pool = const char16_t *;

constexpr std::array<Pool, 40> FirstNames = {
    u"Élodie", u"José", u"Łukasz", u"Søren", u"Zoë", u"Björn", u"François", u"Chloé", u"Jürgen", u"Agnès",
    u"Anaïs", u"Ramón", u"Małgorzata", u"Håkon", u"Çağla", u"Renée", u"Ana", u"Maria", u"John", u"Emily",
    u"Michael", u"Sarah", u"David", u"Wei", u"Priya", u"Ahmed", u"Olga", u"James", u"Linda", u"Robert",
    u"Patricia", u"Thomas", u"Jennifer", u"Kenji", u"Fatima", u"Liam", u"Noah", u"Grace", u"Oliver", u"Mia"};

constexpr std::array<Pool, 40> LastNames = {
    u"Müller", u"Ødegaard", u"García", u"Núñez", u"O'Brien", u"Dvořák", u"Schröder", u"Çelik", u"Łęcki",
    u"Lefèvre", u"Ångström", u"Gómez", u"Smith", u"Johnson", u"Nguyen", u"Kowalski", u"Brown", u"Lee",
    u"Williams", u"van der Berg", u"Jones", u"Miller", u"Davis", u"Wilson", u"Anderson", u"Taylor", u"Thomas",
    u"Moore", u"Martin", u"Jackson", u"Thompson", u"White", u"Harris", u"Clark", u"Lewis", u"Robinson",
    u"Walker", u"Young", u"Allen", u"King"};

constexpr std::array<Pool, 10> MiddleNames = {u"Anne", u"J.", u"Marie", u"Lee", u"Émile", u"Grace", u"R.",
                                              u"Louise", u"Alexander", u"Maël"};
constexpr std::array<Pool, 6> Titles = {u"Mr.", u"Ms.", u"Mrs.", u"Dr.", u"Prof.", u"Mx."};
constexpr std::array<Pool, 5> Suffixes = {u"Jr.", u"Sr.", u"II", u"III", u"PhD"};

constexpr std::array<Pool, 24> Companies = {
    u"Acme Corporation", u"Northwind Traders", u"Café Müller GmbH", u"Fjällbacka Outfitters", u"Blue Yonder Airlines",
    u"Contoso Pharmaceuticals", u"Société Générale des Eaux", u"Tailspin Toys", u"Wide World Importers",
    u"Łódź Textiles", u"Ørsted Wind Partners", u"Proseware, Inc.", u"Litware", u"Fourth Coffee",
    u"Adventure Works", u"Alpine Ski House", u"Coho Winery", u"Graphic Design Institute", u"Humongous Insurance",
    u"Lucerne Publishing", u"Margie's Travel", u"Trey Research", u"Woodgrove Bank", u"Zürich Instruments AG"};
constexpr std::array<Pool, 10> JobTitles = {u"Sales Manager", u"Engineer", u"Director", u"Accountant", u"Buyer",
                                            u"Chef de projet", u"Consultant", u"Owner", u"Analyst", u"Designer"};
constexpr std::array<Pool, 6> Departments = {u"Sales", u"Research", u"Finance", u"Purchasing", u"Marketing", u"IT"};

constexpr std::array<Pool, 12> Categories = {u"Business", u"Personal", u"Holiday Cards", u"Family", u"Golf",
                                             u"Friends", u"Suppliers", u"VIP", u"Gifts", u"Clients",
                                             u"Book Club", u"Neighbours"};

constexpr std::array<Pool, 12> Streets = {u"Main Street", u"Rue de la Paix", u"Königstraße", u"Oak Avenue",
                                          u"High Street", u"Calle Mayor", u"Elm Road", u"Storgatan",
                                          u"Park Lane", u"Via Roma", u"Maple Drive", u"Ulica Długa"};
// A city with what its addresses need, kept together so that city, state, country and form of
// postal code agree.
struct Place
{
    Pool city;
    // Empty where addresses are made without a state; never null, because address() reads its
    // first character.
    Pool state;
    Pool country;
    // Number of digits in the postal code; 0 selects the form with letters in postalCode().
    int postalDigits;
};
constexpr std::array<Place, 10> Places = {{{u"San Francisco", u"CA", u"USA", 5},
                                           {u"Seattle", u"WA", u"USA", 5},
                                           {u"New York", u"NY", u"USA", 5},
                                           {u"London", u"", u"United Kingdom", 0},
                                           {u"Paris", u"", u"France", 5},
                                           {u"München", u"BY", u"Deutschland", 5},
                                           {u"Kraków", u"", u"Polska", 5},
                                           {u"Göteborg", u"", u"Sverige", 5},
                                           {u"Montréal", u"QC", u"Canada", 0},
                                           {u"Sevilla", u"", u"España", 5}}};

constexpr std::array<Pool, 6> NoteTexts = {u"Met at the trade fair.", u"Prefers calls after 10 am.",
                                           u"Allergic to peanuts — remember for the dinner.",
                                           u"Birthday gift: a book.", u"Parle français et anglais.",
                                           u"Owes me lunch. ☺"};

// The pool texts end in a zero character, which is where fromUtf16 stops when it is given no
// length.
QString s(Pool text) { return QString::fromUtf16(text); }

// A lower-case ASCII form of a name for addresses: accents dropped, letters
// without a decomposition spelled out, anything else removed.
QString asciiWord(const QString &name)
{
    QString out;
    // Form D splits an accented letter into its base letter and a combining mark; the mark matches
    // no branch below and so falls away. "Müller" becomes "muller", "O'Brien" becomes "obrien" and
    // "van der Berg" becomes "vanderberg".
    for (const QChar c : name.normalized(QString::NormalizationForm_D)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            out += c.toLower();
        else if (u == u'Ø' || u == u'ø')
            out += u'o';
        else if (u == u'Ł' || u == u'ł')
            out += u'l';
        else if (u == u'ß')
            out += QStringLiteral("ss");
        else if (u == u'ı')
            out += u'i';
    }
    return out;
}

// Telephones in the formats people type: North American with area code,
// international, local, and sometimes nothing at all.
QString telephone(Draw &draw)
{
    // The case labels are weights in tenths: four for the area code form, two for +44, one for
    // +33, two for local numbers and one for an empty text.
    switch (draw.below(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
        return QStringLiteral("(%1) 555-01%2").arg(draw.between(201, 989)).arg(draw.digits(2));
    case 4:
    case 5:
        return QStringLiteral("+44 20 7946 0%1").arg(draw.digits(3));
    case 6:
        return QStringLiteral("+33 1 %1 %2 %3 %4").arg(draw.digits(2), draw.digits(2), draw.digits(2), draw.digits(2));
    case 7:
    case 8:
        return QStringLiteral("555-01%1").arg(draw.digits(2));
    default:
        return QString();
    }
}

// Sets the telephone `ident` most of the time; an empty text is stored as
// such, so both missing and empty values occur.
void maybeTelephone(Draw &draw, ContactRecord &record, std::uint16_t ident, int percent)
{
    // The chance is drawn even when percent is 0, so such a call sets nothing but still moves the
    // stream on by one.
    if (draw.chance(percent))
        record.setText(ident, telephone(draw));
}

// The postal code of an address in `place`: its digits, or a letter, a digit,
// a blank, a digit and two letters. The draws come one by one in a fixed
// order (the one the demo data was first made with), whatever the compiler.
QString postalCode(Draw &draw, const Place &place)
{
    if (place.postalDigits > 0)
        return draw.digits(place.postalDigits);
    // One draw for each letter, A to Z.
    const auto letter = [&draw] { return QChar(u'A' + draw.below(26)); };
    // The names give the place in the finished code, not the order of drawing. For "A1 2BC" the
    // draws come as C, B, A, 2, 1; putting these lines into reading order would change the data of
    // every seed.
    const QChar sixth = letter();
    const QChar fifth = letter();
    const QChar first = letter();
    const QString fourth = draw.digits(1);
    const QString second = draw.digits(1);
    return first + second + u' ' + fourth + fifth + sixth;
}

// The idents must come in the order street, city, state, postal code, country, since they are used
// by position alone.
void address(Draw &draw, ContactRecord &record, std::array<std::uint16_t, 5> idents)
{
    const Place &place = draw.pick(Places);
    record.setText(idents[0], QStringLiteral("%1 %2").arg(draw.between(1, 2400)).arg(s(draw.pick(Streets))));
    record.setText(idents[1], s(place.city));
    // Without a state the field is left out altogether rather than stored empty.
    if (place.state[0] != u'\0')
        record.setText(idents[2], s(place.state));
    record.setText(idents[3], postalCode(draw, place));
    record.setText(idents[4], s(place.country));
}

// Zero to three different names joined with a comma and a blank, such as "Golf, VIP".
QString categories(Draw &draw)
{
    QStringList names;
    const int wanted = draw.below(4);
    // A name already taken is drawn again, so the number of draws varies. The loop can end because
    // the pool holds more different names than the three that can be wanted.
    while (names.size() < wanted) {
        const QString name = s(draw.pick(Categories));
        if (!names.contains(name))
            names.append(name);
    }
    QString text = names.join(QStringLiteral(", "));
    // One text in ten that has names ends in a comma, as in "Golf, VIP,", so readers of the field
    // meet that form too. An empty text takes no draw here.
    if (!text.isEmpty() && draw.chance(10))
        text += u',';
    return text;
}

// Days stop at 28 so that every drawn date exists, February included, without looking up the
// length of the month.
std::int64_t dateTicks(Draw &draw, int fromYear, int toYear)
{
    CalendarDateTime date;
    date.year = draw.between(fromYear, toYear);
    date.month = draw.between(1, 12);
    date.day = draw.between(1, 28);
    return calendarToFileTime(date);
}

// The text in UTF-8, a zero byte, then 2 to 12 random bytes. Those bytes may be zero themselves,
// so it is the first zero that ends the text.
QByteArray note(Draw &draw)
{
    QByteArray stream = s(draw.pick(NoteTexts)).toUtf8();
    stream.append('\0');
    const int extra = draw.between(2, 12);
    for (int i = 0; i < extra; ++i)
        stream.append(static_cast<char>(draw.below(256)));
    return stream;
}

// Makes one contact; which draws are taken depends on the earlier ones, so contacts use different
// numbers of them.
ContactRecord contact(Draw &draw)
{
    ContactRecord record;
    const bool companyOnly = draw.chance(7);
    // A company-only contact has its company without a second draw. Together about 67 in 100
    // contacts have one: 7, and 65 % of the other 93.
    const bool hasCompany = companyOnly || draw.chance(65);
    QString first;
    QString last;
    if (!companyOnly) {
        first = s(draw.pick(FirstNames));
        last = s(draw.pick(LastNames));
        // Only the first name is ever cleared. A person therefore always has a last name, on which
        // the file-as name and the e-mail address below rely.
        if (draw.chance(5))
            first.clear(); // some people are known by one name
        if (draw.chance(15))
            record.setText(PropId::Title, s(draw.pick(Titles)));
        if (!first.isEmpty())
            record.setText(PropId::FirstName, first);
        if (draw.chance(20))
            record.setText(PropId::MiddleName, s(draw.pick(MiddleNames)));
        record.setText(PropId::LastName, last);
        if (draw.chance(5))
            record.setText(PropId::Suffix, s(draw.pick(Suffixes)));
    }
    QString company;
    if (hasCompany) {
        company = s(draw.pick(Companies));
        record.setText(PropId::Company, company);
        if (!companyOnly) {
            if (draw.chance(60))
                record.setText(PropId::JobTitle, s(draw.pick(JobTitles)));
            if (draw.chance(40))
                record.setText(PropId::Department, s(draw.pick(Departments)));
        }
    }
    // The company is the file-as name for company-only contacts and for about one in ten people
    // who have a company. The others get "Smith, John", or just "Smith" without a first name.
    if (companyOnly || (hasCompany && draw.chance(10)))
        record.setText(PropId::FileAs, company);
    else
        record.setText(PropId::FileAs, first.isEmpty() ? last : last + QStringLiteral(", ") + first);

    // Company-only contacts get no home telephone, though the chance of 0 still costs its draw.
    maybeTelephone(draw, record, PropId::HomeTel, companyOnly ? 0 : 70);
    maybeTelephone(draw, record, PropId::BusinessTel, hasCompany ? 85 : 15);
    maybeTelephone(draw, record, PropId::MobileTel, companyOnly ? 5 : 60);
    if (hasCompany && draw.chance(20))
        record.setText(PropId::BusinessFax, telephone(draw));

    // Only the first word of the company is used: "Café Müller GmbH" gives "cafe.example.com", and
    // "Proseware, Inc." gives "proseware.example.com" because asciiWord drops the comma.
    const QString domain = hasCompany ? asciiWord(company.section(u' ', 0, 0)) + QStringLiteral(".example.com")
                                      : QStringLiteral("mail.example.net");
    if (draw.chance(80)) {
        // "info" for a company, otherwise "john.smith", or "smith" when there is no first name.
        const QString local = companyOnly ? QStringLiteral("info")
                                          : (first.isEmpty() ? asciiWord(last)
                                                             : asciiWord(first) + u'.' + asciiWord(last));
        record.setText(PropId::Email1, local + u'@' + domain);
        if (draw.chance(20))
            record.setText(PropId::Email2, asciiWord(last.isEmpty() ? company : last) +
                                               QString::number(draw.between(1, 99)) +
                                               QStringLiteral("@post.example.org"));
    }
    if (hasCompany && draw.chance(50))
        record.setText(PropId::WebPage, QStringLiteral("https://www.") + domain + u'/');
    else if (draw.chance(5))
        record.setText(PropId::WebPage, QStringLiteral("www.") + asciiWord(last) + QStringLiteral(".example.org"));

    if (!companyOnly && draw.chance(60))
        address(draw, record, {PropId::HomeStreet, PropId::HomeCity, PropId::HomeState, PropId::HomePostalCode,
                               PropId::HomeCountry});
    if (hasCompany && draw.chance(60))
        address(draw, record, {PropId::BusinessStreet, PropId::BusinessCity, PropId::BusinessState,
                               PropId::BusinessPostalCode, PropId::BusinessCountry});

    const QString categoryText = categories(draw);
    // With no names drawn, half of the contacts get an empty categories field and half get none,
    // so both cases occur.
    if (!categoryText.isEmpty() || draw.chance(50))
        record.setText(device::CategoriesPropertyIdent, categoryText);

    if (!companyOnly && draw.chance(30))
        record.setFileTime(PropId::Birthday, dateTicks(draw, 1940, 2005));
    if (!companyOnly && draw.chance(15))
        record.setFileTime(PropId::Anniversary, dateTicks(draw, 1965, 2020));
    if (!companyOnly && draw.chance(10))
        record.setText(PropId::Spouse, s(draw.pick(FirstNames)));
    if (draw.chance(20))
        record.setBlob(PropId::Note, note(draw));
    return record;
}

// The cards: vCard 3.0 as phones and other address books export them, with
// the forms such programs use (TYPE lists with VOICE and INTERNET, a PRODID of
// their own, notes of several lines), so that an import keeps what a real one
// keeps with each contact.

constexpr std::array<const char *, 4> Producers = {"-//Example Phone Works//Contacts 4.2//EN",
                                                   "-//Harbour Mail//Address Book 2.1//EN",
                                                   "-//Fernwood Sync//Cards 9.0.3//EN",
                                                   "-//Quill Office//People 16//EN"};

constexpr std::array<Pool, 14> NoteLines = {
    u"Met at the trade fair in Hannover.", u"Prefers calls after 10 am, never on Fridays.",
    u"Allergic to peanuts — remember for the dinner.", u"Birthday gift last year: a book on sailing.",
    u"Parle français et anglais; un peu d'allemand.", u"Owes me lunch. ☺", u"Two children: Léa and Tomás.",
    u"Assistant handles the calendar; write to the office address.",
    u"Moved in spring, the old number still rings at home.", u"Referred by the bank's branch in Zürich.",
    u"Wants the quarterly figures by e-mail, not on paper.", u"Plays golf on Sundays; handicap 14.",
    u"Orders usually arrive in the first week of the month.", u"Vegetarian. Likes the café near the station."};

// A vCard 3.0 text value: backslash, comma, semicolon and line breaks escaped.
QString escaped(const QString &value)
{
    QString out;
    // Room for a few escapes; a value that needs more simply makes the string grow.
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        // These three keep their character after the backslash, so "Proseware, Inc." becomes
        // "Proseware\, Inc.". A line break is instead replaced by a backslash and the letter n.
        if (c == u'\\' || c == u',' || c == u';')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

// Appends `line` to `out`, folded as 3.0 asks: lines of at most 75 octets,
// each continuation starting with a blank, never inside a UTF-8 sequence.
void appendLine(QByteArray &out, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    qsizetype start = 0;
    // The first line may hold 75 octets; later ones hold 74, because the blank that starts a
    // continuation counts towards the limit.
    qsizetype room = 75;
    while (bytes.size() - start > room) {
        qsizetype end = start + room;
        // Steps back while the cut would fall before a UTF-8 continuation byte (10xxxxxx). If "é"
        // fills bytes 74 and 75, the cut moves from 75 to 74 and the whole letter starts the next
        // line. Reading bytes[end] is in range because the outer condition leaves at least one
        // byte beyond it.
        while (end > start && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            --end;
        out.append(bytes.constData() + start, end - start);
        out.append("\r\n ");
        start = end;
        room = 74;
    }
    // What remains fits the current room; an empty line comes out as the line break alone.
    out.append(bytes.constData() + start, bytes.size() - start);
    out.append("\r\n");
}

// 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12, taken from the seeded stream so that the
// UIDs repeat with the seed.
QString uuid(Draw &draw)
{
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    QString out;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            out += u'-';
        // Drawn for the fixed version digit too, so a UUID always costs 32 draws.
        int digit = draw.below(16);
        // Digit 12 is the version. Digit 16 carries the variant and must be 8, 9, a or b: a draw
        // of 13 keeps its low two bits, 1, and becomes 9.
        if (i == 12)
            digit = 4; // a version-4 UUID
        else if (i == 16)
            digit = 8 + (digit & 3);
        out += QChar(Hex[digit]);
    }
    return out;
}

// One card. Nearly every card has a UID, N, FN, ORG, two or three TEL, EMAIL,
// ADR, BDAY, CATEGORIES and a NOTE of a few lines, with what real books show
// now and then: a field left empty or missing, a company and no person,
// accents, a second e-mail address.
void appendCard(Draw &draw, QByteArray &out)
{
    const bool companyOnly = draw.chance(5);
    // These stay empty for a company-only card, and the lines below tell the cases apart by that.
    QString first, middle, last, title, suffix;
    if (!companyOnly) {
        first = s(draw.pick(FirstNames));
        last = s(draw.pick(LastNames));
        if (draw.chance(4))
            first.clear();
        if (draw.chance(15))
            middle = s(draw.pick(MiddleNames));
        if (draw.chance(8))
            title = s(draw.pick(Titles));
        if (draw.chance(3))
            suffix = s(draw.pick(Suffixes));
    }
    // The condition is the whole of "companyOnly or the chance", so a card without a person always
    // has a company to show.
    const QString company = companyOnly || draw.chance(70) ? s(draw.pick(Companies)) : QString();
    // Never set without a company, so the ORG line cannot consist of a department alone.
    const QString department = !company.isEmpty() && draw.chance(30) ? s(draw.pick(Departments)) : QString();

    out.append("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    // The 4 must match the size of Producers.
    appendLine(out, QStringLiteral("PRODID:") + QLatin1String(Producers[static_cast<size_t>(draw.below(4))]));
    appendLine(out, QStringLiteral("UID:") + uuid(draw));
    // All five parts are filled in one call, so a percent sign in a name could not be taken for a
    // later placeholder. A company-only card gives "N:;;;;".
    appendLine(out, QStringLiteral("N:%1;%2;%3;%4;%5")
                        .arg(escaped(last), escaped(first), escaped(middle), escaped(title), escaped(suffix)));
    // FN must not be empty, so the company takes the place of a missing person. Title and suffix
    // appear in N only.
    QStringList shown;
    for (const QString *part : {&first, &middle, &last})
        if (!part->isEmpty())
            shown.append(*part);
    appendLine(out, QStringLiteral("FN:") + escaped(shown.isEmpty() ? company : shown.join(u' ')));
    // The semicolon between company and department is added after escaping, since it separates the
    // parts: "ORG:Proseware\, Inc.;Sales".
    if (!company.isEmpty() || draw.chance(3)) // now and then an empty ORG
        appendLine(out, QStringLiteral("ORG:") + escaped(company) +
                            (department.isEmpty() ? QString() : u';' + escaped(department)));
    if (!company.isEmpty() && !companyOnly && draw.chance(55))
        appendLine(out, QStringLiteral("TITLE:") + escaped(s(draw.pick(JobTitles))));

    // Two or three numbers, the first marked as preferred now and then; most
    // exporters add VOICE to every voice number, some write the kind alone.
    static constexpr const char *Kinds[] = {"CELL", "HOME", "WORK", "WORK,FAX"};
    // Drawn once for the card, so its numbers all follow the habit of one exporter.
    const bool voice = draw.chance(70);
    const int numbers = draw.between(2, 3);
    // An index into Kinds: companies start at WORK, people at CELL, HOME or WORK, so the first
    // number is never a fax.
    int kind = companyOnly ? 2 : draw.below(3);
    // Moving on by one or two of the four kinds means neighbouring numbers differ in kind, though
    // a third can match the first, as in 0, 2, 0. The step also runs after the last number, and
    // its draw is part of the sequence.
    for (int i = 0; i < numbers; ++i, kind = (kind + 1 + draw.below(2)) % 4) {
        const QString number = telephone(draw); // sometimes empty
        // VOICE is left off kind 3, the fax, and PREF can come only with the first number. A full
        // line reads "TEL;TYPE=CELL,VOICE,PREF:555-0142".
        appendLine(out, QStringLiteral("TEL;TYPE=%1%2%3:%4")
                            .arg(QLatin1String(Kinds[kind]), QLatin1String(voice && kind < 3 ? ",VOICE" : ""),
                                 QLatin1String(i == 0 && draw.chance(30) ? ",PREF" : ""), number));
    }

    const QString domain = company.isEmpty() ? QStringLiteral("mail.example.net")
                                             : asciiWord(company.section(u' ', 0, 0)) + QStringLiteral(".example.com");
    if (draw.chance(93)) {
        const QString local = companyOnly ? QStringLiteral("info")
                                          : (first.isEmpty() ? asciiWord(last) : asciiWord(first) + u'.' + asciiWord(last));
        appendLine(out, QStringLiteral("EMAIL;TYPE=INTERNET,%1:%2@%3")
                            .arg(company.isEmpty() ? QLatin1String("HOME") : QLatin1String("WORK"), local, domain));
        if (draw.chance(20))
            appendLine(out, QStringLiteral("EMAIL;TYPE=INTERNET,HOME:%1%2@post.example.org")
                                .arg(asciiWord(last.isEmpty() ? company : last))
                                .arg(draw.between(1, 99)));
    }

    if (draw.chance(92)) {
        const Place &place = draw.pick(Places);
        // Drawn in a statement of its own, which fixes its draws before those of the house number
        // and street.
        const QString postal = postalCode(draw, place);
        // The two empty parts in front are the post office box and the extended address. An empty
        // state keeps its semicolon so that later parts hold their places: ";;12 High
        // Street;London;;A1 2BC;United Kingdom".
        appendLine(out, QStringLiteral("ADR;TYPE=%1:;;%2;%3;%4;%5;%6")
                            .arg(company.isEmpty() ? QLatin1String("HOME") : QLatin1String("WORK"),
                                 escaped(QStringLiteral("%1 %2").arg(draw.between(1, 2400)).arg(s(draw.pick(Streets)))),
                                 escaped(s(place.city)), escaped(s(place.state)), postal, escaped(s(place.country))));
    }
    // Month and day are padded to two digits, as in 1987-03-07.
    if (!companyOnly && draw.chance(90))
        appendLine(out, QStringLiteral("BDAY:%1-%2-%3")
                            .arg(draw.between(1940, 2005))
                            .arg(draw.between(1, 12), 2, 10, QLatin1Char('0'))
                            .arg(draw.between(1, 28), 2, 10, QLatin1Char('0')));

    QStringList names;
    // Draws again on a repeated name, as categories() does, but never adds a trailing comma.
    for (const int wanted = draw.below(4); names.size() < wanted;) {
        const QString name = s(draw.pick(Categories));
        if (!names.contains(name))
            names.append(name);
    }
    if (!names.isEmpty() || draw.chance(50)) {
        // Each name is escaped before joining, so that the commas between names stay plain
        // separators.
        for (QString &name : names)
            name = escaped(name);
        appendLine(out, QStringLiteral("CATEGORIES:") + names.join(u','));
    }

    if (draw.chance(80)) {
        QStringList lines;
        // Unlike the categories, lines are not checked for repeats, so a note may hold the same
        // one twice.
        for (const int wanted = draw.between(1, 3); lines.size() < wanted;)
            lines.append(s(draw.pick(NoteLines)));
        // The line breaks are escaped after joining, which makes the note a single content line
        // that appendLine can fold.
        appendLine(out, QStringLiteral("NOTE:") + escaped(lines.join(u'\n')));
    }
    out.append("END:VCARD\r\n");
}

} // namespace

std::vector<ContactRecord> syntheticContacts(int count, std::uint32_t seed)
{
    std::vector<ContactRecord> records;
    // Also keeps a negative count from turning into a huge size in the reserve below.
    if (count <= 0)
        return records;
    records.reserve(static_cast<size_t>(count));
    // One stream serves all contacts, so a smaller count with the same seed gives the first
    // contacts of a larger one.
    Draw draw(seed);
    for (int i = 0; i < count; ++i)
        records.push_back(contact(draw));
    return records;
}

Status fillStore(device::Device &device, int count, std::uint32_t seed)
{
    // Opened before anything is made, so a device that fails to open costs no generation.
    if (Status status = device.open(); !status)
        return status;
    std::vector<QByteArray> encoded;
    // syntheticContacts accepts a negative count, but reserve needs it raised to 0 first.
    encoded.reserve(static_cast<size_t>(std::max(count, 0)));
    for (const ContactRecord &record : syntheticContacts(count, seed))
        encoded.push_back(record.encoded());
    return device.database()->addMany(encoded);
}

QByteArray syntheticCards(int count, std::uint32_t seed)
{
    QByteArray out;
    if (count <= 0)
        return out;
    // About 520 bytes a card, an estimate that spares most regrowth. The count is widened before
    // multiplying, because 5 000 000 cards would already exceed a 32-bit int.
    out.reserve(static_cast<qsizetype>(count) * 520);
    Draw draw(seed);
    for (int i = 0; i < count; ++i)
        appendCard(draw, out);
    return out;
}

Status importCards(device::Device &device, int count, std::uint32_t seed)
{
    // Nothing to import counts as success, and the device is not touched.
    if (count <= 0)
        return Status::ok();
    PimAccess pim;
    if (Status status = pim.logon(device); !status)
        return status;
    // Removes the folder and the card file when it goes out of scope, on the error returns as
    // well, so it has to live until the import is done.
    QTemporaryDir folder;
    if (!folder.isValid())
        return Status::ioError(QStringLiteral("No temporary folder for the cards could be made."));
    const QString file = folder.filePath(QStringLiteral("cards.vcf"));
    if (Status status = writeSyntheticCards(file, count, seed); !status)
        return status;
    exchange::ImportOutcome outcome;
    if (Status status = exchange::importFiles(pim, {file}, outcome); !status)
        return status;
    // An import that reports success but took a different number of cards is still an error here,
    // so a caller can rely on the count it asked for.
    if (outcome.contacts != count)
        return Status::error(Status::Code::InvalidArgument,
                             QStringLiteral("Only %1 of %2 cards were imported.").arg(outcome.contacts).arg(count));
    return Status::ok();
}

Status writeSyntheticCards(const QString &path, int count, std::uint32_t seed)
{
    // The cards are made in memory first because their size is known only then; above the limit,
    // nothing is written to the path.
    const QByteArray cards = syntheticCards(count, seed);
    if (cards.size() > device::MaxVCardFileSize)
        return Status::error(Status::Code::InvalidArgument,
                             QStringLiteral("%1 cards take %2 bytes, more than one file an import reads.")
                                 .arg(count)
                                 .arg(cards.size()));
    return device::writeFileAtomically(path, cards);
}
