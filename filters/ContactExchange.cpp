/*
 * Moves contacts between the stored records and vCard files, and finds contacts by a text. The
 * import gathers the contacts of all files in one RecordArena and hands them to PimAccess in a
 * single call, so nothing is stored before the last file has been read. The export walks the
 * reader once, turns the wanted records into one block of card bytes, and exportFile() passes that
 * block on to be written. The query also walks once, testing each record's fields before it builds
 * texts for a line. Counts reach the caller only on success; the query's lines are filled during
 * the walk and cleared when it fails.
 */
#include "filters/ContactExchange.h"

#include "data/FieldCatalogue.h"
#include "data/PimAccess.h"
#include "data/RecordArena.h"
#include "data/TextOrder.h"
#include "data/vcard/VCardCodec.h"
#include "device/ContactsReader.h"
#include "device/Files.h"
#include "device/InfraredFolder.h"
#include "filters/SearchMatch.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace exchange {

namespace {

// The names of a categories text, split as the list builds split them.
QStringList categoryNames(const QString &categories)
{
    // Empty pieces are kept: "Friends,,Work" gives three names, the middle one empty, and an empty
    // text gives one empty name. Callers rely on at least one entry but must expect it to be
    // empty.
    QStringList names = categories.contains(QLatin1Char(',')) ? categories.split(QLatin1Char(','))
                                                                : QStringList{categories};
    for (QString &name : names)
        name = name.trimmed();
    return names;
}

// The name of a query line: "First Last", else the file-as text.
QString contactName(const QString &firstName, const QString &lastName, const QString &fileAs)
{
    const QString first = firstName.trimmed();
    const QString last = lastName.trimmed();
    // The blank is put in only between two non-empty parts; with one part missing the plain sum is
    // the other part, and with both missing it is empty, which selects the file-as text.
    const QString name = first.isEmpty() || last.isEmpty() ? first + last : first + QLatin1Char(' ') + last;
    return name.isEmpty() ? fileAs.trimmed() : name;
}

// The address query's test of one field: whether a text, case folded, holds
// the folded text wanted. A text of Latin-1 units is folded and searched byte
// by byte when the text wanted is such too (nearly every address book), any
// other as UTF-16. Keeps its buffers from call to call.
class FoldedSearch
{
public:
    // `wanted` must already be case folded, as only the searched fields are folded here. The body
    // reads m_wanted, since the parameter has been moved from.
    explicit FoldedSearch(QString wanted)
        : m_wanted(std::move(wanted)), m_fold(latin1Folds().data())
    {
        m_byteWanted = std::all_of(m_wanted.begin(), m_wanted.end(),
                                   [](QChar unit) { return unit.unicode() >= 1 && unit.unicode() < 0x100; });
        // Nothing is lost in the conversion, because every unit was just found to be below 0x100.
        if (m_byteWanted)
            m_wantedBytes = m_wanted.toLatin1().toStdString();
    }

    bool foundIn(const RecordView::Property &property)
    {
        if (m_byteWanted) {
            m_bytes.start(static_cast<size_t>(property.textLength()));
            // When the field cannot be folded as bytes, the search falls through to the UTF-16
            // path below, so a byte text wanted is still looked for in such a field.
            if (appendFoldedBytes(property, m_fold, m_bytes))
                return m_bytes.view().find(m_wantedBytes) != std::string_view::npos;
        }
        // Emptied first because the text is appended; otherwise the field searched before would be
        // found again.
        m_units.resize(0);
        RecordView::appendText(property, m_units);
        char16_t *units = reinterpret_cast<char16_t *>(m_units.data());
        // Folds in place, unit for unit, so the length stays the same.
        for (qsizetype i = 0; i < m_units.size(); ++i)
            units[i] = foldUnit(units[i]);
        return QStringView(m_units).contains(m_wanted);
    }

private:
    QString m_wanted;
    const unsigned char *m_fold;
    bool m_byteWanted = false;
    std::string m_wantedBytes;
    ByteJoin m_bytes;
    QString m_units;
};

} // namespace

Status importFiles(PimAccess &pim, const QStringList &files, ImportOutcome &out)
{
    // Reset first and filled only at the end, so after any error the caller sees an outcome
    // without files, contacts or notes.
    out = ImportOutcome();
    if (files.isEmpty())
        return Status::error(Status::Code::InvalidArgument, QStringLiteral("No file to import was named."));
    // The contacts are held in their compact form until they are stored, the
    // cards of only a part of one file at a time beside them.
    RecordArena records;
    ImportOutcome outcome;
    for (const QString &file : files) {
        // The arena grows over all files, so a file's own count is the difference: 120 records
        // before and 150 after mean 30 contacts. A difference of 0 fails the whole import, even
        // when earlier files gave contacts.
        const size_t before = records.size();
        vcard::ContactsTally tally;
        if (Status status = device::readVCardFile(file, records, tally, false); !status)
            return status;
        const size_t contacts = records.size() - before;
        if (contacts == 0)
            return Status::error(Status::Code::InvalidArgument,
                                 QStringLiteral("The file \"%1\" was not imported: no contact could be read from it.")
                                     .arg(file));
        // The file name is filled in last, so a percent sign and digit in it are not taken for a
        // place marker.
        if (tally.skippedCards > 0)
            outcome.skippedNotes.append(
                tally.skippedCards == 1
                    ? QStringLiteral("1 card of %1 could not be read and was skipped.").arg(file)
                    : QStringLiteral("%1 cards of %2 could not be read and were skipped.").arg(tally.skippedCards).arg(file));
        outcome.files += 1;
        outcome.contacts += static_cast<int>(contacts);
    }
    // The only step that stores, placed after the loop so that an unreadable third file leaves
    // nothing of the first two behind.
    if (Status status = pim.addContacts(records); !status)
        return status;
    out = std::move(outcome);
    return Status::ok();
}

bool inCategory(const QString &categories, const QString &name)
{
    const QString wanted = foldCase(name.trimmed());
    // Without this an empty name would match each contact with no category, since categoryNames()
    // gives one empty name for an empty text.
    if (wanted.isEmpty())
        return false;
    const QStringList names = categoryNames(categories);
    // Whole names are compared: "work" is found in "Family, Work" but not in "Homework".
    return std::any_of(names.begin(), names.end(), [&wanted](const QString &each) { return foldCase(each) == wanted; });
}

Status exportCards(const device::ContactsReader &contacts, const QString &category, vcard::Version version,
                   QByteArray &bytes, int &count)
{
    bytes.clear();
    count = 0;
    // Any version other than 4.0 is written as 3.0.
    vcard::CardWriter writer(version == vcard::Version::V40 ? vcard::Version::V40 : vcard::Version::V30);
    int written = 0;
    const Status status = contacts.forEachContact([&](ObjectId oid, const RecordView &record) {
        // A null category takes every contact; an empty one that is not null takes none, as
        // inCategory() refuses it.
        if (category.isNull() || inCategory(record.text(PropId::Categories), category)) {
            vcard::writeContact(ContactRecord(oid, record.bytes().toByteArray()), writer);
            ++written;
        }
        return true;
    });
    if (!status)
        return status;
    // Handed over only after a complete walk, so an error halfway leaves no bytes and a count of
    // 0.
    bytes = writer.takeBytes();
    count = written;
    return Status::ok();
}

Status exportFile(const device::ContactsReader &contacts, const QString &path, const QString &category,
                  vcard::Version version, int &count, qint64 &size)
{
    QByteArray bytes;
    int cards = 0;
    count = 0;
    size = 0;
    if (Status status = exportCards(contacts, category, version, bytes, cards); !status)
        return status;
    if (Status status = device::writeOutput(path, bytes); !status)
        return status;
    // Set after the write has succeeded; a failed write leaves both results at 0.
    count = cards;
    size = bytes.size();
    return Status::ok();
}

QString exportSizeWarning(qint64 size)
{
    // A size equal to the limit can still be imported and gives no warning.
    if (size <= device::MaxVCardFileSize)
        return QString();
    constexpr qint64 MiB = 1024 * 1024;
    // The size is rounded up. With a limit of 64 MiB, one byte more is told as 65 MiB; rounding
    // down would say that 64 MiB is more than 64.
    return QStringLiteral("The cards take %1 MiB, more than the %2 MiB an import reads, so they cannot be imported "
                          "again from one file: export one category at a time (--category) to make smaller files.")
        .arg((size + MiB - 1) / MiB)
        .arg(device::MaxVCardFileSize / MiB);
}

Status query(const device::ContactsReader &contacts, const QString &text, std::vector<QueryLine> &lines,
             int &matched)
{
    lines.clear();
    matched = 0;
    const QString wanted = foldCase(text);
    // The first property of each ident counts, as a record's text() reads
    // it. The first eight are searched, the last three of them are the
    // addresses; the categories give the line's category.
    static constexpr std::uint16_t Read[] = {PropId::FirstName, PropId::MiddleName, PropId::LastName,
                                             PropId::FileAs,    PropId::Company,    PropId::Email1,
                                             PropId::Email2,    PropId::Email3,     PropId::Categories};
    // These numbers are positions in `Read`, as are the 0, 2 and 3 given to textOf() below for
    // first name, last name and file-as text. Reordering `Read` means changing all of them.
    constexpr int Searched = 8;
    constexpr int FirstAddress = 5;
    constexpr int Categories = 8;
    std::array<RecordView::Property, std::size(Read)> found{};
    FoldedSearch search(wanted);
    int matches = 0;
    const Status status = contacts.forEachListed([&](ObjectId, const RecordView &record) {
        unsigned present = 0;
        record.visit([&](const RecordView::Property &property) {
            for (size_t k = 0; k < std::size(Read); ++k) {
                // Bit k of `present` tells that field k was met in this record. It keeps a later
                // duplicate from replacing the first, and it guards `found`, which is shared by
                // all records and may still hold a property of an earlier one.
                if (property.ident == Read[k] && !(present & (1u << k))) {
                    present |= 1u << k;
                    found[k] = property;
                }
            }
            return true;
        });
        const auto textOf = [&](int k) {
            QString value;
            if (present & (1u << k))
                RecordView::appendText(found[static_cast<size_t>(k)], value);
            return value;
        };
        // An empty text hits at once, without searching any field.
        bool hit = wanted.isEmpty();
        for (int k = 0; k < Searched && !hit; ++k)
            hit = (present & (1u << k)) && search.foundIn(found[static_cast<size_t>(k)]);
        if (!hit)
            return true;
        bool gaveLine = false;
        // Each address that is not blank gives a line of its own, but the contact counts once.
        // Three hits with two, one and no addresses give three lines and `matched` 2.
        for (int k = FirstAddress; k < Searched; ++k) {
            const QString address = textOf(k).trimmed();
            if (address.isEmpty())
                continue;
            lines.push_back(QueryLine{address, contactName(textOf(0), textOf(2), textOf(3)),
                                      categoryNames(textOf(Categories)).value(0)});
            gaveLine = true;
        }
        if (gaveLine)
            ++matches;
        return true;
    });
    // Lines gathered before the error are dropped, so a partial result cannot pass for a full one;
    // `matched` is still 0.
    if (!status) {
        lines.clear();
        return status;
    }
    matched = matches;
    return Status::ok();
}

} // namespace exchange
