/*
 * Lays one command's edits over a contact record through the record's own setters. The order
 * matters: named values go in first, so that the test for a missing property already sees them
 * when the fill-ins follow.
 */
#include "data/ContactChange.h"

#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"
#include "data/PimAccess.h"

bool ContactChange::isEmpty() const
{
    return texts.empty() && !anniversary && !birthday && !note && !categories && !viewPreference;
}

void ContactChange::applyTo(ContactRecord &record) const
{
    // An ident listed twice ends with its later text, since each setText replaces the one before.
    for (const auto &[ident, value] : texts)
        record.setText(ident, value);
    if (note)
        record.setBlob(PropId::Note, *note);
    if (anniversary)
        record.setFileTime(PropId::Anniversary, calendarToFileTime(*anniversary));
    if (birthday)
        record.setFileTime(PropId::Birthday, calendarToFileTime(*birthday));
    if (categories)
        PimAccess::putCategories(record, *categories);
    if (viewPreference)
        record.setText(PropId::ViewPreference, *viewPreference);
    fillIns.forEachProperty([&record, this](const ContactRecord::PropertyView &property) {
        // A birthday set above therefore wins over a birthday among the fill-ins. A stored empty
        // text or blob counts as present too.
        if (record.has(property.ident))
            return;
        switch (property.type) {
        case PropType::Text:
            record.setText(property.ident, fillIns.text(property.ident));
            break;
        case PropType::FileTime:
            // When no file time can be read from the fill-in, the record gets the no-date value
            // rather than staying without the property.
            record.setFileTime(property.ident, fillIns.fileTime(property.ident).value_or(NoDateFileTime));
            break;
        case PropType::Blob:
            record.setBlob(property.ident, fillIns.blob(property.ident).value_or(QByteArray()));
            break;
        }
    });
}
