#pragma once

// The contact editor's values and how they reach the contact's record: what
// the six pages start with for Add and for Edit, the File As choices and the
// File As a contact gets when none is typed, the change an accepted editor
// makes, and storing it (one write for the record and its categories).

#include "data/ContactChange.h"
#include "data/ContactScope.h"
#include "data/CurrentContact.h"
#include "data/FileAs.h"
#include "data/OleDate.h"
#include "data/Status.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>


// What the editor is run for.
enum class EditMode : char { Add = 'A', Edit = 'E' };

// The values of the editor's pages.
struct EditorValues
{
    QHash<std::uint16_t, QString> texts; // by property: the 43 texts the pages edit (missing: empty)
    CalendarDateTime anniversary = NoDateCalendar;
    CalendarDateTime birthday = NoDateCalendar;
    QString categories; // the categories text, ", " between names
    QString notesText;  // the note's typed text, shown on the Misc page, never stored from there
    QByteArray noteBlob;

    QString text(std::uint16_t property) const { return texts.value(property); }
};

// The 43 text properties the pages edit, page by page in the pages' order:
// eleven on "Com/Nam", seven on "Tel", four on "Mobile", fifteen on "Address",
// four on "Web", then spouse and children on "Misc".
std::span<const std::uint16_t> editorTextProperties();



// The pages' starting values for Add: everything empty, no dates, an empty note.
EditorValues valuesForAdd();
// The pages' starting values for Edit of `contact`.
EditorValues valuesOf(const CurrentContact &contact);

// The change an accepted editor makes to its contact. For a new contact
// (`loaded` null) that is every value the editor holds: the 43 texts (an empty
// text stored as an empty text), the note, both dates and the categories. For
// an edit it is only the values that differ from `loaded`, what the sheet was
// filled with: a value the user left as it was is not named, so its stored
// value stays exactly as stored, also where another program changed it
// meanwhile or where the sheet could not show it (a date outside the
// editor's years). In both, an empty File As becomes fileAsFallback of the
// accepted names first. The notes text is never taken.
ContactChange editorChange(const EditorValues &accepted, const EditorValues *loaded);

// Stores contacts from the editor through a command's scope.
class ContactEdit
{
public:
    // `scope` must outlive this object.
    explicit ContactEdit(ContactScope &scope) : m_scope(scope) {}

    // Add stores `change` as a new contact. Edit changes the scope's contact
    // by `change` alone, as the file holds the contact at the moment of the
    // write (ContactStore::rewriteById), its categories in the same write; an
    // empty change writes nothing. Fails, storing nothing, when the write
    // fails or (Edit) the contact is no longer stored; the status says why in
    // words fit to show.
    Status save(EditMode mode, const ContactChange &change);

    // Deletes the scope's contact by its object id. Fails when there is none,
    // when it is no longer stored, or when the write fails.
    Status removeCurrent();

private:
    ContactScope &m_scope;
};
