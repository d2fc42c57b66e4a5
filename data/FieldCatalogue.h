#pragma once

// The vocabulary every screen uses to speak about contact fields: the six field
// groups, the short keys of the fields each group can show, the property idents
// under which the contacts database keeps each value, and the stored per-contact
// view preference. All tables are static and read-only.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

enum class FieldGroup : int { CompName = 0, Tel = 1, Mobile = 2, Address = 3, Web = 4, Misc = 5 };
inline constexpr int FieldGroupCount = 6;
inline constexpr std::array<FieldGroup, FieldGroupCount> AllFieldGroups = {
    FieldGroup::CompName, FieldGroup::Tel, FieldGroup::Mobile,
    FieldGroup::Address, FieldGroup::Web, FieldGroup::Misc};

// A short ASCII text naming one field of one group; compared exactly.
using FieldKey = QString;

// The stored group name ("Comp", "Tel", ...), as the Setup dialog lists it.
QString groupName(FieldGroup group);
// The label of the group's page tab ("Com/Name", "Tel", "Mobile", "Add", "Web", "Misc").
QString pageTabLabel(FieldGroup group);
// All six group names in group order.
const QStringList &groupNames();

// The group's key table: entry 0 is the empty text, entry i (1-based) the key of index i.
const QStringList &keyTable(FieldGroup group);
// 1-based index of `key` in the group's table; 0 when the group has no such key.
int keyIndex(FieldGroup group, const QString &key);
// The key at `index` in the group's table; the empty text when out of range.
FieldKey keyAt(FieldGroup group, int index);
// The text that stands for "choose from the selected row" in CompName and Address.
inline const QString DefaultFieldKey = QStringLiteral("Default");
// True when `key` may be a group's default field: a key of the group, or
// "Default" for the CompName and Address groups.
bool isValidDefaultField(FieldGroup group, const QString &key);

// Value types of contact properties.
enum class PropType : std::uint8_t { Text = 1, FileTime = 2, Blob = 3 };

// Property idents the program reads and writes.
namespace PropId {
inline constexpr std::uint16_t Suffix = 0x3A05;
inline constexpr std::uint16_t FirstName = 0x3A06;
inline constexpr std::uint16_t BusinessTel = 0x3A08;
inline constexpr std::uint16_t HomeTel = 0x3A09;
inline constexpr std::uint16_t LastName = 0x3A11;
inline constexpr std::uint16_t Company = 0x3A16;
inline constexpr std::uint16_t JobTitle = 0x3A17;
inline constexpr std::uint16_t Department = 0x3A18;
inline constexpr std::uint16_t OfficeLocation = 0x3A19;
inline constexpr std::uint16_t MobileTel = 0x3A1C;
inline constexpr std::uint16_t SatelliteTel = 0x3A1D;
inline constexpr std::uint16_t Mobile2Tel = 0x3A1E;
inline constexpr std::uint16_t BusinessFax = 0x3A24;
inline constexpr std::uint16_t HomeFax = 0x3A25;
inline constexpr std::uint16_t Home2Tel = 0x3A2F;
inline constexpr std::uint16_t AssistantName = 0x4002;
inline constexpr std::uint16_t AssistantTel = 0x4004;
inline constexpr std::uint16_t Children = 0x4006;
inline constexpr std::uint16_t Business2Tel = 0x4007;
inline constexpr std::uint16_t WebPage = 0x4008;
inline constexpr std::uint16_t Pager = 0x4009;
inline constexpr std::uint16_t Spouse = 0x400A;
inline constexpr std::uint16_t FileAs = 0x4013;
inline constexpr std::uint16_t Title = 0x4023;
inline constexpr std::uint16_t MiddleName = 0x4024;
inline constexpr std::uint16_t HomeStreet = 0x4040;
inline constexpr std::uint16_t HomeCity = 0x4041;
inline constexpr std::uint16_t HomeState = 0x4042;
inline constexpr std::uint16_t HomePostalCode = 0x4043;
inline constexpr std::uint16_t HomeCountry = 0x4044;
inline constexpr std::uint16_t BusinessStreet = 0x4045;
inline constexpr std::uint16_t BusinessCity = 0x4046;
inline constexpr std::uint16_t BusinessState = 0x4047;
inline constexpr std::uint16_t BusinessPostalCode = 0x4048;
inline constexpr std::uint16_t BusinessCountry = 0x4049;
inline constexpr std::uint16_t OtherStreet = 0x404A;
inline constexpr std::uint16_t OtherCity = 0x404B;
inline constexpr std::uint16_t OtherState = 0x404C;
inline constexpr std::uint16_t OtherPostalCode = 0x404D;
inline constexpr std::uint16_t OtherCountry = 0x404E;
inline constexpr std::uint16_t Email1 = 0x4083;
inline constexpr std::uint16_t Email2 = 0x4093;
inline constexpr std::uint16_t Email3 = 0x40A3;
inline constexpr std::uint16_t Birthday = 0x4001;
inline constexpr std::uint16_t Anniversary = 0x4003;
inline constexpr std::uint16_t Note = 0x0017;
inline constexpr std::uint16_t ViewPreference = 0x0070;
// Kept beside the catalogue's fields, in properties of the program's own.
// The contact item's categories text, comma-separated.
inline constexpr std::uint16_t Categories = 0x7E01;
// What a received vCard held that no field of the catalogue takes (blob; see
// data/vcard/CardExtras.h).
inline constexpr std::uint16_t CardExtras = 0x7E02;
// The contact's lasting identity (text): the UID of its cards. Given when the
// contact is made (a card's own UID is kept), never changed afterwards; two
// copies of one contact on two devices or on a server share it.
inline constexpr std::uint16_t Uid = 0x7E03;
} // namespace PropId

// One property of the catalogue: its ident, its value type, what it means and
// where the editor shows it.
struct PropertyInfo
{
    std::uint16_t ident;
    PropType type;
    const char *meaning;
    const char *editorPage;   // "Com/Nam", "Tel", "Mobile", "Address", "Web", "Misc", or "" (none)
    const char *controlLabel; // the editor control's label, or "" (none)
};

// Every property the program reads or writes, text properties first, in the
// catalogue's order.
std::span<const PropertyInfo> contactProperties();
// The catalogue entry of `ident`, or nullptr when the program does not use it.
const PropertyInfo *propertyInfo(std::uint16_t ident);

// What a key shows in the select view and the caption its group button bears.
// `idents` lists the properties shown, in display order (an address shows its
// street, city, state, postal code and country). Keys whose value is not a single
// stored property ("Name" composes several, "Cat" comes from the categories text)
// and keys that switch with the selected row ("Bus" in Tel, "Cell" in Mobile)
// list their usual idents; `alternateIdent` and `alternateCaption` give what they
// show instead, and `composedName` / `categories` mark the two special cases.
struct KeyDisplay
{
    FieldGroup group;
    const char *key;
    std::array<std::uint16_t, 5> idents; // unused entries are 0
    int identCount;
    const char *caption;
    std::uint16_t alternateIdent;  // 0 when the key never switches
    const char *alternateCaption;  // "" when the key never switches
    bool composedName;
    bool categories;
};
// The display entry of `key` in `group`, or nullptr when the group has no such key.
const KeyDisplay *keyDisplay(FieldGroup group, const QString &key);

// A contact's stored view preference (property 0x0070), decoded: the 1-based key
// index shown for each group (0 = none), and the list telephone preference
// (0 use the list setting, 1 home first, 2 business first, 3 mobile first).
struct ViewPreference
{
    std::array<int, FieldGroupCount> fieldIndex{};
    int listPhone = 0;

    bool operator==(const ViewPreference &) const = default;
};

// Decodes a stored preference. Each unit is read through its low 8 bits; units a
// shorter text lacks count as 0; an index beyond its group's key table reads as 0;
// a telephone preference above 3 reads as 0.
ViewPreference decodeViewPreference(const QString &stored);
// True when the stored preference chooses the fields: not empty and its first
// unit, as a 16-bit number, at most 30.
bool isViewPreferenceUsable(const QString &stored);
// True when the contact keeps a field choice of its own, as Set stored it: the
// first unit, as a number, from 1 to 29.
bool keepsOwnFieldChoice(const QString &stored);
// Encodes a preference as seven code units whose numeric values are the seven
// numbers. The text ends at the first zero number, so a telephone preference of 0
// gives a text of six units.
QString encodeViewPreference(const ViewPreference &preference);
