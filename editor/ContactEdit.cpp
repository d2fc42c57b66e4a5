/*
 * Carries a contact's data into the editor's values and turns accepted values back into a change
 * that can be stored. Loading and comparing walk the same property table, so a text left out of it
 * is neither shown nor saved. The change is worked out against a snapshot of the loaded values;
 * save then applies it to a blank record for Add, or hands it to the store under the selected
 * contact's id for Edit.
 */
#include "editor/ContactEdit.h"

#include "data/ContactStore.h"
#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"

#include <array>

namespace {

using namespace PropId;

// The size is written out, so adding a property means raising 43 too. Too many entries do not
// compile, while too few leave zeros at the end that the loops below would treat as property 0.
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

ContactChange editorChange(const EditorValues &accepted, const EditorValues *loaded)
{
    ContactChange change;
    for (const std::uint16_t property : TextProperties) {
        QString value = accepted.text(property);
        // The fallback is put in before the comparison. Clearing a File As whose fallback equals
        // the loaded text therefore counts as unchanged, not as a change to an empty text.
        if (property == FileAs && value.isEmpty())
            value = fileAsFallback(accepted.text(LastName), accepted.text(FirstName), accepted.text(MiddleName),
                                   accepted.text(Company));
        if (!loaded || loaded->text(property) != value)
            change.texts.emplace_back(property, std::move(value));
        else
            change.fillIns.setText(property, value);
    }
    // For an edit the fill-ins take the loaded note and dates even where the accepted ones differ;
    // the texts among them are only the unchanged ones.
    if (loaded) {
        change.fillIns.setBlob(Note, loaded->noteBlob);
        change.fillIns.setFileTime(Anniversary, calendarToFileTime(loaded->anniversary));
        change.fillIns.setFileTime(Birthday, calendarToFileTime(loaded->birthday));
    }
    if (!loaded || loaded->noteBlob != accepted.noteBlob)
        change.note = accepted.noteBlob;
    if (!loaded || loaded->anniversary != accepted.anniversary)
        change.anniversary = accepted.anniversary;
    if (!loaded || loaded->birthday != accepted.birthday)
        change.birthday = accepted.birthday;
    if (!loaded || loaded->categories != accepted.categories)
        change.categories = accepted.categories;
    return change;
}

Status ContactEdit::save(EditMode mode, const ContactChange &change)
{
    if (mode == EditMode::Add) {
        ContactRecord record;
        change.applyTo(record);
        // The id is local and dropped on return, so the caller learns only the status.
        ObjectId oid = 0;
        return m_scope.store.add(record, oid);
    }
    // Tested before the empty change, so an edit without a contact fails even when nothing was
    // altered.
    if (!m_scope.hasContact())
        return Status::notFound(QStringLiteral("No contact is selected."));
    if (change.isEmpty())
        return Status::ok();
    return m_scope.store.rewriteById(m_scope.current.oid, change);
}

Status ContactEdit::removeCurrent()
{
    if (!m_scope.hasContact())
        return Status::notFound(QStringLiteral("No contact is selected."));
    return m_scope.store.remove(m_scope.current.oid);
}
