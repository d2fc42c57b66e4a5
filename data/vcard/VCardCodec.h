#pragma once

// Contacts in and out of vCards. A card's standard properties fill the
// fields of the catalogue (the mapping is listed in the README); whatever
// else a card holds is kept with the contact (PropId::CardExtras, see
// CardExtras.h) and written out again, so a card read, written and read
// again gives the same contact. The note's typed text travels in NOTE and its
// handwriting in X-TELVANE-INK; properties of the record that no card
// property carries (the view preference, properties of other programs) travel
// in X-TELVANE-RECORD.

#include "data/ContactRecord.h"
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

// The contact of one parsed card; false (and `out` untouched) when the card
// holds nothing a contact keeps. Problems are appended to `problems`.
bool cardToContact(const Card &card, ContactRecord &out, QStringList &problems);

// Writes `record` as one card of `version` (3.0 or 4.0) to `writer`.
void writeContact(const ContactRecord &record, CardWriter &writer);

// Every record of `records` as one file of cards.
QByteArray writeContacts(std::span<const ContactRecord> records, Version version = Version::V30);

} // namespace vcard
