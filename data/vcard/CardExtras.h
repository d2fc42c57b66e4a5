#pragma once

// What a received card held beyond the fields of the catalogue, kept with the
// contact (PropId::CardExtras) so that it is written out again.
//
// Each kept property is stored in its 3.0/4.0 raw form (VCardSyntax's
// toModernRaw), whatever version the card had. Two kinds are kept:
// - pure extras (slot None): properties no field takes (a photo, GEO, a second
//   organisation, an unknown X- property...), written back as they are;
// - properties that filled fields but held more than their plain form (a
//   group, PREF or X- parameters, extra components, a date-time for a date,
//   another program's name for the property). They keep the field values they
//   gave at import (`claims`); the writer uses the original form while those
//   fields still hold the same values, and the plain form built from the
//   fields once one was edited.
//
// Stored format (all numbers little-endian): "TVCX", a format version byte
// (1), a u32 count of kept properties, then per property: slot (u8), flags
// (u8, bit 0: binary value), group, name (strings), a u16 count of parameters,
// each a name and a u16 count of values (strings), the text value (string),
// the binary value (u32 length + bytes), a u16 count of claims, each an ident
// (u16) and a value (string). A string is a u32 byte length and UTF-8. A blob
// that does not read whole, exactly to its end, reads as no extras at all.

#include "data/ContactRecord.h"
#include "data/vcard/VCardSyntax.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

namespace vcard {

// Which field property of a card a kept property stands for. The values are
// stored: never renumber, only append.
enum class Slot : std::uint8_t {
    None = 0,          // a pure extra: no field came from it
    Name = 1,          // N
    FormattedName = 2, // FN (claims the name fields it was written for)
    Organisation = 3,  // ORG
    JobTitle = 4,      // TITLE
    HomeTel = 5,
    BusinessTel = 6,
    Home2Tel = 7,
    Business2Tel = 8,
    MobileTel = 9,
    Mobile2Tel = 10,
    HomeFax = 11,
    BusinessFax = 12,
    Pager = 13,
    AssistantTel = 14,
    SatelliteTel = 15,
    HomeAddress = 16,
    BusinessAddress = 17,
    OtherAddress = 18,
    Email1 = 19,
    Email2 = 20,
    Email3 = 21,
    WebPage = 22,
    Birthday = 23,
    Anniversary = 24,
    Categories = 25,
    Note = 26,
    AssistantName = 27,
    Spouse = 28,
    Children = 29,
    OfficeLocation = 30,
    FileAs = 31,
    // Another program's property that filled a field (X-EVOLUTION-SPOUSE...):
    // written back after the plain properties while its fields are unchanged,
    // dropped once they were edited (the plain form carries the new value).
    Extension = 32,
};
inline constexpr int SlotCount = 33;

// One field value a kept property gave at import. Texts as they are; the
// dates as the decimal file time; the note as its typed text.
struct FieldClaim
{
    std::uint16_t ident = 0;
    QString value;
    bool operator==(const FieldClaim &) const = default;
};

struct KeptProperty
{
    Property property; // its value in 3.0/4.0 raw form
    Slot slot = Slot::None;
    QList<FieldClaim> claims;
    bool operator==(const KeptProperty &) const = default;
};

struct CardExtras
{
    QList<KeptProperty> kept; // in the order they are written
    bool isEmpty() const { return kept.isEmpty(); }
    bool operator==(const CardExtras &) const = default;
};

// The stored form of `extras`.
QByteArray encodeCardExtras(const CardExtras &extras);
// The extras of a stored blob; damaged or unknown bytes give no extras (never
// a crash, never a partial list).
CardExtras decodeCardExtras(QByteArrayView blob);
// The extras kept with `record` (none when it has no such property).
CardExtras cardExtrasOf(const ContactRecord &record);
// Stores `extras` with `record` (removes the property when they are empty).
void setCardExtras(ContactRecord &record, const CardExtras &extras);

} // namespace vcard
