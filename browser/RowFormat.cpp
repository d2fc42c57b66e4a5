/*
 * Turns a contact's values into the name and telephone texts of a list row, and keeps finished
 * rows in a compact list. A row's values pass from the record into reusable strings, then through
 * the choice and formatting of a telephone and the composing, fitting and finishing of a name. The
 * listing test needs the composed name before fitting and finishing change it. The list stores
 * texts in one shared buffer and entries that point into it by offset, so rows can be dropped,
 * renumbered or reordered without moving text. Stale text is squeezed out later, when enough has
 * gathered.
 */
#include "browser/RowFormat.h"

#include <algorithm>

#include "data/ContactRecord.h"
#include "data/RecordView.h"
#include "data/FieldCatalogue.h"
#include "data/HugePages.h"

namespace {

// Gives a length instead of a trimmed copy, so callers can cut a view or truncate in place without
// allocating. A text of nothing but spaces gives 0.
qsizetype trimmedRightSize(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return end;
}

void composedName(const RowFields &fields, QString &out)
{
    // resize(0) keeps the string's memory for the next contact, where clear() would release it.
    out.resize(0);
    out.append(fields.lastName);
    out.append(QLatin1StringView(", "));
    out.append(fields.firstName);
    out.append(u' ');
    out.append(fields.middleName);
    // With all three names empty the text is ",  " and trims to ",". nameColumn and isListed both
    // test for that lone comma as the sign of a contact without names.
    out.truncate(trimmedRightSize(out));
}

// The first non-empty of up to three numbers, with its letter; the last when
// all are empty.
PhoneColumn firstPresent(std::initializer_list<std::pair<const QString *, char16_t>> candidates)
{
    // When every candidate is empty the column still carries the last one's letter and a pointer
    // to its empty text, not a null pointer.
    PhoneColumn column;
    for (const auto &[number, letter] : candidates) {
        column = {number, QChar(letter)};
        if (!number->isEmpty())
            break;
    }
    return column;
}

} // namespace

void RowFields::read(const RecordView &record)
{
    // The order here must match `values` below, because an ident's index in this array is the slot
    // its text is written to. The assertion checks only that the lengths agree.
    static constexpr std::uint16_t idents[] = {PropId::FileAs,   PropId::HomeTel,   PropId::BusinessTel,
                                               PropId::MobileTel, PropId::Company,  PropId::LastName,
                                               PropId::FirstName, PropId::MiddleName, PropId::ViewPreference};
    // By ident: the field it fills, or -1; one look per property.
    static const std::vector<std::int8_t> slotOf = [] {
        // One entry for each 16-bit ident, so the lookup needs no search or range check. It is
        // built once, on the first read.
        std::vector<std::int8_t> table(0x10000, -1);
        for (size_t i = 0; i < std::size(idents); ++i)
            table[idents[i]] = static_cast<std::int8_t>(i);
        return table;
    }();
    QString *const values[] = {&fileAs,   &homeTel,   &businessTel, &mobileTel,     &company,
                               &lastName, &firstName, &middleName,  &viewPreference};
    static_assert(std::size(idents) == std::size(values));
    constexpr std::uint32_t all = (1u << std::size(idents)) - 1;
    std::uint32_t found = 0;
    for (QString *value : values)
        value->resize(0);
    record.visit([&](const RecordView::Property &property) {
        const int slot = slotOf[property.ident];
        // Only the first property with a given ident counts. The text is appended, so a repeated
        // one would otherwise be joined to the first.
        if (slot >= 0 && !(found & (1u << slot))) {
            found |= 1u << slot;
            RecordView::appendText(property, *values[slot]);
        }
        // False once all nine bits are set: nothing is left to fill, so the rest of the record
        // need not be looked at.
        return found != all;
    });
}

bool isFiledUnderCompany(const RowFields &fields)
{
    if (fields.company.isEmpty())
        return fields.fileAs.isEmpty();
    // An empty company had to be dealt with above, since every string starts with the empty string
    // and any such contact would count as filed under its company.
    return fields.fileAs.startsWith(fields.company);
}

PhoneColumn chooseTelephone(const RowFields &fields, const QString &listPhoneField, SortMode mode)
{
    const QString &pref = fields.viewPreference;
    // The preference is held as a raw UTF-16 code unit, not a digit character. A text too short to
    // have index 6, or a value above 3, gives 0, which leaves the choice to the address choice and
    // the settings.
    const int unit6 = pref.size() > 6 ? pref.at(6).unicode() : 0;
    const int p = unit6 <= 3 ? unit6 : 0;
    const int a = pref.size() > 3 ? pref.at(3).unicode() : 0;
    const bool listDefault = listPhoneField == QLatin1String("Default");
    const bool filed = isFiledUnderCompany(fields);

    const QString &home = fields.homeTel;
    const QString &business = fields.businessTel;
    const QString &mobile = fields.mobileTel;

    // The three rules below are tried in turn and a later one that holds replaces the column, so
    // their order matters. With p 0, a 1 and the setting "Bus", both the home and the business
    // rule hold, and the business order stands.
    PhoneColumn column;
    const bool homeFirst = p == 1
        || (p == 0
            && (a == 1 || listPhoneField == QLatin1String("Home") || (listDefault && mode == SortMode::Name)
                || (listDefault && mode == SortMode::Default && !filed)));
    if (homeFirst)
        column = firstPresent({{&home, u'H'}, {&business, u'B'}, {&mobile, u'C'}});

    const bool businessFirst = p == 2
        || (p == 0
            && (a == 2 || listPhoneField == QLatin1String("Bus") || (listDefault && mode == SortMode::Company)
                || (listDefault && mode == SortMode::Default && filed)));
    if (businessFirst)
        column = firstPresent({{&business, u'B'}, {&home, u'H'}, {&mobile, u'C'}});

    const bool mobileFirst = p == 3 || (p == 0 && listPhoneField == QLatin1String("Cell"));
    if (mobileFirst) {
        if (!mobile.isEmpty())
            column = {&mobile, QChar(u'C')};
        else if (mode == SortMode::Name || mode == SortMode::Default)
            column = firstPresent({{&home, u'H'}, {&business, u'B'}});
        else if (mode == SortMode::Company)
            column = firstPresent({{&business, u'B'}, {&home, u'H'}});
    }
    return column;
}

void appendTelephone(QStringView number, QChar letter, QString &out)
{
    // `out` may already hold text, so the length tests below count only from here.
    const qsizetype start = out.size();
    if (number.contains(u'(')) {
        // Fixed positions: in "(415) 555-0132" the area code is at 1 to 3 and the local number
        // starts at 6. The result has exactly 12 characters, so it stays whole and gets "-H".
        out.append(number.mid(1, 3));
        out.append(u'-');
        out.append(number.mid(6, 10));
    } else {
        out.append(number);
    }
    const qsizetype length = out.size() - start;
    if (length == 0)
        return;
    if (length > 12) {
        out.truncate(start + 12);
        out.append(u':');
    } else {
        out.append(u'-');
    }
    // A null letter (no rule chose a telephone) adds nothing after the mark.
    if (!letter.isNull())
        out.append(letter);
}

void nameColumn(const RowFields &fields, SortMode mode, QString &out)
{
    switch (mode) {
    case SortMode::Default:
        out.resize(0);
        // Trimmed through a view, leaving fields.fileAs as read; isFiledUnderCompany compares the
        // untrimmed text.
        out.append(QStringView(fields.fileAs).left(trimmedRightSize(fields.fileAs)));
        if (out.isEmpty())
            composedName(fields, out);
        // Reached by a contact without file-as text or names, and also by one whose file-as text
        // is just a comma.
        if (out == QLatin1StringView(","))
            out = fields.company;
        return;
    case SortMode::Name:
        composedName(fields, out);
        return;
    case SortMode::Company:
        out.resize(0);
        out.append(fields.company);
        return;
    }
    out.resize(0);
}

int nameWidthLimit(int fontWeight) { return fontWeight == 200 ? 161 : 139; }

QString fitName(const QString &name, SortMode mode, int limit, const TextWidth &width)
{
    if (width(name) <= limit)
        return name;
    // Prefix widths grow with the prefix, so the longest prefix that fits is
    // found by halving: `fits` always fits (or is empty), `tooWide` never does.
    qsizetype fits = 0;
    // The whole name was just found too wide, so it is a valid upper bound. For 20 characters of
    // which 13 fit, the prefixes tried are 10, 15, 12, 13 and 14, and 13 is kept.
    qsizetype tooWide = name.size();
    while (tooWide - fits > 1) {
        const qsizetype middle = fits + (tooWide - fits) / 2;
        if (width(name.left(middle)) <= limit)
            fits = middle;
        else
            tooWide = middle;
    }
    QString kept = name.left(fits);
    if (mode == SortMode::Default) {
        if (!kept.isEmpty())
            kept[kept.size() - 1] = u'~';
    } else if (kept.size() >= 2) {
        // The mark replaces a character, so the length stays the same: a kept "Smith, J" becomes
        // "Smith,~J" here and "Smith, ~" in Default mode.
        kept[kept.size() - 2] = u'~';
    } else {
        kept = QStringLiteral("~");
    }
    return kept;
}

bool isListed(const RowFields &fields, QStringView unfittedName, SortMode mode)
{
    switch (mode) {
    case SortMode::Company:
        return !fields.company.isEmpty();
    case SortMode::Name:
        // This needs the name as nameColumn made it: finishName strips the lone comma to an empty
        // text, and the comparison would no longer match.
        return unfittedName != QLatin1StringView(",");
    case SortMode::Default:
        break;
    }
    return true;
}

void finishName(QString &name)
{
    // Commas go first and spaces second, once each, so ", john" (no last name) becomes "John",
    // while a comma after the removed spaces stays.
    qsizetype lead = 0;
    while (lead < name.size() && name.at(lead) == u',')
        ++lead;
    while (lead < name.size() && name.at(lead) == u' ')
        ++lead;
    if (lead > 0)
        name.remove(0, lead);
    if (!name.isEmpty() && name.at(0) >= u'a' && name.at(0) <= u'z')
        name[0] = QChar(name.at(0).unicode() - 0x20);
}

ListRow RowList::at(std::size_t row) const
{
    const Entry &entry = m_rows[row];
    const QStringView all(m_text);
    const QStringView name = all.mid(entry.start, entry.nameLength);
    // The 1 skips the tab. With start 100 and a name of 9 characters, the tab is at 109 and the
    // telephone begins at 110.
    const QStringView telephone = all.mid(entry.start + entry.nameLength + 1, entry.telephoneLength);
    return ListRow{name, telephone, telephone.isEmpty() ? QChar() : telephone.back(), entry.record,
                   all.mid(entry.start, entry.nameLength + 1 + entry.telephoneLength), entry.oid};
}

QString RowList::text(std::size_t row) const { return row < m_rows.size() ? at(row).text.toString() : QString(); }

std::vector<QString> RowList::texts() const
{
    std::vector<QString> result;
    result.reserve(m_rows.size());
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        result.push_back(at(row).text.toString());
    return result;
}

RowList RowList::fromTexts(const QStringList &texts)
{
    RowList rows;
    int record = 0;
    for (const QString &text : texts) {
        const qsizetype tab = text.indexOf(u'\t');
        const QStringView all(text);
        rows.append(tab < 0 ? all : all.left(tab), tab < 0 ? QStringView() : all.mid(tab + 1), record, record);
        ++record;
    }
    return rows;
}

int RowList::rowOf(ObjectId oid) const
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [oid](const Entry &entry) { return entry.oid == oid; });
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

void RowList::clear()
{
    m_text.clear();
    m_rows.clear();
    m_shown = 0;
}

void RowList::reserve(std::size_t rows)
{
    m_rows.reserve(rows);
    // About 40 characters a row; the text grows as needed beyond that.
    m_text.reserve(static_cast<qsizetype>(rows) * 40);
    preferHugePages(m_text.data(), static_cast<size_t>(m_text.capacity()) * sizeof(QChar));
}

RowList::Entry RowList::entryFor(QStringView name, QStringView telephone, int record, ObjectId oid)
{
    // The start must be taken before the appends below. New text goes to the end of the buffer
    // wherever its row is placed, so buffer order need not be row order.
    const Entry entry{m_text.size(), static_cast<std::uint32_t>(name.size()),
                      static_cast<std::uint32_t>(telephone.size()), record, oid};
    m_text.append(name);
    m_text.append(u'\t');
    m_text.append(telephone);
    m_shown += name.size() + 1 + telephone.size();
    return entry;
}

void RowList::append(QStringView name, QStringView telephone, int record, ObjectId oid)
{
    m_rows.push_back(entryFor(name, telephone, record, oid));
}

void RowList::insert(std::size_t row, QStringView name, QStringView telephone, int record, ObjectId oid)
{
    const Entry entry = entryFor(name, telephone, record, oid);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(row, m_rows.size())), entry);
    // Must follow the insertion: compaction copies only the texts of entries in m_rows, and the
    // new row's text would be lost if its entry were not there yet.
    compactText();
}

void RowList::follow(const PositionMap &map)
{
    size_t kept = 0;
    for (Entry &entry : m_rows) {
        int position = -1;
        if (entry.record >= 0 && entry.record < map.countBefore()) {
            position = map.positionAfter(entry.record);
            if (position >= 0 && map.isTouched(position))
                position = -1;
        }
        if (position < 0) {
            m_shown -= entry.nameLength + 1 + entry.telephoneLength;
            continue;
        }
        entry.record = position;
        // Kept rows are packed toward the front in the same pass; `kept` never runs ahead of the
        // entry being read, so no unread entry is overwritten.
        m_rows[kept++] = entry;
    }
    m_rows.resize(kept);
    compactText();
}

void RowList::orderBy(const std::vector<int> &indexOf)
{
    const auto indexOfRow = [&indexOf](const Entry &entry) { return indexOf[static_cast<size_t>(entry.record)]; };
    if (std::is_sorted(m_rows.begin(), m_rows.end(),
                       [&](const Entry &a, const Entry &b) { return indexOfRow(a) < indexOfRow(b); }))
        return;
    // Each row put at its list index, then the rows taken in that order.
    std::vector<int> rowAt(indexOf.size(), -1);
    // Relies on indexes being distinct and below indexOf.size(); two rows with one index would
    // leave just one. Rows with indexes 5, 2 and 9 fill slots 5, 2 and 9, and come out as rows 1,
    // 0, 2.
    for (size_t row = 0; row < m_rows.size(); ++row)
        rowAt[static_cast<size_t>(indexOfRow(m_rows[row]))] = static_cast<int>(row);
    std::vector<Entry> ordered;
    ordered.reserve(m_rows.size());
    for (const int row : rowAt) {
        if (row >= 0)
            ordered.push_back(m_rows[static_cast<size_t>(row)]);
    }
    m_rows = std::move(ordered);
}

std::size_t RowList::rowAfter(int index, const std::vector<int> &indexOf) const
{
    // A binary search, valid only while the rows are in indexOf order, as orderBy leaves them.
    // Among rows of index 2, 5 and 9, index 6 gives row 2.
    const auto after = std::partition_point(m_rows.begin(), m_rows.end(), [&](const Entry &entry) {
        return indexOf[static_cast<size_t>(entry.record)] < index;
    });
    return static_cast<std::size_t>(after - m_rows.begin());
}

void RowList::compactText()
{
    // Rows moved and dropped leave their texts behind; past as many characters
    // again as the rows show, the texts are laid out anew.
    if (m_text.size() - m_shown <= std::max<qsizetype>(m_shown, 4096))
        return;
    QString text;
    text.reserve(m_shown);
    for (Entry &entry : m_rows) {
        const qsizetype length = entry.nameLength + 1 + entry.telephoneLength;
        const qsizetype start = text.size();
        // Reads through the old start, which is replaced only afterwards. The buffer comes out in
        // row order, and views given earlier by at() no longer hold.
        text.append(QStringView(m_text).mid(entry.start, length));
        entry.start = start;
    }
    m_text = std::move(text);
}

