#pragma once

// The contacts file opened only to read it, for commands that read the
// contacts once and end (the command line's --query and --export): one
// read-only connection, the records read straight from the file one at a
// time, none of them held in memory, nothing written.
//
// Which checks the open makes, and why they suffice for a reader:
// - the file itself (device::examineFile): a regular file that may be read
//   and begins as every SQLite database does;
// - its schema (device::examineSchema): a file that is someone else's
//   database or was written by a newer version is refused in the words the
//   program's own open uses;
// - a log left over by a run that did not end, which no program holds open:
//   checked in a temporary copy as the program checks it (that it belongs to
//   the file, and the whole copy sound), and the copy is read instead;
// - not the check of every page (quick_check), which a writer makes before
//   it writes: a reader changes nothing, and SQLite refuses a damaged page
//   the moment it is read, which fails the read in the same words.
// A log another program keeps (a Telvane that is running) is read through
// the connection, as every reader of the file sees it. Like `sqlite3
// -readonly`, the connection may leave an empty log and its shared index
// beside the file; the next program that writes the file removes them.

#include "data/ContactRecord.h"
#include "data/RecordView.h"
#include "data/Status.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

struct sqlite3;

namespace device {

class ContactsReader final
{
public:
    // Opens the contacts file at `path` for reading, after the checks above.
    // A file that is not there, or empty, or holds no tables yet, opens with
    // no contacts. On failure (the sentence names the file) `out` is null.
    static Status open(const QString &path, std::unique_ptr<ContactsReader> &out);
    ~ContactsReader();
    ContactsReader(const ContactsReader &) = delete;
    ContactsReader &operator=(const ContactsReader &) = delete;

    // Calls `visit` with every contact's object id and record (in the stored
    // encoding, valid during the call) in the database's order (ascending
    // object id), until it returns false. One pass over the contacts table
    // of the file, the records read in place: no copy of a record is made.
    // Fails, in words that name the file, when the file cannot be read or a
    // page of it is damaged (what was visited before stays visited).
    Status forEachContact(const std::function<bool(ObjectId oid, const RecordView &record)> &visit) const;
    // The same for what the contact list reads of each contact: `record` is
    // the contact's list form (data/ListForm.h: the same values of the
    // idents it holds, nothing else) where the file holds a current one (its
    // stamp the contact's), else the whole record, read in its place. The
    // contacts are those the program's window lists from the list forms
    // (those with a stamp, see device/ContactsDatabase.h), in ascending
    // object id, all of one state of the file. A file of an older version,
    // which holds no list forms, gives every record whole (forEachContact).
    // One pass over the stamps and the list forms; a record is read only
    // for a contact another program changed.
    Status forEachListed(const std::function<bool(ObjectId oid, const RecordView &record)> &visit) const;

private:
    ContactsReader(QString path, sqlite3 *db, std::unique_ptr<QTemporaryDir> copy);

    QString m_path;
    sqlite3 *m_db = nullptr; // null: no contacts
    int m_schemaVersion = 0;
    std::unique_ptr<QTemporaryDir> m_checkedCopy; // the log-checked copy read instead of the file
};

} // namespace device
