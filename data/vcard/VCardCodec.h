#pragma once

// Contacts in and out of vCards. A card's standard properties fill the
// fields of the catalogue (the mapping is listed in the README); whatever
// else a card holds is kept with the contact (PropId::CardExtras, see
// CardExtras.h) and written out again, so a card read, written and read
// again gives the same contact. The note's typed text travels in NOTE and its
// handwriting in X-TELVANE-INK; properties of the record that no card
// property carries (the view preference, properties of other programs) travel
// in X-TELVANE-RECORD.
//
// The contact's UID (PropId::Uid) is the card's first UID with a text, and
// goes out as UID right after PRODID. A UID in another form (a group,
// VALUE=uri or other parameters) is also kept, and written back as it came
// while the UID is unchanged. Further UIDs are kept as they are.

#include "data/ContactRecord.h"
#include "data/RecordArena.h"
#include "data/vcard/VCardSyntax.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <span>
#include <vector>

namespace vcard {

// The contacts of one file's bytes.
struct ReadContacts
{
    // One record per card that gave a contact, in file order, without object
    // ids (0). Each has FileAs set (the card's file-as name, else
    // fileAsOfCard of its names, FN and first e-mail address) and the
    // categories in PropId::Categories as "a, b".
    std::vector<ContactRecord> contacts;
    // Cards that gave no contact: unreadable, or holding nothing a contact
    // keeps (no name, organisation, number, address, e-mail...).
    int skippedCards = 0;
    // One plain sentence per problem met (see ParsedCards::problems), plus
    // one per field that could not be read (an invalid date, say) and was
    // kept with the contact's extras instead.
    QStringList problems;
};

// Reads the contacts of a file of any number of cards. Never fails; a file
// that gives no contact has an empty `contacts`.
ReadContacts readContacts(QByteArrayView bytes);

// What a read of contacts tells besides the contacts (see ReadContacts).
struct ContactsTally
{
    int skippedCards = 0;
    QStringList problems;
};

// readContacts, the contacts appended to `into` in file order, in the
// arena's compact form, instead of gathered as records: the file is cut into
// parts between cards (see cardTextCuts), read on a few threads at once, each
// part's contacts made compact on its thread and appended part by part, so
// that beside `into` only the parts being read are held (their cards and
// contacts, about half a megabyte of the file each), not every card of the
// file. The bytes are taken: unless another holder shares them, the memory
// of each part is given back once it is read, so the file's memory shrinks
// as `into` grows. With `problems` false the problems are not gathered
// (`tally.problems` stays empty). Never fails.
void readContacts(QByteArray bytes, RecordArena &into, ContactsTally &tally, bool problems = true);

// The contact of one parsed card; false (and `out` untouched) when the card
// holds nothing a contact keeps. Problems are appended to `problems`.
bool cardToContact(const Card &card, ContactRecord &out, QStringList &problems);

// Writes `record` as one card of `version` (3.0 or 4.0) to `writer`.
void writeContact(const ContactRecord &record, CardWriter &writer);

// Every record of `records` as one file of cards.
QByteArray writeContacts(std::span<const ContactRecord> records, Version version = Version::V30);

// For a contact read from a card before contacts had a UID field: gives it
// the UID the card had, as readContacts reads that card now. The card's
// first UID kept among the pure extras with a text becomes PropId::Uid; a
// plain one leaves the extras, one in another form stays with them as the
// UID's own form. Nothing when the record has a UID already or kept none;
// true when it changed. Costs one pass over the record and its extras.
bool adoptKeptUid(ContactRecord &record);

} // namespace vcard
