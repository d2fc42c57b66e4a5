#include "filters/SearchMatch.h"

#include "browser/TextOrder.h"
#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"
#include "data/OleDate.h"
#include "notes/NoteStream.h"

#include <initializer_list>

namespace {

using namespace PropId;

// The fields each group joins, in the order they are joined.
const std::initializer_list<std::uint16_t> CompanyNameFields = {
    Company, LastName, FirstName, MiddleName, AssistantName, JobTitle, Department, OfficeLocation, Title, Suffix};
const std::initializer_list<std::uint16_t> HomeAddressFields = {HomeStreet, HomeCity, HomePostalCode, HomeState,
                                                                HomeCountry};
const std::initializer_list<std::uint16_t> BusinessAddressFields = {BusinessStreet, BusinessCity, BusinessPostalCode,
                                                                    BusinessState, BusinessCountry};
const std::initializer_list<std::uint16_t> OtherAddressFields = {OtherStreet, OtherCity, OtherPostalCode, OtherState,
                                                                 OtherCountry};
const std::initializer_list<std::uint16_t> WebFields = {Email1, Email2, Email3, WebPage};
const std::initializer_list<std::uint16_t> TelephoneFields = {HomeTel, BusinessTel, HomeFax, BusinessFax,
                                                              Business2Tel, Home2Tel, AssistantTel};
const std::initializer_list<std::uint16_t> MobileFields = {MobileTel, Pager, SatelliteTel, Mobile2Tel};

void foldInPlace(QString &text)
{
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        units[i] = foldUnit(units[i]);
}

// "MM/DD/YYYY" of a stored date; the no-date value when the record lacks it.
QString monthFirst(const ContactRecord &record, std::uint16_t ident)
{
    const std::optional<std::int64_t> ticks = record.fileTime(ident);
    const CalendarDateTime date = ticks ? fileTimeToCalendar(*ticks) : NoDateCalendar;
    return QString::asprintf("%02d/%02d/%4d", date.month, date.day, date.year);
}

} // namespace

bool SearchMatcher::matches(const ContactRecord &record)
{
    static constexpr SearchGroup order[] = {SearchGroup::CompanyName, SearchGroup::Address, SearchGroup::Web,
                                            SearchGroup::Misc,        SearchGroup::Telephone, SearchGroup::Mobile};
    for (SearchGroup group : order) {
        if (m_criteria.groups[static_cast<size_t>(group)] == 1 && groupMatches(record, group))
            return true;
    }
    return false;
}

bool SearchMatcher::groupMatches(const ContactRecord &record, SearchGroup group)
{
    auto joinedContains = [&](std::initializer_list<std::uint16_t> fields) {
        m_joined.resize(0);
        for (std::uint16_t ident : fields)
            record.appendText(ident, m_joined);
        foldInPlace(m_joined);
        return m_joined.contains(m_criteria.foldedText);
    };
    switch (group) {
    case SearchGroup::CompanyName:
        return joinedContains(CompanyNameFields);
    case SearchGroup::Address:
        return joinedContains(HomeAddressFields) || joinedContains(BusinessAddressFields)
            || joinedContains(OtherAddressFields);
    case SearchGroup::Web:
        return joinedContains(WebFields);
    case SearchGroup::Misc: {
        m_joined.resize(0);
        record.appendText(Spouse, m_joined);
        record.appendText(Children, m_joined);
        if (const auto note = record.blob(Note))
            m_joined += noteTypedText(*note);
        foldInPlace(m_joined);
        m_joined += monthFirst(record, Anniversary);
        m_joined += monthFirst(record, Birthday);
        return m_joined.contains(m_criteria.foldedText);
    }
    case SearchGroup::Telephone:
        return joinedContains(TelephoneFields);
    case SearchGroup::Mobile:
        return joinedContains(MobileFields);
    }
    return false;
}
