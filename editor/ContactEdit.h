#pragma once

// The contact editor's values and how they reach the contact's record: what
// the six pages start with for Add and for Edit, the File As choices and the
// File As a contact gets when none is typed, and storing an accepted editor
// through the browser session (one write for the record and its categories).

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

class BrowserSession;
class ContactRecord;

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

// Puts the accepted editor's values into `contact`: the 43 texts, the
// categories, both dates and the note (not the notes text). An empty File As
// becomes fileAsFallback of the editor's names.
void takeEditorValues(const EditorValues &values, CurrentContact &contact);

// Writes the editor's part of `contact` into `record`: the 43 texts (an empty
// text stored as an empty text), the note and both dates as file times (no
// date: 1 January 4501). Every other property of `record` stays as it is.
void writeEditorValues(const CurrentContact &contact, ContactRecord &record);

// Stores contacts from the editor through the browser session.
class ContactEdit
{
public:
    // `session` must outlive this object.
    explicit ContactEdit(BrowserSession &session) : m_session(session) {}

    // Stores `contact`, with its categories, in one write: Add makes a new
    // record; Edit rewrites the current contact's record as it is stored now,
    // so the properties the editor does not show stay. Fails, storing
    // nothing, when the write fails or (Edit) the contact is no longer stored;
    // the status says why in words fit to show.
    Status save(EditMode mode, const CurrentContact &contact);

    // Deletes the current contact by its object id. Fails when there is none,
    // when it is no longer stored, or when the write fails.
    Status removeCurrent();

private:
    BrowserSession &m_session;
};
