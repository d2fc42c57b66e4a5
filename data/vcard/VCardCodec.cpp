#include "data/vcard/VCardCodec.h"

#include "data/FileAs.h"
#include "data/HugePages.h"
#include "data/OleDate.h"
#include "data/Parallel.h"
#include "data/RecordView.h"
#include "data/vcard/CardExtras.h"
#include "data/NoteStream.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace vcard {

namespace {

using namespace PropId;

// The catalogue's text fields, each with its place in the reader's arrays.
constexpr std::array<std::uint16_t, 43> TextIdents{
    FileAs, LastName, FirstName, Title, MiddleName, Suffix, Company, JobTitle, Department, AssistantName,
    OfficeLocation, HomeTel, Home2Tel, HomeFax, BusinessTel, Business2Tel, BusinessFax, AssistantTel,
    MobileTel, Pager, Mobile2Tel, SatelliteTel, HomeStreet, HomeCity, HomeState, HomePostalCode, HomeCountry,
    BusinessStreet, BusinessCity, BusinessState, BusinessPostalCode, BusinessCountry, OtherStreet, OtherCity,
    OtherState, OtherPostalCode, OtherCountry, Email1, Email2, Email3, WebPage, Spouse, Children};
constexpr int TextCount = int(TextIdents.size());

// A single text field longer than this is cut to it; the whole property is
// kept with the extras, so nothing is lost.
constexpr qsizetype MaxFieldLength = 65536;

// Every text field's ident lies in 0x3A00..0x40FF: a table over that range
// gives its place without a search.
constexpr std::uint16_t TextIdentBase = 0x3A00;
// Built at compile time, so an ident outside the table's range stops the build instead of reaching
// a wrong entry at run time. The 0x0700 entries reach exactly from 0x3A00 to 0x40FF, and a signed
// byte is wide enough for 43 places.
constexpr std::array<std::int8_t, 0x0700> TextIndexTable = [] {
    std::array<std::int8_t, 0x0700> table{};
    // Zero is a real place (FileAs has it), so idents that are not text fields need -1 as their
    // mark.
    for (auto &entry : table)
        entry = -1;
    for (int i = 0; i < TextCount; ++i)
        table[TextIdents[i] - TextIdentBase] = std::int8_t(i);
    return table;
}();

int textIndex(std::uint16_t ident)
{
    // The subtraction is done in int, so an ident below the base gives a negative offset rather
    // than a large unsigned one. Idents outside the range get -1, the same answer as an unused
    // entry inside it.
    const int offset = int(ident) - TextIdentBase;
    return offset >= 0 && offset < int(TextIndexTable.size()) ? TextIndexTable[offset] : -1;
}

// The fields each slot's property carries, in the order of its builder's
// values (N: its components; ADR: components 3..7).
struct SlotFields
{
    // Six is what the largest slot, FormattedName, needs. The value arrays in CardReader::read and
    // CardWriterJob::write have the same size, so a slot with more fields means enlarging all
    // three.
    std::array<std::uint16_t, 6> idents{};
    int count = 0;
};

// The order of idents here is a contract: fill, buildSlot and the writer pair values with idents
// by position. For N it is also the order of the components in the property, so swapping two
// idents would swap the data on import and on export.
SlotFields slotFields(Slot slot)
{
    switch (slot) {
    case Slot::Name: return {{LastName, FirstName, MiddleName, Title, Suffix}, 5};
    // FileAs comes sixth because composeFormattedName joins the first five values and falls back
    // to the last one. Title stands first here but fourth in N, as the displayed name starts with
    // it.
    case Slot::FormattedName: return {{Title, FirstName, MiddleName, LastName, Suffix, FileAs}, 6};
    case Slot::Organisation: return {{Company, Department}, 2};
    case Slot::JobTitle: return {{PropId::JobTitle}, 1};
    case Slot::HomeTel: return {{PropId::HomeTel}, 1};
    case Slot::BusinessTel: return {{PropId::BusinessTel}, 1};
    case Slot::Home2Tel: return {{PropId::Home2Tel}, 1};
    case Slot::Business2Tel: return {{PropId::Business2Tel}, 1};
    case Slot::MobileTel: return {{PropId::MobileTel}, 1};
    case Slot::Mobile2Tel: return {{PropId::Mobile2Tel}, 1};
    case Slot::HomeFax: return {{PropId::HomeFax}, 1};
    case Slot::BusinessFax: return {{PropId::BusinessFax}, 1};
    case Slot::Pager: return {{PropId::Pager}, 1};
    case Slot::AssistantTel: return {{PropId::AssistantTel}, 1};
    case Slot::SatelliteTel: return {{PropId::SatelliteTel}, 1};
    case Slot::HomeAddress: return {{HomeStreet, HomeCity, HomeState, HomePostalCode, HomeCountry}, 5};
    case Slot::BusinessAddress:
        return {{BusinessStreet, BusinessCity, BusinessState, BusinessPostalCode, BusinessCountry}, 5};
    case Slot::OtherAddress: return {{OtherStreet, OtherCity, OtherState, OtherPostalCode, OtherCountry}, 5};
    case Slot::Email1: return {{PropId::Email1}, 1};
    case Slot::Email2: return {{PropId::Email2}, 1};
    case Slot::Email3: return {{PropId::Email3}, 1};
    case Slot::WebPage: return {{PropId::WebPage}, 1};
    case Slot::Birthday: return {{PropId::Birthday}, 1};
    case Slot::Anniversary: return {{PropId::Anniversary}, 1};
    case Slot::Categories: return {{PropId::Categories}, 1};
    case Slot::Note: return {{PropId::Note}, 1};
    case Slot::AssistantName: return {{PropId::AssistantName}, 1};
    case Slot::Spouse: return {{PropId::Spouse}, 1};
    case Slot::Children: return {{PropId::Children}, 1};
    case Slot::OfficeLocation: return {{PropId::OfficeLocation}, 1};
    case Slot::FileAs: return {{PropId::FileAs}, 1};
    case Slot::None:
    case Slot::Extension: break;
    }
    // No fields and a count of zero: a pure extra has none, and an Extension names its field
    // through its claim instead.
    return {};
}

// The slot of a field a TEL fills (tel slots only).
constexpr std::array<Slot, 11> TelSlots{Slot::HomeTel,    Slot::BusinessTel,  Slot::Home2Tel,    Slot::Business2Tel,
                                        Slot::MobileTel,  Slot::Mobile2Tel,   Slot::HomeFax,     Slot::BusinessFax,
                                        Slot::Pager,      Slot::AssistantTel, Slot::SatelliteTel};

bool isTelSlot(Slot slot) { return std::find(TelSlots.begin(), TelSlots.end(), slot) != TelSlots.end(); }

// The order of the values matters, since the plain-form check compares them place by place. A card
// with TYPE=FAX,HOME still fills the home fax, but as the plain form is HOME,FAX its property is
// kept as well.
QStringList telTypes(Slot slot)
{
    switch (slot) {
    case Slot::HomeTel:
    case Slot::Home2Tel: return {QStringLiteral("HOME")};
    case Slot::BusinessTel:
    case Slot::Business2Tel: return {QStringLiteral("WORK")};
    case Slot::MobileTel:
    case Slot::Mobile2Tel: return {QStringLiteral("CELL")};
    case Slot::HomeFax: return {QStringLiteral("HOME"), QStringLiteral("FAX")};
    case Slot::BusinessFax: return {QStringLiteral("WORK"), QStringLiteral("FAX")};
    case Slot::Pager: return {QStringLiteral("PAGER")};
    case Slot::AssistantTel: return {QStringLiteral("X-ASSISTANT")};
    case Slot::SatelliteTel: return {QStringLiteral("X-SATELLITE")};
    default: return {};
    }
}

// 4.0 writes type values in lower case, 3.0 in upper case (both read either).
Parameter typeParam(QStringList values, Version version)
{
    if (version == Version::V40)
        for (QString &v : values)
            v = v.toLower();
    return Parameter{QStringLiteral("TYPE"), std::move(values)};
}

// The value must already be in raw form, because nothing is escaped here.
Property textProperty(const QString &name, QString rawValue)
{
    Property p;
    p.name = name;
    p.value = std::move(rawValue);
    return p;
}

// --- dates ---------------------------------------------------------------

// The date part of a vCard date or date-time ("19800322", "1980-03-22",
// "1955-07-19T00:00:00Z", "20090808T1430-0500"); nothing for a date without a
// year, free text or an impossible date.
std::optional<std::int64_t> parseDate(QStringView raw)
{
    raw = raw.trimmed();
    // Everything from the T on is the time and the zone, and both are dropped without conversion:
    // "20090808T1430-0500" becomes "20090808", the day as it was written.
    const qsizetype t = raw.indexOf(u'T');
    if (t >= 0)
        raw = raw.first(t);
    int y = 0, m = 0, d = 0;
    // Accepts ASCII digits only, so a hyphen or sign within a slice fails the date. That matters
    // for eight-character values such as "1980-3-2", which have the right length but no plain
    // year, month and day.
    auto digits = [](QStringView s, int &out) {
        out = 0;
        for (QChar c : s) {
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c.unicode() - '0');
        }
        return true;
    };
    if (raw.size() == 8) {
        if (!digits(raw.sliced(0, 4), y) || !digits(raw.sliced(4, 2), m) || !digits(raw.sliced(6, 2), d))
            return std::nullopt;
    } else if (raw.size() == 10 && raw[4] == u'-' && raw[7] == u'-') {
        if (!digits(raw.sliced(0, 4), y) || !digits(raw.sliced(5, 2), m) || !digits(raw.sliced(8, 2), d))
            return std::nullopt;
    } else {
        // Only the two full forms have a length of 8 or 10 once the time is off. A date without a
        // year such as "--0322" has six characters and ends here.
        return std::nullopt;
    }
    // The store keeps file times; 4501 and later stand for "no date".
    if (y < 1601 || y > 4500 || !QDate::isValid(y, m, d))
        return std::nullopt;
    // Midnight of that day. dateClaim rounds stored dates down to the same moment, so a freshly
    // read date and its claim agree.
    return calendarToFileTime(CalendarDateTime{y, m, d, 0, 0, 0, 0});
}

// 22 March 1980 gives "19800322" in 4.0 and "1980-03-22" in 3.0. The ticks must come from a date
// claim, whose limits keep the year at four digits.
QString formatDate(std::int64_t ticks, Version version)
{
    const CalendarDateTime c = fileTimeToCalendar(ticks);
    return version == Version::V40 ? QString::asprintf("%04d%02d%02d", c.year, c.month, c.day)
                                   : QString::asprintf("%04d-%02d-%02d", c.year, c.month, c.day);
}

// A stored date as a claim value: empty for none (absent, no-date, outside
// the years a card can carry).
QString dateClaim(std::optional<std::int64_t> ticks)
{
    // The empty text doubles as "no date" in buildSlot and in the writer, so a no-date value leads
    // to no BDAY or anniversary property.
    if (!ticks || *ticks >= NoDateFileTime)
        return {};
    const CalendarDateTime c = fileTimeToCalendar(*ticks);
    if (c.year < 1601 || c.year > 4500)
        return {};
    // The time of day is cut off, so two file times within one day give the same claim. A stored
    // 14:30 on the day a card named therefore does not count as an edit, and the kept property
    // stays in use.
    return QString::number(calendarToFileTime(CalendarDateTime{c.year, c.month, c.day, 0, 0, 0, 0}));
}

// --- the plain form of each slot ------------------------------------------

QString composeFormattedName(const QString *v) // title, first, middle, last, suffix, file-as
{
    QString name;
    for (int i = 0; i < 5; ++i) {
        if (v[i].isEmpty())
            continue;
        if (!name.isEmpty())
            name += u' ';
        name += v[i];
    }
    // With title "Dr", first name "Ann" and last name "Lee" the result is "Dr Ann Lee", the empty
    // parts leaving no double blanks. A contact with no name part, such as a company, shows its
    // file-as name, which may itself be empty.
    return name.isEmpty() ? v[5] : name;
}

// Undoes the join the reader makes of several RELATED children. A single child written as "Lee,
// Ann" would split into two here; isPlain then counts two built properties against one original
// and has the original kept.
QStringList splitChildren(const QString &children) { return children.split(QStringLiteral(", ")); }

QString categoriesValue(const QString &categories)
{
    QStringList items = categories.split(u',', Qt::SkipEmptyParts);
    for (QString &item : items)
        item = item.trimmed();
    // SkipEmptyParts drops only pieces of no length. In "Work, , Home" the middle piece is a blank
    // that becomes empty by trimming, so it has to be removed afterwards.
    items.removeAll(QString());
    return joinList(items);
}

// Appends the plain properties of `slot` for the field values `v` (in
// slotFields order; dates as claim values, the note as its typed text) to
// `out`. With `base` (the property the card had) its group, name, parameters
// and the components no field takes are kept. Nothing when every value is
// empty, except N in 3.0 and FN, which a 3.0 card must have.
void buildSlot(Slot slot, const QString *v, Version version, const Property *base, QList<Property> &out)
{
    const SlotFields fields = slotFields(slot);
    bool anyValue = false;
    for (int i = 0; i < fields.count; ++i)
        anyValue = anyValue || !v[i].isEmpty();

    // With a base only the value is replaced, and the parameters stay as the card had them. That
    // is why the callers below add TYPE and VALUE only when there is no base; otherwise they would
    // appear twice. The name argument counts only without a base.
    auto fromBase = [&](const QString &name, QString raw) {
        Property p;
        if (base) {
            p.group = base->group;
            p.name = base->name;
            p.params = base->params;
        } else {
            p.name = name;
        }
        p.value = std::move(raw);
        return p;
    };
    // Overwrites the components from `first` on and leaves the others alone. For an address
    // `first` is 2, so components 0 and 1 of the base, and any after the seventh, outlive an edit
    // of the street.
    auto structured = [&](const QString &name, int first, int minSize) {
        QStringList comps = base ? splitComponents(base->value, version) : QStringList();
        // The list must reach past the last field before it is written by index. ORG asks for a
        // minimum of 1 but carries two fields, so it still grows to 2; an address needs 2 + 5 = 7.
        while (comps.size() < std::max(minSize, first + fields.count))
            comps.append(QString());
        for (int i = 0; i < fields.count; ++i)
            comps[first + i] = v[i];
        // A company without a department is written as "Acme" and not as "Acme;". The first
        // component stays even when empty, so a department alone keeps its second place. N and ADR
        // keep their full number of components, and a base is left at the length it had.
        if (!base)
            while (comps.size() > 1 && comps.size() > first + 1 && comps.last().isEmpty() && name == u"ORG")
                comps.removeLast();
        out.append(fromBase(name, joinComponents(comps)));
    };

    switch (slot) {
    case Slot::Name:
        // With no name at all, 3.0 still gets an N with five empty components, while 4.0 leaves
        // the property out.
        if (anyValue || version == Version::V30)
            structured(QStringLiteral("N"), 0, 5);
        return;
    case Slot::FormattedName:
        // Written even when the composed name is empty, which is why this case does not test
        // anyValue.
        out.append(fromBase(QStringLiteral("FN"), escapeText(composeFormattedName(v))));
        return;
    case Slot::Organisation:
        if (anyValue)
            structured(QStringLiteral("ORG"), 0, 1);
        return;
    case Slot::HomeAddress:
    case Slot::BusinessAddress:
    case Slot::OtherAddress:
        if (anyValue) {
            structured(QStringLiteral("ADR"), 2, 7);
            // The other address gets no TYPE, and the reader takes an ADR that is neither HOME nor
            // WORK for exactly that slot.
            if (!base && slot != Slot::OtherAddress)
                out.last().params.append(
                    typeParam({slot == Slot::HomeAddress ? QStringLiteral("HOME") : QStringLiteral("WORK")}, version));
        }
        return;
    case Slot::Birthday:
    case Slot::Anniversary:
        if (anyValue) {
            const QString name = slot == Slot::Birthday       ? QStringLiteral("BDAY")
                                 : version == Version::V40 ? QStringLiteral("ANNIVERSARY")
                                                           : QStringLiteral("X-ANNIVERSARY");
            // The value is a date claim, a decimal file time, so it is turned back into ticks
            // before it is formatted.
            out.append(fromBase(name, formatDate(v[0].toLongLong(), version)));
        }
        return;
    case Slot::Categories:
        if (anyValue)
            out.append(fromBase(QStringLiteral("CATEGORIES"), categoriesValue(v[0])));
        return;
    case Slot::Spouse:
    case Slot::Children:
        if (!anyValue)
            return;
        // With a base its own name decides, not the version: an X-SPOUSE that was kept stays
        // X-SPOUSE in a 4.0 card, and a RELATED stays RELATED in 3.0. Without a base the version
        // alone chooses.
        if (base ? base->name == u"RELATED" : version == Version::V40) {
            // Children "Ann, Ben" become two RELATED properties, one for each name. A spouse is
            // one value even if it holds a comma.
            const QStringList values = slot == Slot::Children ? splitChildren(v[0]) : QStringList{v[0]};
            for (const QString &value : values) {
                Property p = fromBase(QStringLiteral("RELATED"), escapeText(value));
                if (!base) {
                    p.params.append(typeParam({slot == Slot::Spouse ? QStringLiteral("SPOUSE")
                                                                    : QStringLiteral("CHILD")},
                                              version));
                    // RELATED holds a URI by default in 4.0, so a name has to be marked as text.
                    // The reader relies on the mark too: it takes a RELATED as a spouse or child
                    // only with VALUE=text.
                    p.params.append(Parameter{QStringLiteral("VALUE"), {QStringLiteral("text")}});
                }
                out.append(std::move(p));
            }
        } else {
            out.append(fromBase(slot == Slot::Spouse ? QStringLiteral("X-SPOUSE") : QStringLiteral("X-CHILDREN"),
                                escapeText(v[0])));
        }
        return;
    default: break;
    }

    if (!anyValue)
        return;
    if (isTelSlot(slot)) {
        QString raw = escapeText(v[0]);
        // The reader strips a "tel:" prefix from the number, so an edited number gets it back if
        // the original had one. It is added after escaping and stays as it is.
        if (base && base->value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            raw.prepend(QLatin1String("tel:"));
        Property p = fromBase(QStringLiteral("TEL"), std::move(raw));
        if (!base)
            p.params.append(typeParam(telTypes(slot), version));
        out.append(std::move(p));
        return;
    }
    QString name;
    switch (slot) {
    case Slot::JobTitle: name = QStringLiteral("TITLE"); break;
    case Slot::Email1:
    case Slot::Email2:
    case Slot::Email3: name = QStringLiteral("EMAIL"); break;
    case Slot::WebPage:
        // A URI: written as it is unless it holds what the reader would
        // take for an escape or a line end.
        if (!v[0].contains(u'\\') && !v[0].contains(u'\n') && !v[0].contains(u'\r')) {
            out.append(fromBase(QStringLiteral("URL"), v[0]));
            return;
        }
        name = QStringLiteral("URL");
        break;
    case Slot::Note: name = QStringLiteral("NOTE"); break;
    case Slot::AssistantName: name = QStringLiteral("X-ASSISTANT"); break;
    case Slot::OfficeLocation: name = QStringLiteral("X-OFFICE"); break;
    case Slot::FileAs: name = QStringLiteral("X-FILE-AS"); break;
    default: return;
    }
    out.append(fromBase(name, escapeText(v[0])));
}

// --- reading ---------------------------------------------------------------

enum class Stage2Field : std::uint8_t { None, AssistantName, Spouse, Children, Anniversary, FileAs, Office, Department };

// Another program's property that names a field (X- names compare
// case-insensitively; the reader has upper-cased them).
Stage2Field extensionField(const QString &name, const QString &label)
{
    // The table is built once, at the first call, and the language guards that step when both
    // halves of readContacts arrive together. The lookup is exact, so a new key must be in upper
    // case.
    static const QHash<QString, Stage2Field> names{
        {QStringLiteral("X-MS-ASSISTANT"), Stage2Field::AssistantName},
        {QStringLiteral("X-EVOLUTION-ASSISTANT"), Stage2Field::AssistantName},
        {QStringLiteral("X-KADDRESSBOOK-X-ASSISTANTSNAME"), Stage2Field::AssistantName},
        {QStringLiteral("X-EVOLUTION-SPOUSE"), Stage2Field::Spouse},
        {QStringLiteral("X-MS-SPOUSE"), Stage2Field::Spouse},
        {QStringLiteral("X-KADDRESSBOOK-X-SPOUSESNAME"), Stage2Field::Spouse},
        {QStringLiteral("X-EVOLUTION-ANNIVERSARY"), Stage2Field::Anniversary},
        {QStringLiteral("X-MS-ANNIVERSARY"), Stage2Field::Anniversary},
        {QStringLiteral("X-KADDRESSBOOK-X-ANNIVERSARY"), Stage2Field::Anniversary},
        {QStringLiteral("X-EVOLUTION-FILE-AS"), Stage2Field::FileAs},
        {QStringLiteral("X-KADDRESSBOOK-X-OFFICE"), Stage2Field::Office},
        {QStringLiteral("X-MS-OFFICE"), Stage2Field::Office},
        {QStringLiteral("X-KADDRESSBOOK-X-DEPARTMENT"), Stage2Field::Department},
        {QStringLiteral("X-MS-DEPARTMENT"), Stage2Field::Department},
        {QStringLiteral("X-DEPARTMENT"), Stage2Field::Department},
    };
    // This name says only that a person is related; the label of its group says how. Labels other
    // than Spouse and Child give no field, and the property ends up among the extras.
    if (name == u"X-ABRELATEDNAMES") {
        if (label.compare(QLatin1String("Spouse"), Qt::CaseInsensitive) == 0)
            return Stage2Field::Spouse;
        if (label.compare(QLatin1String("Child"), Qt::CaseInsensitive) == 0)
            return Stage2Field::Children;
        return Stage2Field::None;
    }
    if (name == u"X-ABDATE")
        return label.compare(QLatin1String("Anniversary"), Qt::CaseInsensitive) == 0 ? Stage2Field::Anniversary
                                                                                      : Stage2Field::None;
    return names.value(name, Stage2Field::None);
}

// A group label (X-ABLABEL) without its "_$!<" ">!$_" wrapping.
QString plainLabel(QString label)
{
    // "_$!<Spouse>!$_" has 14 characters, so six are taken from place 4: "Spouse". Start and end
    // cannot overlap, as one closes with "<" and the other opens with ">", so the length does not
    // go below zero.
    if (label.startsWith(QLatin1String("_$!<")) && label.endsWith(QLatin1String(">!$_")))
        label = label.mid(4, label.size() - 8);
    return label;
}

// The bytes of one of our binary properties: a base64 or "b" value, or the
// data: URI a 4.0 card carries it in. False for anything else.
bool binaryValue(const Property &p, QByteArray &out)
{
    if (p.binary) {
        out = p.data;
        return true;
    }
    if (!p.value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return false;
    const qsizetype comma = p.value.indexOf(u',');
    if (comma < 0)
        return false;
    QStringView head = QStringView(p.value).first(comma);
    // The comma of a data: URI may be escaped in the card, which leaves a backslash at the end of
    // the head. It must go before the test for ";base64", which looks at the very end.
    if (head.endsWith(u'\\'))
        head.chop(1);
    if (!head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return false;
    // Decoding stops at the first character that is not base64, rather than skipping it and giving
    // shortened bytes. The caller then treats the property as a foreign one and keeps it whole.
    const auto decoded = QByteArray::fromBase64Encoding(QStringView(p.value).sliced(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    out = *decoded;
    return true;
}

// Whether a property of a record travels in X-TELVANE-RECORD: those no card
// property carries (the catalogue's fields but the view preference, the
// categories, the UID and the card's extras travel as card properties), and
// only in a form the record reads (a file time of eight bytes).
bool takenFromRecordProperty(const ContactRecord::PropertyView &prop)
{
    if ((propertyInfo(prop.ident) && prop.ident != PropId::ViewPreference) || prop.ident == PropId::Categories
        || prop.ident == PropId::CardExtras || prop.ident == PropId::Uid)
        return false;
    return prop.type != PropType::FileTime || prop.value.size() == 8;
}

// A UID property in 3.0/4.0 raw form is plain when the writer's own line for
// its text is the same: no group, no parameters, the value as escapeText
// writes it. Anything else is kept to be written back as it came.
bool isPlainUid(const Property &modern, const QString &uid)
{
    return modern.group.isEmpty() && modern.params.isEmpty() && !modern.binary && escapeText(uid) == modern.value;
}

// A property to be kept, together with what is needed to sort it. Only `kept` goes into the
// record; `order` settles ties in read's sort and is then dropped.
struct Entry
{
    KeptProperty kept;
    int order = 0; // the property's place in the card
};

class CardReader
{
public:
    CardReader(const Card &card, QStringList &problems)
        : m_card(card), m_version(card.version),
          m_problems(problems)
    {
    }

    // Returns false, with `out` untouched, for a card that holds nothing worth a contact. Problems
    // found before that point have been reported all the same.
    bool read(ContactRecord &out);

private:
    // The raw value as a 3.0 or 4.0 card writes it. Besides 2.1 values,
    // quoted-printable ones of any version may hold line breaks as they are.
    QString modernRaw(const Property &p) const
    {
        if (m_version == Version::V21)
            return toModernRaw(p.value, Version::V21);
        if (!p.value.contains(u'\n') && !p.value.contains(u'\r'))
            return p.value;
        // Each line break becomes "\n"; a backslash left alone before it (an
        // odd run) is doubled first, or the two would read as "\\" and "n".
        QString raw;
        raw.reserve(p.value.size() + 8);
        // Length of the run of backslashes just before the current character. An even run consists
        // of complete escapes, while an odd one leaves its last backslash open to join with
        // whatever follows.
        qsizetype backslashes = 0;
        for (qsizetype i = 0; i < p.value.size(); ++i) {
            const QChar c = p.value.at(i);
            if (c == u'\r' || c == u'\n') {
                // CR LF counts as one break, so the LF is skipped here. A lone CR or a lone LF is
                // a break as well.
                if (c == u'\r' && i + 1 < p.value.size() && p.value.at(i + 1) == u'\n')
                    ++i;
                // For "a", one backslash, a line break and "b", this writes a second backslash
                // before the "\n". The value then reads as "a", a backslash, a line break and "b";
                // without it the break would turn into the letter n.
                if (backslashes % 2 != 0)
                    raw += u'\\';
                raw += QLatin1String("\\n");
                backslashes = 0;
                continue;
            }
            backslashes = c == u'\\' ? backslashes + 1 : 0;
            raw += c;
        }
        return raw;
    }
    // A text value with its line breaks as a 3.0 or 4.0 card carries them
    // ("\n"): a 2.1 card's CR LF reads as LF, so that the contact reads the
    // same once written in 3.0 or 4.0.
    static QString &lineFeeds(QString &text)
    {
        if (text.contains(u'\r')) {
            // The pairs have to go first. Replacing single CRs before them would turn each CR LF
            // into two line breaks.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(u'\r', u'\n');
        }
        return text;
    }
    QString text(const Property &p) const
    {
        QString value = unescapeText(p.value, m_version);
        return lineFeeds(value);
    }
    QStringList components(const Property &p, qsizetype minSize) const
    {
        QStringList c = splitComponents(p.value, m_version);
        for (QString &item : c)
            lineFeeds(item);
        // Callers index up to minSize without looking at the length, so short values are filled up
        // with empty texts. Surplus components are not cut off, because the callers compare the
        // size to notice them.
        while (c.size() < minSize)
            c.append(QString());
        return c;
    }
    bool slotFree(Slot slot) const { return !m_slotUsed[int(slot)]; }

    // Sets a text field; false when the value had to be cut.
    bool setText(std::uint16_t ident, QString value)
    {
        // The ident must be one of TextIdents, as its place is used further down without a check.
        // Dates, note and categories have members of their own and do not pass through here.
        bool whole = true;
        if (value.size() > MaxFieldLength) {
            qsizetype cut = MaxFieldLength;
            // When the 65,536th unit is the first half of a surrogate pair, the cut moves back by
            // one so that the field does not end in half a character.
            if (value.at(cut - 1).isHighSurrogate())
                --cut;
            value.truncate(cut);
            whole = false;
            const PropertyInfo *info = propertyInfo(ident);
            m_problems.append(QStringLiteral("The %1 is longer than %2 characters; the field holds its start and "
                                             "the whole text is kept with the contact's card data.")
                                  .arg(QLatin1String(info ? info->meaning : "field"))
                                  .arg(MaxFieldLength));
        }
        m_text[textIndex(ident)] = std::move(value);
        return whole;
    }
    QString fieldValue(std::uint16_t ident) const
    {
        // CardWriterJob::value answers the same question for a stored record. Claims are made from
        // this text and later compared with that one, so both must give the same form for every
        // ident, or unedited properties would look edited.
        switch (ident) {
        case PropId::Birthday: return dateClaim(m_birthday);
        case PropId::Anniversary: return dateClaim(m_anniversary);
        case PropId::Note: return m_note;
        case PropId::Categories: return m_categories;
        default: {
            const int i = textIndex(ident);
            return i >= 0 ? m_text[i] : QString();
        }
        }
    }

    // Fills `slot` with `values` (in slotFields order) from `p`; keeps `p`
    // when its plain form differs or a value was cut.
    void fill(Slot slot, const Property &p, int order, const QString *values, bool forceKeep = false);
    // True when `originals` are exactly what the writer writes for `values`
    // in 3.0 or in 4.0, so that nothing needs keeping: whichever version the
    // contact is written in, its card reads back the same.
    bool isPlain(Slot slot, const QString *values, const QList<const Property *> &originals) const
    {
        // No plain form has a group; try the card's own version first.
        for (const Property *original : originals)
            if (!original->group.isEmpty())
                return false;
        // Plain means what the writer writes for the card's own version (a
        // 2.1 card's as 3.0): a card written back in its version then gives
        // every property as it came, byte for byte (a 3.0 card's lower-case
        // TYPE or basic-format date, 4.0's RELATED in a 3.0 card, are kept).
        const Version version = m_version == Version::V40 ? Version::V40 : Version::V30;
        if (originals.size() == 1) {
            const int quick = quickPlain(slot, values[0], *originals.first(), version);
            if (quick >= 0)
                return quick == 1;
        }
        QList<Property> plain;
        buildSlot(slot, values, version, nullptr, plain);
        bool same = plain.size() == originals.size();
        for (qsizetype k = 0; same && k < plain.size(); ++k) {
            const Property &original = *originals.at(k);
            const Property &built = plain.at(k);
            same = built.group == original.group && built.name == original.name && built.params == original.params
                   && original.binary == built.binary && built.value == modernRaw(original);
        }
        return same;
    }
    // The plain-form check without building the plain form, for the
    // single-text properties most cards consist of: 1 plain, 0 not plain,
    // -1 when only building the form can tell (escapes, other slots).
    static int quickPlain(Slot slot, const QString &value, const Property &original, Version version)
    {
        static const QLatin1String names[] = {
            QLatin1String("TEL"),   QLatin1String("TITLE"),       QLatin1String("EMAIL"),
            QLatin1String("URL"),   QLatin1String("NOTE"),        QLatin1String("X-ASSISTANT"),
            QLatin1String("X-OFFICE"), QLatin1String("X-FILE-AS")};
        QLatin1String name;
        if (isTelSlot(slot))
            name = names[0];
        else if (slot == Slot::JobTitle)
            name = names[1];
        else if (slot == Slot::Email1 || slot == Slot::Email2 || slot == Slot::Email3)
            name = names[2];
        else if (slot == Slot::WebPage)
            name = names[3];
        else if (slot == Slot::Note)
            name = names[4];
        else if (slot == Slot::AssistantName)
            name = names[5];
        else if (slot == Slot::OfficeLocation)
            name = names[6];
        else if (slot == Slot::FileAs)
            name = names[7];
        else
            return -1;
        // The writer writes nothing for an empty field, so an empty property
        // is never plain: it is kept, and holds its place before later ones.
        if (value.isEmpty())
            return 0;
        for (const QChar c : original.value)
            if (c == u'\\' || c == u'\n' || c == u'\r')
                return -1;
        for (const QChar c : value)
            if (c == u'\\' || c == u',' || c == u';' || c == u'\n' || c == u'\r')
                return -1;
        if (original.binary || original.name != name || original.value != value)
            return 0;
        if (!isTelSlot(slot))
            return original.params.isEmpty() ? 1 : 0;
        if (original.params.size() != 1 || original.params.first().name != u"TYPE")
            return 0;
        const QStringList expected = telTypes(slot);
        const QStringList &types = original.params.first().values;
        if (types.size() != expected.size())
            return 0;
        // 3.0 writes type values in upper case, 4.0 in lower case.
        for (qsizetype k = 0; k < types.size(); ++k)
            if (types.at(k) != (version == Version::V40 ? expected.at(k).toLower() : expected.at(k)))
                return 0;
        return 1;
    }
    void keepExtra(const Property &p, int order) { keep(p, Slot::None, {}, order); }
    void keep(const Property &p, Slot slot, QList<FieldClaim> claims, int order)
    {
        Entry e;
        e.kept.property = p;
        e.kept.property.value = modernRaw(p);
        e.kept.slot = slot;
        e.kept.claims = std::move(claims);
        e.order = order;
        m_entries.push_back(std::move(e));
    }
    void dateProblem(const QString &what, const Property &p)
    {
        m_problems.append(QStringLiteral("The %1 \"%2\" is not a date with a year; it is kept with the contact's "
                                         "card data.")
                              .arg(what, p.binary ? QString() : text(p).left(80)));
    }
    void readTel(const Property &p, int order, bool untypedPass);

    const Card &m_card;
    Version m_version;
    QStringList &m_problems;

    std::array<QString, TextCount> m_text;
    std::optional<std::int64_t> m_birthday, m_anniversary;
    QString m_note;
    bool m_haveNote = false;
    QByteArray m_ink;
    bool m_haveInk = false;
    QString m_categories;
    QString m_formattedName;
    int m_formattedNameOrder = -1;
    QList<QPair<int, QString>> m_children; // RELATED;TYPE=child: order, name
    std::array<bool, SlotCount> m_slotUsed{};
    std::vector<Entry> m_entries;
    QHash<QString, QString> m_labels; // group (lower case) -> plain label
    ContactRecord m_otherProperties;
    bool m_haveOther = false;
    bool m_fileAsGiven = false; // the card has an X-FILE-AS, even an empty one
    QString m_uid;              // the first UID with a text, else empty
};

void CardReader::fill(Slot slot, const Property &p, int order, const QString *values, bool forceKeep)
{
    // Marked before the values are looked at, so an empty property holds its place too. An empty
    // first EMAIL leaves Email1 blank, and the next address goes to Email2 as the card has it.
    m_slotUsed[int(slot)] = true;
    const SlotFields fields = slotFields(slot);
    QList<FieldClaim> claims;
    for (int i = 0; i < fields.count; ++i) {
        // Empty values make no claim. If the user fills such a field later, the writer finds a
        // value that no claim covers and rebuilds the property from the fields.
        if (values[i].isEmpty())
            continue;
        const std::uint16_t ident = fields.idents[i];
        switch (ident) {
        case PropId::Birthday: m_birthday = values[i].toLongLong(); break;
        case PropId::Anniversary: m_anniversary = values[i].toLongLong(); break;
        case PropId::Note: m_note = values[i]; m_haveNote = true; break;
        case PropId::Categories: m_categories = values[i]; break;
        default:
            // The field now holds only the start of the text, so the original must be kept
            // whatever its form.
            if (!setText(ident, values[i]))
                forceKeep = true;
            break;
        }
        // The claim is read back from the field instead of being copied from `values`. For a cut
        // text it then holds the shortened form, which is what the writer will find in the record.
        claims.append(FieldClaim{ident, fieldValue(ident)});
    }
    if (!forceKeep && isPlain(slot, values, {&p}))
        return;
    // Reached when the plain form would lose something. The claims tie the original to the fields
    // it filled, so an edit of one of them retires it.
    keep(p, slot, std::move(claims), order);
}

// A TEL: typed numbers take their slots in the first pass, numbers with no
// type that tells their kind take the first free of home, business, second
// home, second business in the second pass. Numbers of a kind the catalogue
// does not keep (video, ISDN, modem...) and numbers with no free slot are
// kept as extras.
void CardReader::readTel(const Property &p, int order, bool untypedPass)
{
    const QStringList types = p.types();
    bool home = false, work = false, cell = false, fax = false, pager = false, assistant = false, satellite = false,
         other = false;
    // Several types may be set at once, and the branches below rank them. Types not listed here,
    // such as VOICE or PREF, set no flag, so a number with only those counts as untyped.
    for (const QString &t : types) {
        if (t == u"HOME")
            home = true;
        else if (t == u"WORK")
            work = true;
        else if (t == u"CELL" || t == u"MOBILE")
            cell = true;
        else if (t == u"FAX")
            fax = true;
        else if (t == u"PAGER")
            pager = true;
        else if (t == u"X-ASSISTANT" || t == u"X-EVOLUTION-ASSISTANT")
            assistant = true;
        else if (t == u"X-SATELLITE")
            satellite = true;
        else if (t == u"VIDEO" || t == u"ISDN" || t == u"MODEM" || t == u"BBS" || t == u"CAR" || t == u"TEXTPHONE")
            other = true;
    }
    // Some cards name the assistant's number by a group label instead of a type. This needs
    // m_labels to be complete, which read sees to before its main loop.
    if (!p.group.isEmpty()) {
        const QString label = m_labels.value(p.group.toLower());
        if (label.compare(QLatin1String("AssistantPhone"), Qt::CaseInsensitive) == 0)
            assistant = true;
    }
    std::array<Slot, 4> candidates{};
    int count = 0;
    const bool typed = other || assistant || satellite || pager || fax || cell || work || home;
    // Each pass skips the other's numbers. The first handles a number with TYPE=HOME and leaves a
    // bare one alone; the second does the reverse. Without this a bare number early in the card
    // could take the home slot from one marked HOME.
    if (typed != !untypedPass)
        return;
    if (other || p.binary) {
        keepExtra(p, order);
        return;
    }
    // The narrower kind wins over the place: "HOME,FAX" is a home fax and not a home number, and
    // "WORK,CELL" is a mobile number. HOME and WORK decide alone only when no other kind is named.
    if (assistant)
        candidates[count++] = Slot::AssistantTel;
    else if (satellite)
        candidates[count++] = Slot::SatelliteTel;
    else if (pager)
        candidates[count++] = Slot::Pager;
    else if (fax) {
        if (home)
            candidates[count++] = Slot::HomeFax;
        else if (work)
            candidates[count++] = Slot::BusinessFax;
        else {
            // A fax without a place tries business first. The writer puts the business fax before
            // the home fax to suit this order, so the two must change together.
            candidates[count++] = Slot::BusinessFax;
            candidates[count++] = Slot::HomeFax;
        }
    } else if (cell) {
        candidates[count++] = Slot::MobileTel;
        candidates[count++] = Slot::Mobile2Tel;
    } else if (work) {
        candidates[count++] = Slot::BusinessTel;
        candidates[count++] = Slot::Business2Tel;
    } else if (home) {
        candidates[count++] = Slot::HomeTel;
        candidates[count++] = Slot::Home2Tel;
    } else {
        // Bare numbers fill whatever the typed ones left. With a HOME number already placed, the
        // first bare one goes to business and the next to the second home number.
        candidates = {Slot::HomeTel, Slot::BusinessTel, Slot::Home2Tel, Slot::Business2Tel};
        count = 4;
    }
    for (int i = 0; i < count; ++i) {
        if (!slotFree(candidates[i]))
            continue;
        QString number = text(p);
        // The field holds the bare number. Removing the prefix makes the value differ from the raw
        // form, so the original is kept and can be written back as a URI.
        if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            number.remove(0, 4);
        fill(candidates[i], p, order, &number);
        return;
    }
    keepExtra(p, order);
}

bool CardReader::read(ContactRecord &out)
{
    const QList<Property> &props = m_card.properties;
    for (const Property &p : props)
        if (p.name == u"X-ABLABEL" && !p.group.isEmpty())
            m_labels.insert(p.group.toLower(), plainLabel(text(p)));

    std::vector<int> later;       // other programs' properties, read once ours are in
    std::vector<int> untypedTels; // TELs with no kind, placed after the typed ones
    for (int i = 0; i < props.size(); ++i) {
        const Property &p = props.at(i);
        const QString &name = p.name;
        if (name == u"PRODID")
            continue;
        QByteArray ours;
        if ((name == u"X-TELVANE-INK" && !m_haveInk) || (name == u"X-TELVANE-RECORD" && !m_haveOther)) {
            if (binaryValue(p, ours)) {
                if (name == u"X-TELVANE-INK") {
                    m_ink = ours;
                    m_haveInk = true;
                } else {
                    m_otherProperties = ContactRecord(0, ours);
                    m_haveOther = true;
                }
                continue;
            }
        }
        if (p.binary) {
            keepExtra(p, i);
            continue;
        }
        if (name == u"N" && slotFree(Slot::Name)) {
            const QStringList c = components(p, 5);
            fill(Slot::Name, p, i, c.constData(), c.size() > 5);
        } else if (name == u"FN" && m_formattedNameOrder < 0) {
            m_formattedName = text(p);
            m_formattedNameOrder = i;
        } else if (name == u"ORG" && slotFree(Slot::Organisation)) {
            const QStringList c = components(p, 2);
            fill(Slot::Organisation, p, i, c.constData(), c.size() > 2);
        } else if (name == u"TITLE" && slotFree(Slot::JobTitle)) {
            const QString v = text(p);
            fill(Slot::JobTitle, p, i, &v);
        } else if (name == u"TEL") {
            readTel(p, i, false);
            if (!p.binary)
                untypedTels.push_back(i);
        } else if (name == u"ADR") {
            const Slot slot = p.hasType(u"HOME")   ? Slot::HomeAddress
                              : p.hasType(u"WORK") ? Slot::BusinessAddress
                                                   : Slot::OtherAddress;
            if (!slotFree(slot)) {
                keepExtra(p, i);
                continue;
            }
            const QStringList c = components(p, 7);
            fill(slot, p, i, c.constData() + 2, c.size() > 7 || !c.at(0).isEmpty() || !c.at(1).isEmpty());
        } else if (name == u"EMAIL") {
            const Slot slot = slotFree(Slot::Email1)   ? Slot::Email1
                              : slotFree(Slot::Email2) ? Slot::Email2
                              : slotFree(Slot::Email3) ? Slot::Email3
                                                       : Slot::None;
            if (slot == Slot::None) {
                keepExtra(p, i);
                continue;
            }
            const QString v = text(p);
            fill(slot, p, i, &v);
        } else if (name == u"URL" && slotFree(Slot::WebPage)) {
            const QString v = text(p);
            fill(Slot::WebPage, p, i, &v);
        } else if ((name == u"BDAY" && slotFree(Slot::Birthday))
                   || ((name == u"ANNIVERSARY" || name == u"X-ANNIVERSARY") && slotFree(Slot::Anniversary))) {
            const bool birthday = name == u"BDAY";
            const auto ticks = p.param(u"VALUE").compare(QLatin1String("text"), Qt::CaseInsensitive) == 0
                                   ? std::nullopt
                                   : parseDate(text(p));
            if (!ticks) {
                dateProblem(birthday ? QStringLiteral("birthday") : QStringLiteral("anniversary"), p);
                keepExtra(p, i);
                continue;
            }
            const QString v = QString::number(*ticks);
            fill(birthday ? Slot::Birthday : Slot::Anniversary, p, i, &v);
        } else if (name == u"CATEGORIES" && slotFree(Slot::Categories)) {
            QStringList items = splitList(p.value, m_version);
            for (QString &item : items)
                item = item.trimmed();
            items.removeAll(QString());
            const QString v = items.join(QStringLiteral(", "));
            fill(Slot::Categories, p, i, &v);
        } else if (name == u"NOTE" && slotFree(Slot::Note)) {
            const QString v = text(p);
            fill(Slot::Note, p, i, &v);
        } else if (name == u"X-ASSISTANT" && slotFree(Slot::AssistantName)) {
            const QString v = text(p);
            fill(Slot::AssistantName, p, i, &v);
        } else if (name == u"X-OFFICE" && slotFree(Slot::OfficeLocation)) {
            const QString v = text(p);
            fill(Slot::OfficeLocation, p, i, &v);
        } else if (name == u"X-FILE-AS" && slotFree(Slot::FileAs)) {
            const QString v = text(p);
            m_fileAsGiven = true;
            if (v.isEmpty() && p.group.isEmpty() && p.params.isEmpty())
                m_slotUsed[int(Slot::FileAs)] = true; // the writer's form of an empty File As
            else
                fill(Slot::FileAs, p, i, &v);
        } else if (name == u"X-SPOUSE" && slotFree(Slot::Spouse)) {
            const QString v = text(p);
            fill(Slot::Spouse, p, i, &v);
        } else if (name == u"X-CHILDREN" && slotFree(Slot::Children) && m_children.isEmpty()) {
            const QString v = text(p);
            fill(Slot::Children, p, i, &v);
        } else if (name == u"RELATED"
                   && p.param(u"VALUE").compare(QLatin1String("text"), Qt::CaseInsensitive) == 0
                   && (p.hasType(u"SPOUSE") || p.hasType(u"CHILD"))) {
            if (p.hasType(u"SPOUSE") && slotFree(Slot::Spouse)) {
                const QString v = text(p);
                fill(Slot::Spouse, p, i, &v);
            } else if (p.hasType(u"CHILD") && !p.hasType(u"SPOUSE") && slotFree(Slot::Children)) {
                m_children.append({i, text(p)});
            } else {
                keepExtra(p, i);
            }
        } else if (name == u"UID" && m_uid.isEmpty()) {
            // The first UID with a text names the contact; an empty one, and
            // every later one, is kept as it is.
            QString v = text(p);
            if (v.isEmpty()) {
                keepExtra(p, i);
                continue;
            }
            m_uid = std::move(v);
            Property modern = p;
            modern.value = modernRaw(p);
            if (!isPlainUid(modern, m_uid))
                keep(p, Slot::Extension, {FieldClaim{PropId::Uid, m_uid}}, i);
        } else if (name.startsWith(u"X-")) {
            later.push_back(i);
        } else {
            keepExtra(p, i);
        }
    }
    for (const int i : untypedTels)
        readTel(props.at(i), i, true);

    // Children named by RELATED: one field of the names joined; kept together
    // when any of them holds more than its plain form.
    if (!m_children.isEmpty()) {
        m_slotUsed[int(Slot::Children)] = true;
        QStringList names;
        for (const auto &child : std::as_const(m_children))
            names.append(child.second);
        const QString joined = names.join(QStringLiteral(", "));
        const bool whole = joined.isEmpty() || setText(PropId::Children, joined);
        QList<const Property *> originals;
        for (const auto &child : std::as_const(m_children))
            originals.append(&props.at(child.first));
        if (!whole || !isPlain(Slot::Children, &joined, originals))
            for (const auto &child : std::as_const(m_children))
                keep(props.at(child.first), Slot::Children,
                     {FieldClaim{PropId::Children, fieldValue(PropId::Children)}}, child.first);
    }

    // Other programs' names for our fields fill what is still empty.
    for (const int i : later) {
        const Property &p = props.at(i);
        const Stage2Field field =
            extensionField(p.name, p.group.isEmpty() ? QString() : m_labels.value(p.group.toLower()));
        std::uint16_t ident = 0;
        switch (field) {
        case Stage2Field::None: break;
        case Stage2Field::AssistantName: ident = PropId::AssistantName; break;
        case Stage2Field::Spouse: ident = PropId::Spouse; break;
        case Stage2Field::Children: ident = PropId::Children; break;
        case Stage2Field::Anniversary: ident = PropId::Anniversary; break;
        case Stage2Field::FileAs: ident = PropId::FileAs; break;
        case Stage2Field::Office: ident = PropId::OfficeLocation; break;
        case Stage2Field::Department: ident = PropId::Department; break;
        }
        if (ident == 0 || !fieldValue(ident).isEmpty()) {
            keepExtra(p, i);
            continue;
        }
        if (ident == PropId::Anniversary) {
            const auto ticks = parseDate(text(p));
            if (!ticks) {
                dateProblem(QStringLiteral("anniversary"), p);
                keepExtra(p, i);
                continue;
            }
            m_anniversary = *ticks;
        } else {
            const QString v = text(p);
            if (v.isEmpty()) {
                keepExtra(p, i);
                continue;
            }
            setText(ident, v);
        }
        keep(p, Slot::Extension, {FieldClaim{ident, fieldValue(ident)}}, i);
    }

    // The file-as name: the card's (an empty one too), else the names', else
    // the name as written, else the first e-mail address.
    QString &fileAs = m_text[textIndex(PropId::FileAs)];
    if (fileAs.isEmpty() && !m_fileAsGiven)
        fileAs = fileAsOfCard(fieldValue(LastName), fieldValue(FirstName), fieldValue(MiddleName),
                              fieldValue(Company), m_formattedName, fieldValue(PropId::Email1));

    if (m_formattedNameOrder >= 0) {
        const SlotFields fields = slotFields(Slot::FormattedName);
        std::array<QString, 6> values;
        QList<FieldClaim> claims;
        for (int k = 0; k < fields.count; ++k) {
            values[k] = fieldValue(fields.idents[k]);
            claims.append(FieldClaim{fields.idents[k], values[k]});
        }
        const Property &p = props.at(m_formattedNameOrder);
        if (!isPlain(Slot::FormattedName, values.data(), {&p}))
            keep(p, Slot::FormattedName, std::move(claims), m_formattedNameOrder);
    }

    bool content = !m_formattedName.isEmpty() || m_birthday || m_anniversary || !m_note.isEmpty() || m_haveInk;
    for (int k = 0; k < TextCount && !content; ++k)
        content = !m_text[k].isEmpty();
    if (!content)
        return false;

    // Kept properties in the order the writer writes them: field properties
    // by slot, then the rest in card order.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        auto key = [](const Entry &e) {
            const int slot = int(e.kept.slot);
            return (e.kept.slot == Slot::None || e.kept.slot == Slot::Extension) ? SlotCount : slot;
        };
        const int ka = key(a), kb = key(b);
        return ka != kb ? ka < kb : a.order < b.order;
    });

    // The fields are encoded in one pass (each ident once, so no searching);
    // the rest goes through the record's setters.
    QByteArray encoded;
    encoded.reserve(512);
    encoded.append(RecordView::StoredVersion);
    auto header = [&](std::uint16_t ident, PropType type, qsizetype size) {
        const char head[7] = {char(ident & 0xff), char(ident >> 8), char(type),
                              char(size & 0xff), char((size >> 8) & 0xff), char((size >> 16) & 0xff),
                              char((size >> 24) & 0xff)};
        encoded.append(head, 7);
    };
    auto putText = [&](std::uint16_t ident, const QString &text) {
        header(ident, PropType::Text, text.size() * 2);
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            encoded.append(char(unit & 0xff));
            encoded.append(char(unit >> 8));
        }
    };
    auto putFileTime = [&](std::uint16_t ident, std::int64_t ticks) {
        header(ident, PropType::FileTime, 8);
        for (int b = 0; b < 8; ++b)
            encoded.append(char((std::uint64_t(ticks) >> (8 * b)) & 0xff));
    };
    for (int k = 0; k < TextCount; ++k)
        if (!m_text[k].isEmpty() || TextIdents[k] == PropId::FileAs)
            putText(TextIdents[k], m_text[k]);
    if (m_birthday)
        putFileTime(PropId::Birthday, *m_birthday);
    if (m_anniversary)
        putFileTime(PropId::Anniversary, *m_anniversary);
    if (!m_note.isEmpty() || m_haveInk) {
        QByteArray blob = m_note.toUtf8();
        if (m_haveInk && !m_ink.isEmpty()) {
            blob.append('\0');
            blob.append(m_ink);
        }
        header(PropId::Note, PropType::Blob, blob.size());
        encoded.append(blob);
    }
    if (!m_categories.isEmpty())
        putText(PropId::Categories, m_categories);
    if (!m_uid.isEmpty())
        putText(PropId::Uid, m_uid);
    ContactRecord record(0, std::move(encoded));
    if (m_haveOther) {
        // Only properties no card property carries come back from it.
        record.setAll(m_otherProperties, [](const ContactRecord::PropertyView &prop) {
            return takenFromRecordProperty(prop);
        });
    }
    if (!m_entries.empty()) {
        CardExtras extras;
        extras.kept.reserve(qsizetype(m_entries.size()));
        for (Entry &e : m_entries)
            extras.kept.append(std::move(e.kept));
        setCardExtras(record, extras);
    }
    out = std::move(record);
    return true;
}

// --- writing ---------------------------------------------------------------

// The record's texts the writer reads in one pass: the text fields, then the
// categories.
constexpr std::array<std::uint16_t, TextCount + 1> WriterIdents = [] {
    // The text idents keep the places they have in TextIdents and the categories follow at index
    // TextCount. That lets textIndex serve for the loaded texts as well.
    std::array<std::uint16_t, TextCount + 1> idents{};
    for (int i = 0; i < TextCount; ++i)
        idents[i] = TextIdents[i];
    idents[TextCount] = PropId::Categories;
    return idents;
}();

class CardWriterJob
{
public:
    CardWriterJob(const ContactRecord &record, CardWriter &writer)
        : m_record(record), m_writer(writer), m_version(writer.version() == Version::V40 ? Version::V40 : Version::V30)
    {
    }
    void write();

private:
    QString value(std::uint16_t ident) const
    {
        switch (ident) {
        case PropId::Birthday: return dateClaim(m_record.fileTime(PropId::Birthday));
        case PropId::Anniversary: return dateClaim(m_record.fileTime(PropId::Anniversary));
        case PropId::Note: return m_noteText;
        case PropId::Categories: return m_categories;
        case PropId::Uid: return m_uid;
        default: {
            const int i = textIndex(ident);
            return i >= 0 ? m_text[i] : QString();
        }
        }
    }
    bool unchanged(const KeptProperty &kept) const
    {
        for (const FieldClaim &claim : kept.claims)
            if (value(claim.ident) != claim.value)
                return false;
        return true;
    }

    const ContactRecord &m_record;
    CardWriter &m_writer;
    Version m_version;
    std::array<QString, TextCount + 1> m_loaded;
    QString *m_text = m_loaded.data();
    QString m_categories;
    QString m_noteText;
    QString m_uid;
};

void CardWriterJob::write()
{
    m_record.texts(WriterIdents, m_loaded.data());
    m_categories = m_loaded[TextCount];
    m_uid = m_record.text(PropId::Uid);
    QByteArray ink;
    if (const auto note = m_record.blob(PropId::Note)) {
        m_noteText = noteTypedText(*note);
        const qsizetype zero = note->indexOf('\0');
        if (zero >= 0)
            ink = note->sliced(zero + 1);
    }
    const CardExtras extras = cardExtrasOf(m_record);

    std::vector<bool> verbatim(size_t(extras.kept.size()), false);
    QList<std::uint16_t> covered;
    std::array<QList<int>, SlotCount> bySlot;
    for (int k = 0; k < extras.kept.size(); ++k) {
        const KeptProperty &kept = extras.kept.at(k);
        verbatim[size_t(k)] = unchanged(kept);
        if (kept.slot != Slot::None)
            bySlot[int(kept.slot)].append(k);
        if (verbatim[size_t(k)] && kept.slot != Slot::FormattedName && kept.slot != Slot::None)
            for (const FieldClaim &claim : kept.claims)
                covered.append(claim.ident);
    }

    m_writer.beginCard();
    m_writer.add(textProperty(QStringLiteral("PRODID"), QStringLiteral("-//Telvane//Telvane//EN")));
    // The UID in its plain form, unless the card's own form of it goes out
    // with the kept properties.
    if (!m_uid.isEmpty() && !covered.contains(PropId::Uid))
        m_writer.add(textProperty(QStringLiteral("UID"), escapeText(m_uid)));

    QString formattedName;
    QList<Property> out;
    for (int k = int(Slot::Name); k <= int(Slot::FileAs); ++k) {
        // The business fax goes before the home fax: a fax number that says
        // neither takes the business fax first when read, so two such kept
        // numbers come back to the fields they came from.
        const int s = k == int(Slot::HomeFax) ? int(Slot::BusinessFax) : k == int(Slot::BusinessFax) ? int(Slot::HomeFax) : k;
        const Slot slot = Slot(s);
        const SlotFields fields = slotFields(slot);
        std::array<QString, 6> values;
        bool allCovered = true;
        for (int k = 0; k < fields.count; ++k) {
            values[k] = value(fields.idents[k]);
            if (!values[k].isEmpty() && slot != Slot::FormattedName && !covered.contains(fields.idents[k]))
                allCovered = false;
        }
        const QList<int> &entries = bySlot[s];
        bool useKept = !entries.isEmpty() && allCovered;
        for (const int k : entries)
            useKept = useKept && verbatim[size_t(k)];
        out.clear();
        if (useKept) {
            for (const int k : entries)
                out.append(extras.kept.at(k).property);
        } else if (slot == Slot::FileAs) {
            // Written only when the reader would not find it by itself.
            const QString computed = fileAsOfCard(value(LastName), value(FirstName), value(MiddleName),
                                                  value(Company), formattedName, value(PropId::Email1));
            if (values[0].isEmpty() && !computed.isEmpty())
                out.append(textProperty(QStringLiteral("X-FILE-AS"), QString())); // filed under nothing
            else if (!allCovered && values[0] != computed)
                buildSlot(slot, values.data(), m_version,
                          entries.isEmpty() ? nullptr : &extras.kept.at(entries.first()).property, out);
        } else if (!allCovered || slot == Slot::FormattedName || (slot == Slot::Name && m_version == Version::V30)) {
            // A field another program's property carries (written after
            // these) is left out here, so that the card reads back the same.
            if (slot != Slot::FormattedName)
                for (int k = 0; k < fields.count; ++k)
                    if (covered.contains(fields.idents[k]))
                        values[k].clear();
            buildSlot(slot, values.data(), m_version,
                      entries.isEmpty() ? nullptr : &extras.kept.at(entries.first()).property, out);
        }
        for (const Property &p : std::as_const(out)) {
            if (slot == Slot::FormattedName)
                formattedName = unescapeText(p.value, m_version);
            m_writer.add(p);
        }
    }

    if (!ink.isEmpty()) {
        Property p;
        p.name = QStringLiteral("X-TELVANE-INK");
        p.binary = true;
        p.data = ink;
        m_writer.add(p);
    }
    // Properties of the record that no card property carries.
    ContactRecord others;
    others.setAll(m_record, [](const ContactRecord::PropertyView &prop) { return takenFromRecordProperty(prop); });
    if (!others.encoded().isEmpty()) {
        Property p;
        p.name = QStringLiteral("X-TELVANE-RECORD");
        p.binary = true;
        p.data = others.encoded();
        m_writer.add(p);
    }
    for (int k = 0; k < extras.kept.size(); ++k) {
        const KeptProperty &kept = extras.kept.at(k);
        if (kept.slot == Slot::None || (kept.slot == Slot::Extension && verbatim[size_t(k)]))
            m_writer.add(kept.property);
    }
    m_writer.endCard();
}

} // namespace

bool cardToContact(const Card &card, ContactRecord &out, QStringList &problems)
{
    QStringList cardProblems;
    CardReader reader(card, cardProblems);
    const bool ok = reader.read(out);
    // The problems are passed on even when the card gave no contact, so the user can still learn
    // what was wrong with it.
    problems.append(cardProblems);
    return ok;
}

namespace {

// The cards of a part of a file read into contacts, kept by `Keep` in file
// order (Keep::keep(ContactRecord &&)), with what the part's cards told.
template<typename Keep>
struct PartContacts
{
    Keep contacts;
    CardsRead read;
    int cards = 0;     // cards read (each gave a contact or not)
    int noContact = 0; // of them, cards that gave no contact
    // The problems of the part's cards, by the card's number in the part.
    std::vector<std::pair<int, QStringList>> cardProblems;
};

template<typename Keep>
PartContacts<Keep> readPartContacts(QByteArrayView text, bool unicode, bool problems)
{
    PartContacts<Keep> part;
    QStringList cardProblems;
    part.read = parseCardText(text, unicode, [&](Card &&card) {
        ContactRecord record;
        cardProblems.clear();
        if (cardToContact(card, record, cardProblems))
            part.contacts.keep(std::move(record));
        else
            ++part.noContact;
        if (problems && !cardProblems.isEmpty())
            part.cardProblems.emplace_back(part.cards, cardProblems);
        ++part.cards;
    });
    return part;
}

// The part a long file is cut into, to read on several threads at once.
constexpr qsizetype PartBytes = 512 * 1024;

// Reads the contacts of `bytes` in parts (see readContacts), handing each
// part's kept contacts to `handOn` in file order.
// When `bytesOwned`, the bytes are the caller's own to give up: the memory
// of the parts read is given back as the reading goes on.
template<typename Keep>
void readInParts(QByteArrayView bytes, bool bytesOwned, bool problems, ContactsTally &tally,
                 const std::function<void(Keep &)> &handOn)
{
    tally = ContactsTally();
    QByteArray converted;
    bool unicode = false;
    const QByteArrayView text = cardText(bytes, converted, unicode);
    const bool textOwned = unicode || bytesOwned;
    if (unicode && bytesOwned)
        releasePages(bytes.data(), static_cast<size_t>(bytes.size()));
    qsizetype released = 0; // the text's bytes given back
    const auto letGo = [&](qsizetype upTo) {
        if (textOwned && upTo > released) {
            releasePages(text.data() + released, static_cast<size_t>(upTo - released));
            released = upTo;
        }
    };
    const std::vector<qsizetype> cuts = cardTextCuts(text, PartBytes);
    const auto partText = [&](size_t part) {
        const qsizetype from = cuts[part];
        return part + 1 < cuts.size() ? text.sliced(from, cuts[part + 1] - from) : text.sliced(from);
    };

    // What the parts told, as the whole file tells it: the stray text once,
    // at most 200 problems of reading, then each card's by its number.
    QStringList readProblems;
    QStringList cardProblems;
    bool strayTold = false;
    int cardsBefore = 0;
    const auto tell = [&](PartContacts<Keep> &part) {
        tally.skippedCards += part.read.skippedCards + part.noContact;
        if (problems) {
            for (const QString &problem : std::as_const(part.read.problems)) {
                if (problem == strayTextProblem()) {
                    if (strayTold)
                        continue;
                    strayTold = true;
                }
                if (readProblems.size() < 200)
                    readProblems.append(problem);
            }
            for (const auto &[card, list] : part.cardProblems) {
                for (const QString &problem : list)
                    cardProblems.append(QStringLiteral("Card %1: %2").arg(cardsBefore + card + 1).arg(problem));
            }
        }
        cardsBefore += part.cards;
        handOn(part.contacts);
    };

    // The parts are read on a few threads at once and handed on in file
    // order. A part that ends inside a card (one whose END never comes) does
    // not read as in the whole file: from it on, the rest is read in one.
    std::optional<size_t> readRest;
    runInOrder<PartContacts<Keep>>(
        cuts.size(), workerThreads(4),
        [&](size_t part) { return readPartContacts<Keep>(partText(part), unicode, problems); },
        [&](size_t part, PartContacts<Keep> &read) {
            if (read.read.endedInsideCard && part + 1 < cuts.size()) {
                readRest = part;
                return false;
            }
            tell(read);
            // Whole pages only: the next part may begin on the last page.
            letGo(part + 1 < cuts.size() ? cuts[part + 1] : text.size());
            return true;
        });
    if (readRest) {
        PartContacts<Keep> rest = readPartContacts<Keep>(text.sliced(cuts[*readRest]), unicode, problems);
        tell(rest);
    }
    tally.problems = readProblems + cardProblems;
}

struct KeepRecords
{
    std::vector<ContactRecord> records;
    void keep(ContactRecord &&record) { records.push_back(std::move(record)); }
};

struct KeepCompact
{
    RecordArena records;
    void keep(ContactRecord &&record) { records.append(record.encoded()); }
};

} // namespace

ReadContacts readContacts(QByteArrayView bytes)
{
    ReadContacts result;
    ContactsTally tally;
    readInParts<KeepRecords>(bytes, false, true, tally, [&result](KeepRecords &part) {
        if (result.contacts.empty())
            result.contacts = std::move(part.records);
        else
            result.contacts.insert(result.contacts.end(), std::make_move_iterator(part.records.begin()),
                                   std::make_move_iterator(part.records.end()));
    });
    result.skippedCards = tally.skippedCards;
    result.problems = std::move(tally.problems);
    return result;
}

void readContacts(QByteArray bytes, RecordArena &into, ContactsTally &tally, bool problems)
{
    // Bytes shared with another holder must stay as they are.
    const bool owned = bytes.isDetached();
    // Room for the contacts at once (a contact's compact form takes about
    // as many bytes as its card, rarely twice as many): growing the arena
    // later would move what it holds. Room not filled costs no memory.
    into.reserve(2 * static_cast<size_t>(bytes.size()), 0);
    readInParts<KeepCompact>(bytes, owned, problems, tally,
                             [&into](KeepCompact &part) { into.appendAll(part.records); });
}

bool adoptKeptUid(ContactRecord &record)
{
    if (!record.text(PropId::Uid).isEmpty())
        return false;
    CardExtras extras = cardExtrasOf(record);
    for (qsizetype k = 0; k < extras.kept.size(); ++k) {
        KeptProperty &kept = extras.kept[k];
        if (kept.slot != Slot::None || kept.property.name != u"UID" || kept.property.binary)
            continue;
        // Kept properties hold their 3.0/4.0 raw form, whatever the card's version.
        const QString uid = unescapeText(kept.property.value, Version::V30);
        if (uid.isEmpty())
            continue;
        if (isPlainUid(kept.property, uid)) {
            extras.kept.removeAt(k);
        } else {
            kept.slot = Slot::Extension;
            kept.claims = {FieldClaim{PropId::Uid, uid}};
        }
        setCardExtras(record, extras);
        record.setText(PropId::Uid, uid);
        return true;
    }
    return false;
}

// Adds one card to what the writer already holds, in the writer's version. Calls may follow one
// another on the same writer, and taking the bytes is left to the caller.
void writeContact(const ContactRecord &record, CardWriter &writer)
{
    CardWriterJob job(record, writer);
    job.write();
}

QByteArray writeContacts(std::span<const ContactRecord> records, Version version)
{
    CardWriter writer(version == Version::V40 ? Version::V40 : Version::V30);
    // Makes room for about 400 bytes per card, so 100 contacts reserve 40,000. It is only an
    // estimate, and a wrong one does not change the result.
    writer.reserve(qsizetype(records.size()) * 400);
    for (const ContactRecord &record : records)
        writeContact(record, writer);
    return writer.takeBytes();
}

} // namespace vcard
