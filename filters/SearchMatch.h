#pragma once

// The search of the contact list: whether a contact's fields, joined group by
// group, contain a text, compared with the browser's case fold.

#include "data/ContactRecord.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The six groups a search can include, in the order of the search dialog's
// check boxes and of BrowserState::searchGroups.
enum class SearchGroup { CompanyName = 0, Telephone = 1, Mobile = 2, Address = 3, Web = 4, Misc = 5 };

struct SearchCriteria
{
    QString foldedText;                // the text searched for, case-folded
    std::array<int, 6> groups{};       // 1 when the group is included, by SearchGroup
};

// Tests the included groups in the order Company/Name, Address, Web, Misc,
// Telephone, Mobile and stops at the first whose joined fields, folded, contain
// the text. The Misc group joins spouse, children and the note's typed text,
// folded, and then the anniversary and the birthday as "MM/DD/YYYY" (a missing
// date reads as 01/01/4501). An empty text matches when any group is included.
//
// Reusable: keeps one buffer between calls, so testing many contacts does not
// allocate per contact. Not for use from two threads at once.
class SearchMatcher
{
public:
    explicit SearchMatcher(SearchCriteria criteria);

    bool matches(const ContactRecord &record) { return matches(record.view()); }
    bool matches(const RecordView &record);

    // The properties the search reads, in one table.
    static constexpr int FieldCount = 45;

private:
    bool groupMatches(SearchGroup group);
    bool joinedContains(std::initializer_list<int> fields);

    SearchCriteria m_criteria;
    QString m_joined;
    std::array<std::optional<RecordView::Property>, FieldCount> m_fields;
    std::vector<std::int8_t> m_fieldOf; // by ident: its position in the field table, or -1
};
