#include "filters/SearchMatch.h"

#include "data/TextOrder.h"
#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"
#include "data/OleDate.h"
#include <QtEndian>

#include <initializer_list>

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

void appendNumber(QString &out, int value, int width)
{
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
        out += u'0';
    while (count > 0)
        out += QChar(digits[--count]);
}

// Appends "MM/DD/YYYY" of a stored date; the no-date value when the record
// lacks it or it is not a date.
void appendMonthFirst(const std::optional<RecordView::Property> &property, QString &out)
{
    CalendarDateTime date = NoDateCalendar;
    if (property && property->type == PropType::FileTime && property->value.size() == 8)
        date = fileTimeToCalendar(qFromLittleEndian<qint64>(property->value.data()));
    appendNumber(out, date.month, 2);
    out += u'/';
    appendNumber(out, date.day, 2);
    out += u'/';
    appendNumber(out, date.year, 4);
}

} // namespace

SearchMatcher::SearchMatcher(SearchCriteria criteria) : m_criteria(std::move(criteria)), m_fieldOf(0x10000, -1)
{
    for (size_t field = 0; field < Fields.size(); ++field)
        m_fieldOf[Fields[field]] = static_cast<std::int8_t>(field);
}

bool SearchMatcher::matches(const RecordView &record)
{
    static constexpr SearchGroup order[] = {SearchGroup::CompanyName, SearchGroup::Address, SearchGroup::Web,
                                            SearchGroup::Misc,        SearchGroup::Telephone, SearchGroup::Mobile};
    bool read = false;
    for (SearchGroup group : order) {
        if (m_criteria.groups[static_cast<size_t>(group)] != 1)
            continue;
        if (!read) {
            // One pass over the record; the first property of an ident counts.
            for (auto &field : m_fields)
                field.reset();
            record.visit([this](const RecordView::Property &property) {
                const int field = m_fieldOf[property.ident];
                if (field >= 0 && !m_fields[static_cast<size_t>(field)])
                    m_fields[static_cast<size_t>(field)] = property;
                return true;
            });
            read = true;
        }
        if (groupMatches(group))
            return true;
    }
    return false;
}

bool SearchMatcher::joinedContains(std::initializer_list<int> fields)
{
    m_joined.resize(0);
    for (int field : fields) {
        if (const auto &view = m_fields[static_cast<size_t>(field)])
            RecordView::appendText(*view, m_joined);
    }
    foldInPlace(m_joined, 0);
    return m_joined.contains(m_criteria.foldedText);
}

bool SearchMatcher::groupMatches(SearchGroup group)
{
    switch (group) {
    case SearchGroup::CompanyName:
        return joinedContains({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    case SearchGroup::Address:
        return joinedContains({10, 11, 12, 13, 14}) || joinedContains({15, 16, 17, 18, 19})
            || joinedContains({20, 21, 22, 23, 24});
    case SearchGroup::Web:
        return joinedContains({25, 26, 27, 28});
    case SearchGroup::Telephone:
        return joinedContains({29, 30, 31, 32, 33, 34, 35});
    case SearchGroup::Mobile:
        return joinedContains({36, 37, 38, 39});
    case SearchGroup::Misc: {
        m_joined.resize(0);
        for (int field : {40, 41}) {
            if (const auto &view = m_fields[static_cast<size_t>(field)])
                RecordView::appendText(*view, m_joined);
        }
        if (const auto &note = m_fields[NoteField]; note && note->type == PropType::Blob) {
            const QByteArrayView bytes = note->value;
            const qsizetype end = bytes.indexOf('\0');
            m_joined += QString::fromUtf8(end < 0 ? bytes : bytes.first(end));
        }
        foldInPlace(m_joined, 0);
        appendMonthFirst(m_fields[AnniversaryField], m_joined);
        appendMonthFirst(m_fields[BirthdayField], m_joined);
        return m_joined.contains(m_criteria.foldedText);
    }
    }
    return false;
}
