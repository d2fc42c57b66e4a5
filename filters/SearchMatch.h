#pragma once

// The search of the contact list: whether a contact's fields, joined group by
// group, contain a text, compared with the browser's case fold.

#include "data/ContactRecord.h"

#include <QString>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
// Folded bytes written in place: room for a whole record's texts is set
// aside once per record, so appending needs no checks.
class ByteJoin
{
public:
    using value_type = char;
    // Empties the join and makes room for `room` bytes.
    void start(size_t room)
    {
        if (m_bytes.size() < room)
            m_bytes.resize(room);
        m_used = 0;
    }
    void push_back(char byte) { m_bytes[m_used++] = byte; }
    char *tail() { return m_bytes.data() + m_used; }
    void grow(size_t count) { m_used += count; }
    size_t size() const { return m_used; }
    void resize(size_t size) { m_used = size; }
    std::string_view view() const { return std::string_view(m_bytes.data(), m_used); }

private:
    std::vector<char> m_bytes;
    size_t m_used = 0;
};

// Appends the folded bytes (by `fold`, which is latin1Folds()) of a text
// whose every unit lies in 1..0xFF; false (part of it appended) for a text
// holding any other unit: it must be folded as UTF-16. A property of another
// type appends nothing. `out` has room for the text.
bool appendFoldedBytes(const RecordView::Property &property, const unsigned char *fold, ByteJoin &out);

class SearchMatcher
{
public:
    explicit SearchMatcher(SearchCriteria criteria);

    bool matches(const ContactRecord &record) { return matches(record.view()); }
    bool matches(const RecordView &record);

    // The properties the search reads, in one table.
    static constexpr int FieldCount = 45;
    // A join: the positions in that table of the fields joined, in order.
    using Join = std::span<const int>;

private:
    bool has(int field) const { return m_present & (std::uint64_t(1) << field); }
    std::optional<RecordView::Property> field(int field) const
    {
        return has(field) ? std::optional(m_fields[static_cast<size_t>(field)]) : std::nullopt;
    }
    // The UTF-16 tests of one group or join: the fields joined, folded, and
    // searched.
    bool groupMatches(SearchGroup group);
    bool joinedContains(Join fields);
    bool miscContains();
    // Appends the Misc group's join as folded bytes; false (part of it
    // appended) when a part of it is not Latin-1.
    bool appendMiscBytes();
    // The note's typed text as stored (UTF-8, up to its zero byte); empty
    // when the record has no note.
    QByteArrayView noteTypedBytes() const;

    SearchCriteria m_criteria;
    QString m_joined;
    bool m_byteNeedle = false; // the folded text is all Latin-1 (units 1..0xFF)
    std::string m_needle;      // the folded text as Latin-1 bytes
    ByteJoin m_bytes;          // the joins as folded Latin-1 bytes
    const unsigned char *m_fold; // the case fold of each Latin-1 byte
    bool m_needleMayEndInDate = true; // the text ends in a digit or "/" (or is empty)
    std::vector<const Join *> m_wideJoins; // joins to test as UTF-16 (null: Misc)
    std::array<RecordView::Property, FieldCount> m_fields{};
    std::uint64_t m_present = 0; // bit i: m_fields[i] holds the record's property
    std::vector<std::int8_t> m_fieldOf; // by ident: its position in the field table, or -1
};
