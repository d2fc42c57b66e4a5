#include "filters/SearchMatch.h"

#include "data/TextOrder.h"
#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"
#include "data/OleDate.h"
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace PropId;

// Every property the search reads; the groups below name them by position.
constexpr std::array<std::uint16_t, SearchMatcher::FieldCount> Fields = {
    // 0..9 Company/Name
    Company, LastName, FirstName, MiddleName, AssistantName, JobTitle, Department, OfficeLocation, Title, Suffix,
    // 10..14 home, 15..19 business, 20..24 other address: street, city, postal code, state, country
    HomeStreet, HomeCity, HomePostalCode, HomeState, HomeCountry,
    BusinessStreet, BusinessCity, BusinessPostalCode, BusinessState, BusinessCountry,
    OtherStreet, OtherCity, OtherPostalCode, OtherState, OtherCountry,
    // 25..28 Web
    Email1, Email2, Email3, WebPage,
    // 29..35 Telephone
    HomeTel, BusinessTel, HomeFax, BusinessFax, Business2Tel, Home2Tel, AssistantTel,
    // 36..39 Mobile
    MobileTel, Pager, SatelliteTel, Mobile2Tel,
    // 40..44 Misc: spouse, children, the note, then the two dates
    Spouse, Children, Note, Anniversary, Birthday};
constexpr int NoteField = 42;
constexpr int AnniversaryField = 43;
constexpr int BirthdayField = 44;

void foldInPlace(QString &text, qsizetype from)
{
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = from; i < text.size(); ++i)
        units[i] = foldUnit(units[i]);
}

// Appends to a QString or, one byte a character, to a std::string.
template<typename Out>
void appendNumber(Out &out, int value, int width)
{
    using Unit = typename Out::value_type;
    char16_t digits[12];
    int count = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && count < 11);
    if (value < 0)
        digits[count++] = u'-';
    for (int pad = count; pad < width; ++pad)
        out.push_back(Unit(u'0'));
    while (count > 0)
        out.push_back(static_cast<Unit>(digits[--count]));
}

// Appends "MM/DD/YYYY" of a stored date; the no-date value when the record
// lacks it or it is not a date.
template<typename Out>
void appendMonthFirst(const std::optional<RecordView::Property> &property, Out &out)
{
    using Unit = typename Out::value_type;
    CalendarDateTime date = NoDateCalendar;
    if (property && property->type == PropType::FileTime && property->value.size() == 8)
        date = fileTimeToCalendar(qFromLittleEndian<qint64>(property->value.data()));
    appendNumber(out, date.month, 2);
    out.push_back(Unit(u'/'));
    appendNumber(out, date.day, 2);
    out.push_back(Unit(u'/'));
    appendNumber(out, date.year, 4);
}

} // namespace

bool appendFoldedBytes(const RecordView::Property &property, const unsigned char *fold, ByteJoin &out)
{
    if (property.type != PropType::Text)
        return true;
    const auto *bytes = reinterpret_cast<const unsigned char *>(property.value.data());
    const qsizetype count = property.textLength();
    char *dest = out.tail();
    out.grow(static_cast<size_t>(count));
    unsigned char zero = 1; // stays nonzero while no character 0 was met
    if (property.latin1) {
        for (qsizetype i = 0; i < count; ++i) {
            zero &= bytes[i] != 0;
            dest[i] = static_cast<char>(fold[bytes[i]]);
        }
        return zero;
    }
    unsigned char high = 0;
    for (qsizetype i = 0; i < count; ++i) {
        high |= bytes[2 * i + 1];
        zero &= bytes[2 * i] != 0;
        dest[i] = static_cast<char>(fold[bytes[2 * i]]);
    }
    return zero && high == 0;
}

SearchMatcher::SearchMatcher(SearchCriteria criteria) : m_criteria(std::move(criteria)), m_fieldOf(0x10000, -1)
{
    for (size_t field = 0; field < Fields.size(); ++field)
        m_fieldOf[Fields[field]] = static_cast<std::int8_t>(field);
    // A text of Latin-1 characters is searched for byte by byte, which is
    // what nearly every address book holds; anything else as UTF-16.
    m_byteNeedle = std::all_of(m_criteria.foldedText.begin(), m_criteria.foldedText.end(),
                               [](QChar unit) { return unit.unicode() >= 1 && unit.unicode() < 0x100; });
    if (m_byteNeedle)
        m_needle = m_criteria.foldedText.toLatin1().toStdString();
    m_fold = latin1Folds().data();
    const QChar last = m_criteria.foldedText.isEmpty() ? QChar() : m_criteria.foldedText.back();
    m_needleMayEndInDate = last.isNull() || last == u'/' || (last >= u'0' && last <= u'9');
}

namespace {

// The joins of each group, as the fields' positions in the field table; the
// Address group joins each of its three addresses apart. The Misc join is
// made by hand (miscJoin).
constexpr int CompanyNameFields[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int HomeAddressFields[] = {10, 11, 12, 13, 14};
constexpr int BusinessAddressFields[] = {15, 16, 17, 18, 19};
constexpr int OtherAddressFields[] = {20, 21, 22, 23, 24};
constexpr int WebFields[] = {25, 26, 27, 28};
constexpr int TelephoneFields[] = {29, 30, 31, 32, 33, 34, 35};
constexpr int MobileFields[] = {36, 37, 38, 39};
constexpr int MiscTextFields[] = {40, 41};
constexpr SearchMatcher::Join CompanyNameJoin = CompanyNameFields;
constexpr SearchMatcher::Join AddressJoins[] = {HomeAddressFields, BusinessAddressFields, OtherAddressFields};
constexpr SearchMatcher::Join WebJoin = WebFields;
constexpr SearchMatcher::Join TelephoneJoin = TelephoneFields;
constexpr SearchMatcher::Join MobileJoin = MobileFields;

} // namespace

bool SearchMatcher::matches(const RecordView &record)
{
    static constexpr SearchGroup order[] = {SearchGroup::CompanyName, SearchGroup::Address, SearchGroup::Web,
                                            SearchGroup::Misc,        SearchGroup::Telephone, SearchGroup::Mobile};
    const auto included = [this](SearchGroup group) { return m_criteria.groups[static_cast<size_t>(group)] == 1; };
    if (std::none_of(std::begin(order), std::end(order), included))
        return false;

    // One pass over the record; the first property of an ident counts.
    m_present = 0;
    record.visit([this](const RecordView::Property &property) {
        const int field = m_fieldOf[property.ident];
        if (field >= 0 && !(m_present & (std::uint64_t(1) << field))) {
            m_present |= std::uint64_t(1) << field;
            m_fields[static_cast<size_t>(field)] = property;
        }
        return true;
    });

    if (!m_byteNeedle) {
        return std::any_of(std::begin(order), std::end(order),
                           [&](SearchGroup group) { return included(group) && groupMatches(group); });
    }
    // Every included join as folded bytes, one after another, each ended by a
    // 0 byte that the text never holds, so one look answers them all. A join
    // holding characters beyond Latin-1 is looked at as UTF-16 instead.
    // Room for every text of the record, the dates and the join ends.
    m_bytes.start(static_cast<size_t>(record.bytes().size()) + 64);
    m_wideJoins.clear();
    const auto addJoin = [this](const Join *fields) {
        const size_t mark = m_bytes.size();
        bool narrow = true;
        if (fields) {
            for (int field : *fields) {
                if (narrow && has(field))
                    narrow = appendFoldedBytes(m_fields[static_cast<size_t>(field)], m_fold, m_bytes);
            }
        } else {
            narrow = appendMiscBytes();
        }
        if (narrow) {
            m_bytes.push_back('\0');
        } else {
            m_bytes.resize(mark);
            m_wideJoins.push_back(fields);
        }
    };
    for (SearchGroup group : order) {
        if (!included(group))
            continue;
        switch (group) {
        case SearchGroup::CompanyName: addJoin(&CompanyNameJoin); break;
        case SearchGroup::Address:
            for (const auto &join : AddressJoins)
                addJoin(&join);
            break;
        case SearchGroup::Web: addJoin(&WebJoin); break;
        case SearchGroup::Misc: addJoin(nullptr); break;
        case SearchGroup::Telephone: addJoin(&TelephoneJoin); break;
        case SearchGroup::Mobile: addJoin(&MobileJoin); break;
        }
    }
    if (m_bytes.view().find(m_needle) != std::string_view::npos)
        return true;
    return std::any_of(m_wideJoins.begin(), m_wideJoins.end(), [this](const Join *fields) {
        return fields ? joinedContains(*fields) : miscContains();
    });
}

QByteArrayView SearchMatcher::noteTypedBytes() const
{
    if (!has(NoteField) || m_fields[NoteField].type != PropType::Blob)
        return {};
    const QByteArrayView bytes = m_fields[NoteField].value;
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.first(end);
}

bool SearchMatcher::joinedContains(Join fields)
{
    m_joined.resize(0);
    for (int field : fields) {
        if (has(field))
            RecordView::appendText(m_fields[static_cast<size_t>(field)], m_joined);
    }
    foldInPlace(m_joined, 0);
    return m_joined.contains(m_criteria.foldedText);
}

bool SearchMatcher::appendMiscBytes()
{
    // Spouse and children, the note's typed text (when it is ASCII), then the
    // two dates, as miscContains joins them.
    for (int field : MiscTextFields) {
        if (has(field) && !appendFoldedBytes(m_fields[static_cast<size_t>(field)], m_fold, m_bytes))
            return false;
    }
    for (const char byte : noteTypedBytes()) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
        m_bytes.push_back(static_cast<char>(m_fold[static_cast<unsigned char>(byte)]));
    }
    // The dates end the join and hold only digits and "/": a text that ends
    // in anything else can match no part of them.
    if (m_needleMayEndInDate) {
        appendMonthFirst(field(AnniversaryField), m_bytes);
        appendMonthFirst(field(BirthdayField), m_bytes);
    }
    return true;
}

bool SearchMatcher::miscContains()
{
    m_joined.resize(0);
    for (int field : MiscTextFields) {
        if (has(field))
            RecordView::appendText(m_fields[static_cast<size_t>(field)], m_joined);
    }
    m_joined += QString::fromUtf8(noteTypedBytes());
    foldInPlace(m_joined, 0);
    appendMonthFirst(field(AnniversaryField), m_joined);
    appendMonthFirst(field(BirthdayField), m_joined);
    return m_joined.contains(m_criteria.foldedText);
}

bool SearchMatcher::groupMatches(SearchGroup group)
{
    switch (group) {
    case SearchGroup::CompanyName:
        return joinedContains(CompanyNameJoin);
    case SearchGroup::Address:
        return std::any_of(std::begin(AddressJoins), std::end(AddressJoins),
                           [this](Join join) { return joinedContains(join); });
    case SearchGroup::Web:
        return joinedContains(WebJoin);
    case SearchGroup::Telephone:
        return joinedContains(TelephoneJoin);
    case SearchGroup::Mobile:
        return joinedContains(MobileJoin);
    case SearchGroup::Misc:
        return miscContains();
    }
    return false;
}
