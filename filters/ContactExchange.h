#pragma once

// Contacts in and out of vCard files without a window: the work of the
// command line's --import, --export and --query, as plain functions over an
// open store.

#include "data/Status.h"
#include "data/vcard/VCardSyntax.h"

#include <QString>
#include <QStringList>

#include <vector>

class PimAccess;

namespace device {
class ContactsReader;
}

namespace exchange {

// What an import did.
struct ImportOutcome
{
    int files = 0;    // files whose contacts were stored
    int contacts = 0; // contacts stored
    // One sentence per file of which some cards gave no contact:
    // "2 cards of a.vcf could not be read and were skipped."
    QStringList skippedNotes;
};

// Imports the vCard files `files` (paths as the user gave them). Every file is
// read and parsed before anything is stored: a file that is missing, not a
// regular file, over 64 MiB, unreadable or gives no contact fails the whole
// import with a sentence naming it, and nothing is stored. Otherwise every
// contact of every file is added through `pim` in one transaction (all or
// none). `out` tells what was stored; on failure it is empty.
Status importFiles(PimAccess &pim, const QStringList &files, ImportOutcome &out);

// Whether a contact whose categories text is `categories` is in the category
// `name`: the text is split into names as the list builds split it (the whole
// text when it holds no comma, else at each comma) and a name, without blanks
// at its ends, equals `name` (also without them) compared without regard to
// case (the program's case fold). An empty `name` is in no category.
bool inCategory(const QString &categories, const QString &name);

// The cards of every contact of `contacts` (or, when `category` is not null,
// those in that category, see inCategory) as the bytes of one vCard file of
// `version`, in store order; `count` gets the number of cards. No contact
// gives no byte. Each card is written as its record is read.
Status exportCards(const device::ContactsReader &contacts, const QString &category, vcard::Version version,
                   QByteArray &bytes, int &count);

// exportCards written to `path` by device::writeOutput: a file is replaced
// only once written whole (the old file stays whole when the write fails, and
// the failure reads as that function words it); a pipe or a terminal is
// written directly. `count` gets the number written, `size` their bytes.
Status exportFile(const device::ContactsReader &contacts, const QString &path, const QString &category,
                  vcard::Version version, int &count, qint64 &size);

// For an export of `size` bytes: empty when an import reads it back, else the
// sentence that says it will not (it is over the 64 MiB an import reads) and
// how to make smaller files.
QString exportSizeWarning(qint64 size);

// One line of an address query: an e-mail address, the contact's name and
// its first category.
struct QueryLine
{
    QString address;
    QString name;
    QString category;
};

// The address query of mail programs. A contact matches when `text`, case
// folded, occurs in its first, middle or last name, its file-as text, its
// company or one of its e-mail addresses (an empty `text` matches every
// contact). Each matching contact gives one line per e-mail address it has,
// in store order, with its name (first and last name, else its file-as text)
// and its first category (empty when none). `matched` gets the number of
// matching contacts that gave a line. One pass over the contacts' list forms
// (ContactsReader::forEachListed: a record only where its list form is not
// current), each looked at in place for the nine properties these need.
Status query(const device::ContactsReader &contacts, const QString &text, std::vector<QueryLine> &lines,
             int &matched);

} // namespace exchange
