#include "browser/RowFormat.h"

#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"

namespace {

QString trimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString composedName(const RowFields &fields)
{
    return trimRight(fields.lastName + QStringLiteral(", ") + fields.firstName + u' ' + fields.middleName);
}

// The first non-empty of up to three numbers, with its letter.
PhoneColumn firstPresent(std::initializer_list<std::pair<const QString *, const char *>> candidates)
{
    PhoneColumn column;
    for (const auto &[number, letter] : candidates) {
        column = {*number, QString::fromLatin1(letter)};
        if (!number->isEmpty())
            break;
    }
    return column;
}

} // namespace

RowFields RowFields::fromRecord(const ContactRecord &record)
{
    static constexpr std::uint16_t idents[] = {PropId::FileAs,   PropId::HomeTel,   PropId::BusinessTel,
                                               PropId::MobileTel, PropId::Company,  PropId::LastName,
                                               PropId::FirstName, PropId::MiddleName, PropId::ViewPreference};
    QString values[std::size(idents)];
    record.texts(idents, values);
    RowFields fields;
    fields.fileAs = std::move(values[0]);
    fields.homeTel = std::move(values[1]);
    fields.businessTel = std::move(values[2]);
    fields.mobileTel = std::move(values[3]);
    fields.company = std::move(values[4]);
    fields.lastName = std::move(values[5]);
    fields.firstName = std::move(values[6]);
    fields.middleName = std::move(values[7]);
    fields.viewPreference = std::move(values[8]);
    return fields;
}

SortMode sortModeFromText(const QString &mode)
{
    if (mode == QLatin1String("Default"))
        return SortMode::Default;
    if (mode == QLatin1String("Company"))
        return SortMode::Company;
    if (mode == QLatin1String("Name"))
        return SortMode::Name;
    return SortMode::Other;
}

bool isFiledUnderCompany(const RowFields &fields)
{
    if (fields.company.isEmpty())
        return fields.fileAs.isEmpty();
    return fields.fileAs.startsWith(fields.company);
}

PhoneColumn chooseTelephone(const RowFields &fields, const QString &listPhoneField, SortMode mode)
{
    const QString &pref = fields.viewPreference;
    const int unit6 = pref.size() > 6 ? pref.at(6).unicode() : 0;
    const int p = unit6 <= 3 ? unit6 : 0;
    const int a = pref.size() > 3 ? pref.at(3).unicode() : 0;
    const bool listDefault = listPhoneField == QLatin1String("Default");
    const bool filed = isFiledUnderCompany(fields);

    const QString &home = fields.homeTel;
    const QString &business = fields.businessTel;
    const QString &mobile = fields.mobileTel;

    PhoneColumn column;
    const bool homeFirst = p == 1
        || (p == 0
            && (a == 1 || listPhoneField == QLatin1String("Home") || (listDefault && mode == SortMode::Name)
                || (listDefault && mode == SortMode::Default && !filed)));
    if (homeFirst)
        column = firstPresent({{&home, "H"}, {&business, "B"}, {&mobile, "C"}});

    const bool businessFirst = p == 2
        || (p == 0
            && (a == 2 || listPhoneField == QLatin1String("Bus") || (listDefault && mode == SortMode::Company)
                || (listDefault && mode == SortMode::Default && filed)));
    if (businessFirst)
        column = firstPresent({{&business, "B"}, {&home, "H"}, {&mobile, "C"}});

    const bool mobileFirst = p == 3 || (p == 0 && listPhoneField == QLatin1String("Cell"));
    if (mobileFirst) {
        if (!mobile.isEmpty())
            column = {mobile, QStringLiteral("C")};
        else if (mode == SortMode::Name || mode == SortMode::Default)
            column = firstPresent({{&home, "H"}, {&business, "B"}});
        else if (mode == SortMode::Company)
            column = firstPresent({{&business, "B"}, {&home, "H"}});
    }
    return column;
}

QString formatTelephone(const QString &number, const QString &letter)
{
    QString text = number;
    if (text.contains(u'('))
        text = text.mid(1, 3) + u'-' + text.mid(6, 10);
    if (text.isEmpty())
        return text;
    if (text.size() > 12)
        return text.left(12) + u':' + letter;
    return text + u'-' + letter;
}

QString nameColumn(const RowFields &fields, SortMode mode)
{
    switch (mode) {
    case SortMode::Default: {
        QString name = trimRight(fields.fileAs);
        if (name.isEmpty())
            name = composedName(fields);
        if (name == QLatin1String(","))
            name = fields.company;
        return name;
    }
    case SortMode::Name:
        return composedName(fields);
    case SortMode::Company:
        return fields.company;
    case SortMode::Other:
        break;
    }
    return QString();
}

int nameWidthLimit(int fontWeight) { return fontWeight == 200 ? 161 : 139; }

QString fitName(const QString &name, SortMode mode, int limit, const TextWidth &width)
{
    if (width(name) <= limit)
        return name;
    // Prefix widths grow with the prefix, so the longest prefix that fits is
    // found by halving: `fits` always fits (or is empty), `tooWide` never does.
    qsizetype fits = 0;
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
        kept[kept.size() - 2] = u'~';
    } else {
        kept = QStringLiteral("~");
    }
    return kept;
}

bool isListed(const RowFields &fields, const QString &unfittedName, SortMode mode)
{
    switch (mode) {
    case SortMode::Company:
        return !fields.company.isEmpty();
    case SortMode::Name:
        return unfittedName != QLatin1String(",");
    case SortMode::Default:
    case SortMode::Other:
        break;
    }
    return true;
}

QString finishRowText(const QString &name, const QString &phone)
{
    QString row = name + u'\t' + phone;
    qsizetype lead = 0;
    while (lead < row.size() && row.at(lead) == u',')
        ++lead;
    while (lead < row.size() && row.at(lead) == u' ')
        ++lead;
    row.remove(0, lead);
    if (!row.isEmpty() && row.at(0) >= u'a' && row.at(0) <= u'z')
        row[0] = QChar(row.at(0).unicode() - 0x20);
    return row;
}
