/*
 * Moves contacts between vCard files and the store, and searches the store for a mail program.
 * Import gathers the records of every file before handing them over in a single addContacts call.
 * Export and query walk the store by position, loading one record at a time with readCurrent, and
 * keep what passes their filter. exportFile builds on exportCards, and inCategory and query split
 * category texts with the same helper.
 */
#include "filters/ContactExchange.h"

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "data/PimAccess.h"
#include "data/TextOrder.h"
#include "data/vcard/VCardCodec.h"
#include "device/Files.h"
#include "device/InfraredFolder.h"

#include <algorithm>
#include <iterator>

namespace exchange {

namespace {

// The names of a categories text, split as the list builds split them.
QStringList categoryNames(const QString &categories)
{
    // The result always has at least one name: an empty text gives one empty name, and "Work,
    // Home" gives "Work" and "Home" once trimmed.
    QStringList names = categories.contains(QLatin1Char(',')) ? categories.split(QLatin1Char(','))
                                                                : QStringList{categories};
    for (QString &name : names)
        name = name.trimmed();
    return names;
}

QString contactName(const ContactRecord &record)
{
    const QString first = record.text(PropId::FirstName).trimmed();
    const QString last = record.text(PropId::LastName).trimmed();
    // The blank is added only between two names: "Ann" and "Lee" give "Ann Lee", while "Ann" alone
    // gets no trailing blank.
    const QString name = first.isEmpty() || last.isEmpty() ? first + last : first + QLatin1Char(' ') + last;
    return name.isEmpty() ? record.text(PropId::FileAs).trimmed() : name;
}

} // namespace

Status importFiles(PimAccess &pim, const QStringList &files, ImportOutcome &out)
{
    // Cleared at once and filled only after the contacts are stored, so on failure the caller does
    // not see counts of an import that did not happen.
    out = ImportOutcome();
    if (files.isEmpty())
        return Status::error(Status::Code::InvalidArgument, QStringLiteral("No file to import was named."));
    std::vector<ContactRecord> records;
    ImportOutcome outcome;
    for (const QString &file : files) {
        vcard::ReadContacts read;
        // Returning from inside this loop leaves the store untouched, since nothing is added until
        // all files have been read.
        if (Status status = device::readVCardFile(file, read); !status)
            return status;
        // A file without a single contact fails the whole import, whereas a file with some
        // unreadable cards only earns a note.
        if (read.contacts.empty())
            return Status::error(Status::Code::InvalidArgument,
                                 QStringLiteral("The file \"%1\" was not imported: no contact could be read from it.")
                                     .arg(file));
        if (read.skippedCards > 0)
            outcome.skippedNotes.append(
                read.skippedCards == 1
                    ? QStringLiteral("1 card of %1 could not be read and was skipped.").arg(file)
                    : QStringLiteral("%1 cards of %2 could not be read and were skipped.").arg(read.skippedCards).arg(file));
        outcome.files += 1;
        outcome.contacts += static_cast<int>(read.contacts.size());
        records.insert(records.end(), std::make_move_iterator(read.contacts.begin()),
                       std::make_move_iterator(read.contacts.end()));
    }
    // One call for the records of all files; a call per file would leave the earlier files stored
    // when a later one fails.
    if (Status status = pim.addContacts(records); !status)
        return status;
    out = std::move(outcome);
    return Status::ok();
}

bool inCategory(const QString &categories, const QString &name)
{
    const QString wanted = foldCase(name.trimmed());
    // Without this check a blank name would match every contact without categories, whose text
    // splits into one empty name.
    if (wanted.isEmpty())
        return false;
    const QStringList names = categoryNames(categories);
    // Whole names are compared, not parts: "work" is found in "Home, Work" but not in "Homework".
    return std::any_of(names.begin(), names.end(), [&wanted](const QString &each) { return foldCase(each) == wanted; });
}

Status exportCards(ContactStore &store, const QString &category, vcard::Version version, QByteArray &bytes,
                  int &count)
{
    bytes.clear();
    count = 0;
    std::vector<ContactRecord> records;
    const int total = store.recordCount();
    records.reserve(static_cast<size_t>(total));
    for (int position = 0; position < total; ++position) {
        // A position that cannot be reached ends the walk without an error, and the records
        // gathered so far are used.
        if (!store.seekToPosition(position))
            break;
        if (Status status = store.readCurrent(); !status)
            return status;
        const ContactRecord &record = store.currentRecord();
        // A null category means every contact; an empty one that is not null would select none.
        if (!category.isNull() && !inCategory(record.text(PropId::Categories), category))
            continue;
        // Stores a copy, as the next readCurrent moves the store on to another record.
        records.push_back(record);
    }
    bytes = vcard::writeContacts(records, version);
    count = static_cast<int>(records.size());
    return Status::ok();
}

Status exportFile(ContactStore &store, const QString &path, const QString &category, vcard::Version version,
                  int &count, qint64 &size)
{
    QByteArray bytes;
    int cards = 0;
    count = 0;
    size = 0;
    // The cards are built completely before the path is touched, so a read error leaves an
    // existing file as it was.
    if (Status status = exportCards(store, category, version, bytes, cards); !status)
        return status;
    if (Status status = device::writeOutput(path, bytes); !status)
        return status;
    // Set only after the write has succeeded; until then the caller sees 0 for both the count and
    // the size.
    count = cards;
    size = bytes.size();
    return Status::ok();
}

QString exportSizeWarning(qint64 size)
{
    if (size <= device::MaxVCardFileSize)
        return QString();
    constexpr qint64 MiB = 1024 * 1024;
    return QStringLiteral("The cards take %1 MiB, more than the %2 MiB an import reads, so they cannot be imported "
                          "again from one file: export one category at a time (--category) to make smaller files.")
        .arg((size + MiB - 1) / MiB)
        .arg(device::MaxVCardFileSize / MiB);
}

Status query(ContactStore &store, const QString &text, std::vector<QueryLine> &lines, int &matched)
{
    lines.clear();
    matched = 0;
    // The text is not trimmed, so blanks around it have to occur in the field too.
    const QString wanted = foldCase(text);
    static constexpr std::uint16_t Searched[] = {PropId::FirstName, PropId::MiddleName, PropId::LastName,
                                                 PropId::FileAs,    PropId::Company,    PropId::Email1,
                                                 PropId::Email2,    PropId::Email3};
    static constexpr std::uint16_t Addresses[] = {PropId::Email1, PropId::Email2, PropId::Email3};
    const int total = store.recordCount();
    for (int position = 0; position < total; ++position) {
        if (!store.seekToPosition(position))
            break;
        if (Status status = store.readCurrent(); !status)
            return status;
        const ContactRecord &record = store.currentRecord();
        // The text must lie within a single field: "ann lee" does not match a first name "Ann"
        // with a last name "Lee" unless another field, such as the file-as name, holds both.
        const bool matches = std::any_of(std::begin(Searched), std::end(Searched), [&](std::uint16_t ident) {
            return foldCase(record.text(ident)).contains(wanted);
        });
        if (!matches)
            continue;
        bool gaveLine = false;
        // Every address of a matching contact is listed, not just the one that holds the text.
        // Only the first category name goes into the line.
        for (std::uint16_t ident : Addresses) {
            const QString address = record.text(ident).trimmed();
            if (address.isEmpty())
                continue;
            lines.push_back(QueryLine{address, contactName(record), categoryNames(record.text(PropId::Categories)).value(0)});
            gaveLine = true;
        }
        // Counted once per contact, and only if it gave a line, so the total agrees with the
        // contacts actually listed.
        if (gaveLine)
            ++matched;
    }
    return Status::ok();
}

} // namespace exchange
