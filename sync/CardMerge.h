#pragma once

// The three-way merge of one contact changed on both sides since the last
// sync: the version both last agreed on (the base), the version here (local)
// and the server's.
//
// A contact is compared property by property. The properties are what a
// card carries of a record: each field of the catalogue (a text, a date, the
// note stream, the categories as one text, the view preference), the UID,
// each other property of the record (what X-TELVANE-RECORD carries), and the
// card's extras (data/vcard/CardExtras.h) as a list of kept properties:
//   - a pure extra (a photo, an unknown X- property...) and another
//     program's property for a field are each a property of their own, known
//     by slot, name, group (in any case) and place among the kept properties
//     with that slot, name and group;
//   - the kept forms of one field slot (N with a group, TEL;TYPE=HOME,PREF...)
//     are one property together: a field's forms come from one side, so two
//     forms of one field never stand side by side in a card, where the
//     second would fill another field when the card is read. A form whose
//     field the merge took from the other side no longer matches the
//     field's value (its claims do not hold) and the writer writes the
//     field's plain form instead, so a written card reads back as the merged
//     contact.
// A field that writes nothing into a card (an empty text but the file-as
// name, "no date", an empty note; an empty UID or categories text) is the
// same as no property: the editor gives an edited contact every field it
// shows, empty ones too, and those are no change against a card that lacks
// them. (The view preference and other programs' properties travel whole in
// X-TELVANE-RECORD, an empty value too, and compare as they are.)
// For each property:
//   - the same on both sides: kept;
//   - changed on one side only (added, changed or removed against the base):
//     that side's version is taken;
//   - changed on both sides to the same value: taken;
//   - removed on one side and changed on the other: the change is taken and
//     is no conflict (a change beats a removal, so nothing typed is lost);
//   - changed on both sides differently: a conflict; the server's version is
//     taken.
// Without a base (a contact here and a card on the server met for the first
// time, by their UID) every property present on one side only is taken, and
// a property the two hold differently is a conflict.
//
// The file-as name: a reader files a card without one under its names, so a
// side whose file-as name changed only with its names (it is, as in the
// base, what the names give: fileAsOfCard of the last, first and middle name
// and the company) did not change it. When neither side chose one of its own
// and one followed its names, the merged contact is filed under what its
// merged names give; without a base, the same when both follow their names.
// So one name changed on each side gives neither a conflict nor a file-as
// name that contradicts the merged names.
//
// Kept properties keep the order the server's card has; one only this side
// holds goes after the server's properties of its name, else after the kept
// property it followed here.
//
// Extras that are stored but do not read (damaged, or of a later format) are
// one property like any other: taken or kept whole, never dropped.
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
// is as the vCard codec reads one (data/vcard/VCardCodec.h); of an ident a
// record holds twice only the first counts, as for every reader. `sendBack`
// is false exactly when sameContact(merged, server). Never fails. Costs one
// pass over each record and a decoding of each one's extras (about 15 us for
// a contact with a photo of 4 KiB, see bench/bench_sync.cpp).
MergeOutcome mergeContacts(const ContactRecord *base, const ContactRecord &local, const ContactRecord &server);

// True when `a` and `b` hold the same properties: each the same ident, type
// and value bytes, an empty text too (texts compare as stored, so the categories "a, b" and
// "a,b" differ; the extras compare as their stored bytes, their order
// counting). The object id and the order of the properties do not count.
// Allocates nothing for records of up to 64 properties; records in the same
// order compare in one pass over their bytes.
bool sameContact(const ContactRecord &a, const ContactRecord &b);

// The copy of `local` kept beside a conflict: every property of it, a new
// UID (no form of the old one among its kept properties), no object id, and
// the category ConflictCategory added to its categories ("a, b" becomes
// "a, b, Conflict", none or an empty text "Conflict") unless it is in it
// already, as exchange::inCategory reads them.
ContactRecord conflictCopy(const ContactRecord &local);

} // namespace carddav
