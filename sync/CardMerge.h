#pragma once

// The three-way merge of one contact changed on both sides since the last
// sync: the version both last agreed on (the base), the version here (local)
// and the server's.
//
// A contact is compared property by property. The properties are what a
// card carries of a record: each field of the catalogue (a text, a date, the
// note stream, the categories, the view preference), the UID, each other
// property of the record (what X-TELVANE-RECORD carries), and each kept
// property of the card's extras (data/vcard/CardExtras.h), a kept property
// known by its name, group and place among the kept properties of that name
// and group. For each property:
//   - the same on both sides: kept;
//   - changed on one side only (added, changed or removed against the base):
//     that side's version is taken;
//   - changed on both sides to the same value: taken;
//   - changed on both sides differently: a conflict; the server's version is
//     taken.
// Without a base (a contact here and a card on the server met for the first
// time, by their UID) every property present on one side only is taken, and
// a property the two hold differently is a conflict.
//
// A conflict keeps the server's value in the contact; the caller keeps the
// local version beside it as a copy of its own (conflictCopy), so nothing
// typed is lost.

#include "data/ContactRecord.h"

#include <QString>

namespace carddav {

// The category a conflict's local copy is filed under.
inline constexpr char16_t ConflictCategory[] = u"Conflict";

struct MergeOutcome
{
    ContactRecord merged;   // the contact to keep here (object id of `local`)
    bool conflict = false;  // a property was changed differently on both sides
    bool sendBack = false;  // `merged` differs from the server's version: it is to be sent
};

// Merges `local` and `server` against `base` (null: no base). Every record
// is as the vCard codec reads one (data/vcard/VCardCodec.h).
MergeOutcome mergeContacts(const ContactRecord *base, const ContactRecord &local, const ContactRecord &server);

// True when `a` and `b` hold the same properties as the merge compares them
// (the object id and the order of the properties do not count).
bool sameContact(const ContactRecord &a, const ContactRecord &b);

// The copy of `local` kept beside a conflict: every property of it, a new
// UID, no object id, and the category ConflictCategory added to its
// categories (unless it is in it already, as the category filter reads them).
ContactRecord conflictCopy(const ContactRecord &local);

} // namespace carddav
