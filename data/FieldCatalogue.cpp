/*
 * Answers questions about contact fields from fixed tables: which keys a group offers, what a key
 * shows, how a property is typed and labelled, and how a contact's stored field choice is read and
 * written. A group's enum value is the index into the key, name and label tables, so those three
 * must keep the enum's order. A key's place in its group's table is the number a stored view
 * preference holds, which ties stored contacts to the order of the keys. The pointers, references
 * and spans handed out lead into static data, so callers may keep them and must not free them.
 */
#include "data/FieldCatalogue.h"

#include <algorithm>

namespace {

int groupIndex(FieldGroup group) { return static_cast<int>(group); }

// Built on the first call and shared by later ones. A new key belongs at the end of its row:
// placed before "Pager" in Mobile, it would make a stored 2 mean the new key.
const std::array<QStringList, FieldGroupCount> &keyTables()
{
    static const std::array<QStringList, FieldGroupCount> tables = {
        QStringList{"", "Comp", "Name", "Asst", "Dept", "Title", "Loc"},
        QStringList{"", "Bus", "BFax", "HFax", "Home2", "Bus2", "Asst"},
        QStringList{"", "Cell", "Pager", "Cell2", "Sat"},
        QStringList{"", "Home", "Bus", "Other"},
        QStringList{"", "Email1", "Email2", "Email3", "Web"},
        QStringList{"", "Cat", "Anniv", "Birth", "Child", "Spouse"},
    };
    return tables;
}

using namespace PropId;

// propertyInfo() stops at the first row with the ident asked for, so idents must stay unique here.
constexpr PropertyInfo kProperties[] = {
    {Suffix, PropType::Text, "name suffix", "Com/Nam", "Suffix"},
    {FirstName, PropType::Text, "first name", "Com/Nam", "First Name"},
    {BusinessTel, PropType::Text, "business telephone", "Tel", "Tel"},
    {HomeTel, PropType::Text, "home telephone", "Tel", "Tel"},
    {LastName, PropType::Text, "last name", "Com/Nam", "Last Name"},
    {Company, PropType::Text, "company", "Com/Nam", "Company"},
    {JobTitle, PropType::Text, "job title", "Com/Nam", "Job Title"},
    {Department, PropType::Text, "department", "Com/Nam", "Department"},
    {OfficeLocation, PropType::Text, "office location", "Com/Nam", "Office Loc"},
    {MobileTel, PropType::Text, "mobile telephone", "Mobile", "Cell"},
    {SatelliteTel, PropType::Text, "satellite telephone", "Mobile", "Satellite"},
    {Mobile2Tel, PropType::Text, "second mobile telephone", "Mobile", "Cell 2"},
    {BusinessFax, PropType::Text, "business fax", "Tel", "Fax"},
    {HomeFax, PropType::Text, "home fax", "Tel", "Fax"},
    {Home2Tel, PropType::Text, "second home telephone", "Tel", "Tel 2"},
    {AssistantName, PropType::Text, "assistant's name", "Com/Nam", "Assistant"},
    {AssistantTel, PropType::Text, "assistant's telephone", "Tel", "Asst"},
    {Children, PropType::Text, "children", "Misc", "Children"},
    {Business2Tel, PropType::Text, "second business telephone", "Tel", "Tel 2"},
    {WebPage, PropType::Text, "web page address", "Web", "Web Add"},
    {Pager, PropType::Text, "pager", "Mobile", "Pager"},
    {Spouse, PropType::Text, "spouse", "Misc", "Spouse"},
    {FileAs, PropType::Text, "file-as name", "Com/Nam", "File As"},
    {Title, PropType::Text, "title (form of address)", "Com/Nam", "Title"},
    {MiddleName, PropType::Text, "middle name", "Com/Nam", "Midd Name"},
    {HomeStreet, PropType::Text, "home street", "Address", "Hom Str"},
    {HomeCity, PropType::Text, "home city", "Address", "City"},
    {HomeState, PropType::Text, "home state", "Address", "St"},
    {HomePostalCode, PropType::Text, "home postal code", "Address", "Zip"},
    {HomeCountry, PropType::Text, "home country", "Address", "Cntry"},
    {BusinessStreet, PropType::Text, "business street", "Address", "Bus Str"},
    {BusinessCity, PropType::Text, "business city", "Address", "City"},
    {BusinessState, PropType::Text, "business state", "Address", "St"},
    {BusinessPostalCode, PropType::Text, "business postal code", "Address", "Zip"},
    {BusinessCountry, PropType::Text, "business country", "Address", "Cntry"},
    {OtherStreet, PropType::Text, "other street", "Address", "Oth Str"},
    {OtherCity, PropType::Text, "other city", "Address", "City"},
    {OtherState, PropType::Text, "other state", "Address", "St"},
    {OtherPostalCode, PropType::Text, "other postal code", "Address", "Zip"},
    {OtherCountry, PropType::Text, "other country", "Address", "Cntry"},
    {Email1, PropType::Text, "first e-mail address", "Web", "Email 1"},
    {Email2, PropType::Text, "second e-mail address", "Web", "Email 2"},
    {Email3, PropType::Text, "third e-mail address", "Web", "Email 3"},
    {Birthday, PropType::FileTime, "birthday", "Misc", "Birthday"},
    {Anniversary, PropType::FileTime, "anniversary", "Misc", "Anniversary"},
    {Note, PropType::Blob, "note", "Misc", "Edit Notes"},
    {PropId::ViewPreference, PropType::Text, "view preference", "", ""},
};

// Each non-empty key of keyTables() has one row here, and the two must change together: a key
// without a row gets nullptr from keyDisplay(). identCount must match the idents listed, since the
// places after them hold 0.
constexpr KeyDisplay kKeyDisplays[] = {
    {FieldGroup::CompName, "Comp", {Company}, 1, "Comp", 0, "", false, false},
    {FieldGroup::CompName, "Name", {Title, FirstName, MiddleName, LastName, Suffix}, 5, "Name", 0, "", true, false},
    {FieldGroup::CompName, "Asst", {AssistantName}, 1, "Asst", 0, "", false, false},
    {FieldGroup::CompName, "Dept", {Department}, 1, "Dept", 0, "", false, false},
    {FieldGroup::CompName, "Title", {JobTitle}, 1, "Title", 0, "", false, false},
    {FieldGroup::CompName, "Loc", {OfficeLocation}, 1, "Loc", 0, "", false, false},
    {FieldGroup::Tel, "Bus", {BusinessTel}, 1, "Bus#", HomeTel, "Home#", false, false},
    {FieldGroup::Tel, "BFax", {BusinessFax}, 1, "BFax#", 0, "", false, false},
    {FieldGroup::Tel, "HFax", {HomeFax}, 1, "HFax#", 0, "", false, false},
    {FieldGroup::Tel, "Home2", {Home2Tel}, 1, "Hom2#", 0, "", false, false},
    {FieldGroup::Tel, "Bus2", {Business2Tel}, 1, "Bus2#", 0, "", false, false},
    {FieldGroup::Tel, "Asst", {AssistantTel}, 1, "Asst#", 0, "", false, false},
    {FieldGroup::Mobile, "Cell", {MobileTel}, 1, "Cell", HomeTel, "Home#", false, false},
    {FieldGroup::Mobile, "Pager", {Pager}, 1, "Pager", 0, "", false, false},
    {FieldGroup::Mobile, "Cell2", {Mobile2Tel}, 1, "Cell2", 0, "", false, false},
    {FieldGroup::Mobile, "Sat", {SatelliteTel}, 1, "Sat#", 0, "", false, false},
    {FieldGroup::Address, "Home", {HomeStreet, HomeCity, HomeState, HomePostalCode, HomeCountry}, 5, "Home Add", 0, "", false, false},
    {FieldGroup::Address, "Bus", {BusinessStreet, BusinessCity, BusinessState, BusinessPostalCode, BusinessCountry}, 5, "Bus Add", 0, "", false, false},
    {FieldGroup::Address, "Other", {OtherStreet, OtherCity, OtherState, OtherPostalCode, OtherCountry}, 5, "Other Add", 0, "", false, false},
    {FieldGroup::Web, "Email1", {Email1}, 1, "Email1", 0, "", false, false},
    {FieldGroup::Web, "Email2", {Email2}, 1, "Email2", 0, "", false, false},
    {FieldGroup::Web, "Email3", {Email3}, 1, "Email3", 0, "", false, false},
    {FieldGroup::Web, "Web", {WebPage}, 1, "Web", 0, "", false, false},
    {FieldGroup::Misc, "Cat", {}, 0, "Cat", 0, "", false, true},
    {FieldGroup::Misc, "Anniv", {Anniversary}, 1, "Anniv", 0, "", false, false},
    {FieldGroup::Misc, "Birth", {Birthday}, 1, "Birth", 0, "", false, false},
    {FieldGroup::Misc, "Child", {Children}, 1, "Child", 0, "", false, false},
    {FieldGroup::Misc, "Spouse", {Spouse}, 1, "Spouse", 0, "", false, false},
};

} // namespace

const QStringList &groupNames()
{
    static const QStringList names{"Comp", "Tel", "Mobile", "Address", "Web", "Misc"};
    return names;
}

QString groupName(FieldGroup group) { return groupNames().at(groupIndex(group)); }

QString pageTabLabel(FieldGroup group)
{
    // Two labels differ from groupNames(), "Com/Name" for "Comp" and "Add" for "Address", so a
    // label cannot stand in for a group name.
    static const QStringList labels{"Com/Name", "Tel", "Mobile", "Add", "Web", "Misc"};
    return labels.at(groupIndex(group));
}

const QStringList &keyTable(FieldGroup group) { return keyTables()[groupIndex(group)]; }

// Place 0 means no key, so an empty key and one the group lacks give the same answer. "Pager"
// gives 2 in Mobile and 0 in Tel.
int keyIndex(FieldGroup group, const QString &key)
{
    if (key.isEmpty())
        return 0;
    const int index = keyTable(group).indexOf(key);
    return index < 0 ? 0 : index;
}

FieldKey keyAt(FieldGroup group, int index)
{
    const QStringList &table = keyTable(group);
    // The bounds test comes first because at() must not be called outside the list; negative
    // indexes also end as the empty text.
    return index > 0 && index < table.size() ? table.at(index) : QString();
}

bool isValidDefaultField(FieldGroup group, const QString &key)
{
    // "Default" stands in no key table, so it has to be settled before the lookup; an empty key
    // fails below because its index is 0.
    if (key == DefaultFieldKey)
        return group == FieldGroup::CompName || group == FieldGroup::Address;
    return keyIndex(group, key) > 0;
}

std::span<const PropertyInfo> contactProperties() { return kProperties; }

const PropertyInfo *propertyInfo(std::uint16_t ident)
{
    const auto it = std::find_if(std::begin(kProperties), std::end(kProperties),
                                 [ident](const PropertyInfo &info) { return info.ident == ident; });
    return it == std::end(kProperties) ? nullptr : &*it;
}

const KeyDisplay *keyDisplay(FieldGroup group, const QString &key)
{
    for (const KeyDisplay &display : kKeyDisplays) {
        // Group and key must both match, since keys repeat between groups: "Bus" is a telephone in
        // Tel and an address in Address.
        if (display.group == group && key == QLatin1String(display.key))
            return &display;
    }
    return nullptr;
}

::ViewPreference decodeViewPreference(const QString &stored)
{
    ::ViewPreference preference;
    // Stops at the end of a shorter text; the groups not reached keep the 0 they were initialised
    // with.
    for (int k = 0; k < FieldGroupCount && k < stored.size(); ++k) {
        const int index = stored.at(k).unicode() & 0xFF;
        // The table size counts the empty entry, so Address with its 4 entries accepts 1 to 3 and
        // turns 4 into 0.
        preference.fieldIndex[k] = index < keyTable(AllFieldGroups[k]).size() ? index : 0;
    }
    // The telephone preference is the seventh unit, at index 6, directly after the six groups.
    if (stored.size() > FieldGroupCount) {
        const int phone = stored.at(FieldGroupCount).unicode() & 0xFF;
        preference.listPhone = phone <= 3 ? phone : 0;
    }
    return preference;
}

// Tests the whole 16-bit unit, unlike decodeViewPreference(): a first unit of 0x0101 is 257 and
// fails here, though its low 8 bits would decode to 1.
bool isViewPreferenceUsable(const QString &stored)
{
    return !stored.isEmpty() && stored.at(0).unicode() <= 30;
}

// Narrower than isViewPreferenceUsable() by the two end values: a first unit of 0 or 30 is usable
// but is no choice of the contact's own.
bool keepsOwnFieldChoice(const QString &stored)
{
    return !stored.isEmpty() && stored.at(0).unicode() >= 1 && stored.at(0).unicode() <= 29;
}

// The leading :: is needed because the using-directive for PropId makes the plain name
// ViewPreference ambiguous with the property ident.
QString encodeViewPreference(const ::ViewPreference &preference)
{
    QString text;
    auto append = [&text](int value) {
        if (value == 0)
            return false;
        text.append(QChar(static_cast<char16_t>(value)));
        return true;
    };
    // A zero ends the text at once, so later numbers are not stored: indexes 2, 1, 0, 3, 1, 1 give
    // two units, and decoding returns 2, 1 and then zeros.
    for (int index : preference.fieldIndex) {
        if (!append(index))
            return text;
    }
    append(preference.listPhone);
    return text;
}
