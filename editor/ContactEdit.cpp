#include "editor/ContactEdit.h"

#include "browser/BrowserSession.h"
#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"

#include <array>

namespace {

using namespace PropId;

constexpr std::array<std::uint16_t, 43> TextProperties{
    // Com/Nam
    FileAs, LastName, FirstName, Title, MiddleName, Suffix, Company, JobTitle, Department, AssistantName,
    OfficeLocation,
    // Tel
    HomeTel, Home2Tel, HomeFax, BusinessTel, Business2Tel, BusinessFax, AssistantTel,
    // Mobile
    MobileTel, Pager, Mobile2Tel, SatelliteTel,
    // Address
    HomeStreet, HomeCity, HomeState, HomePostalCode, HomeCountry, BusinessStreet, BusinessCity, BusinessState,
    BusinessPostalCode, BusinessCountry, OtherStreet, OtherCity, OtherState, OtherPostalCode, OtherCountry,
    // Web
    Email1, Email2, Email3, WebPage,
    // Misc
    Spouse, Children};

} // namespace

std::span<const std::uint16_t> editorTextProperties() { return TextProperties; }

EditorValues valuesForAdd() { return EditorValues(); }

EditorValues valuesOf(const CurrentContact &contact)
{
    EditorValues values;
    for (const std::uint16_t property : TextProperties)
        values.texts.insert(property, contact.text(property));
    values.anniversary = contact.anniversary;
    values.birthday = contact.birthday;
    values.categories = contact.categories;
    values.notesText = contact.body;
    values.noteBlob = contact.noteBlob;
    return values;
}

void takeEditorValues(const EditorValues &values, CurrentContact &contact)
{
    for (const std::uint16_t property : TextProperties)
        contact.texts.insert(property, values.text(property));
    contact.categories = values.categories;
    contact.anniversary = values.anniversary;
    contact.birthday = values.birthday;
    contact.noteBlob = values.noteBlob;
    if (values.text(FileAs).isEmpty())
        contact.texts.insert(FileAs, fileAsFallback(values.text(LastName), values.text(FirstName),
                                                     values.text(MiddleName), values.text(Company)));
}

void writeEditorValues(const CurrentContact &contact, ContactRecord &record)
{
    for (const std::uint16_t property : TextProperties)
        record.setText(property, contact.text(property));
    record.setBlob(Note, contact.noteBlob);
    record.setFileTime(Anniversary, calendarToFileTime(contact.anniversary));
    record.setFileTime(Birthday, calendarToFileTime(contact.birthday));
}

Status ContactEdit::save(EditMode mode, const CurrentContact &contact)
{
    ContactStore &store = m_session.store();
    ContactRecord record;
    if (mode == EditMode::Edit) {
        const int position = store.positionOf(contact.oid);
        if (contact.oid == 0 || position < 0 || !store.seekToPosition(position))
            return Status::notFound(QStringLiteral("The contact is no longer in the contacts file."));
        if (Status status = store.readCurrent(); !status)
            return status;
        record = store.currentRecord();
    }
    writeEditorValues(contact, record);
    // The categories go into the same record, so both are stored in one write.
    PimAccess::putCategories(record, contact.categories);
    if (mode == EditMode::Edit)
        return store.rewrite(record);
    ObjectId oid = 0;
    return store.add(record, oid);
}

Status ContactEdit::removeCurrent()
{
    const ObjectId oid = m_session.currentContact().oid;
    if (oid == 0)
        return Status::notFound(QStringLiteral("No contact is selected."));
    return m_session.store().remove(oid);
}
