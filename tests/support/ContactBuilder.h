#pragma once

#include "data/ContactRecord.h"
#include "data/OleDate.h"
#include "data/Status.h"

#include <QList>
#include <QString>

class ContactStore;
class TempDataRoot;

// Builds a contact record property by property, for tests:
//   ContactBuilder().last("Smith").first("Ann").company("Acme").homeTel("555-0101")
//       .addTo(store);
class ContactBuilder
{
public:
    // A contact written as "last=Smith;first=Ann;home=555-0101;pref=2,1,1,1,1,1,3"
    // (keys: last, first, middle, company, fileas, home, bus, cell, cat, title,
    // pref, whose numbers are the code units of the view preference).
    static ContactBuilder described(const QString &description);

    ContactBuilder &text(std::uint16_t ident, const QString &value);
    ContactBuilder &last(const QString &value);
    ContactBuilder &first(const QString &value);
    ContactBuilder &middle(const QString &value);
    ContactBuilder &company(const QString &value);
    ContactBuilder &fileAs(const QString &value);
    ContactBuilder &homeTel(const QString &value);
    ContactBuilder &businessTel(const QString &value);
    ContactBuilder &mobileTel(const QString &value);
    ContactBuilder &viewPreference(const QString &value);
    ContactBuilder &categories(const QString &value);
    ContactBuilder &note(const QByteArray &stream);
    ContactBuilder &birthday(const CalendarDateTime &value);
    ContactBuilder &anniversary(const CalendarDateTime &value);

    const ContactRecord &record() const { return m_record; }
    // Adds the record to an open store; returns its object id (0 and a failed
    // test check when the store refuses it).
    ObjectId addTo(ContactStore &store) const;

private:
    ContactRecord m_record;
};

// Adds `contacts`, in order, to the store of the data root `root`, where a
// program started later finds them; a store that cannot be opened, or a
// contact it refuses, fails the running test.
void seedContacts(const TempDataRoot &root, const QList<ContactBuilder> &contacts);
