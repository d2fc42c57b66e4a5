#pragma once

#include "data/ContactRecord.h"
#include "data/OleDate.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The values of the selected contact.
struct CurrentContact
{
    int recordIndex = -1; // store position; -1 when no contact is selected
    ObjectId oid = 0;
    QHash<std::uint16_t, QString> texts; // every text field of the catalogue
    CalendarDateTime anniversary = NoDateCalendar;
    CalendarDateTime birthday = NoDateCalendar;
    QByteArray noteBlob; // empty when the contact has no note
    QString body;        // the note's typed text, from the contact item
    QString categories;  // from the contact item
    QString viewPreference;

    QString text(std::uint16_t ident) const { return texts.value(ident); }
};
