#pragma once

// The contact list's rows: a name column and a telephone column made from a
// contact's values, and the list of rows a build gives. Pure functions over a
// contact's values; the list builder feeds them.

#include "data/StoreChanges.h"
#include "settings/Modes.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

class RecordView;

// The values of one contact that its row is made from. Reading a record into
// the same RowFields again reuses its strings' memory.
struct RowFields
{
    QString fileAs;
    QString homeTel;
    QString businessTel;
    QString mobileTel;
    QString company;
    QString lastName;
    QString firstName;
    QString middleName;
    QString viewPreference;

    void read(const RecordView &record);
};

// Measures the pixel width of a text in the list's own font.
using TextWidth = std::function<int(QStringView)>;

// Which telephone a row shows.
struct PhoneColumn
{
    const QString *number = nullptr; // one of the RowFields' telephones; null when no rule chose one
    QChar letter;                    // 'H', 'B' or 'C'; null when no rule chose a telephone

    // The chosen number; empty when none was chosen or the contact lacks it.
    QStringView text() const { return number ? QStringView(*number) : QStringView(); }
};

// True when the contact is filed under its company: its file-as text begins
// with the company, or both are empty.
bool isFiledUnderCompany(const RowFields &fields);

// Chooses which telephone the row shows, by the contact's own list telephone
// preference, else its address choice, the list telephone setting
// (`listPhoneField`: "Default", "Home", "Bus" or "Cell") and the sort mode.
// The column points into `fields`.
PhoneColumn chooseTelephone(const RowFields &fields, const QString &listPhoneField, SortMode mode);

// Appends the telephone column for `number` to `out`: "(415) 555-0132" becomes
// "415-555-0132"; then the type letter is added: "-H", or for a text longer
// than 12 characters its first 12 and ":H". Nothing for an empty number.
void appendTelephone(QStringView number, QChar letter, QString &out);

// The name column before fitting, by sort mode, into `out` (its memory reused).
void nameColumn(const RowFields &fields, SortMode mode, QString &out);

// Shortens `name` until its width fits `limit` pixels; a shortened name is
// marked with "~": in Default mode in place of its last kept character,
// otherwise in place of the next-to-last one.
QString fitName(const QString &name, SortMode mode, int limit, const TextWidth &width);
// The width limit of the name column for a font weight: 161 for the normal
// (200) font, 139 otherwise.
int nameWidthLimit(int fontWeight);

// Whether the contact gets a row in this mode: Company mode lists contacts with
// a company, Name mode contacts with some name, Default mode every contact.
bool isListed(const RowFields &fields, QStringView unfittedName, SortMode mode);

// Finishes a fitted name column: leading commas then leading spaces removed,
// and a first ASCII lower-case letter made upper case.
void finishName(QString &name);

// One row of the contact list, as values. The views stay valid while the
// RowList that gave them is unchanged.
struct ListRow
{
    QStringView name;      // the fitted, finished name column
    QStringView telephone; // the formatted telephone with its type letter; empty when none is shown
    QChar letter;          // the type letter the row shows ('H', 'B', 'C'); null without a telephone
    int record = -1;       // the store position of the row's contact

    // The row as one text, the name column and the telephone column joined by
    // a tab, as the list's letter and find searches compare it.
    QStringView text;
    // The object id of the row's contact: what a command on the row acts on,
    // valid whatever happened to store positions since the build.
    ObjectId oid = 0;
};

// The rows of one build, in list order, their texts side by side in one
// buffer: a long list costs two allocations, not one or more per row.
class RowList
{
public:
    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    // Precondition: row < size().
    ListRow at(std::size_t row) const;
    // The row's text (see ListRow::text); empty when out of range.
    QString text(std::size_t row) const;
    // Every row's text, in order (for tests and tools).
    std::vector<QString> texts() const;
    // Rows made from their texts, each split at its first tab into the name
    // and telephone columns (no tab: all name); records and ids numbered from 0.
    static RowList fromTexts(const QStringList &texts);

    void clear();
    void reserve(std::size_t rows);
    void append(QStringView name, QStringView telephone, int record, ObjectId oid);
    // Puts a row at `row` (0 to size()); the rows from there on move down one.
    void insert(std::size_t row, QStringView name, QStringView telephone, int record, ObjectId oid);
    // The first row showing the contact of `oid`; -1 when none does.
    int rowOf(ObjectId oid) const;

    // For a list brought in step with a few changed contacts instead of built
    // again:
    //
    // Gives each row its contact's position after the changes `map` tells of,
    // and drops the rows of contacts removed or touched since (theirs are to
    // be made again); the others keep their order. One look at each row.
    void follow(const PositionMap &map);
    // Puts the rows in the order of indexOf[record] (each record's index in
    // the list order, all distinct). One look at each row when they are in
    // that order already, else one pass over `indexOf` too.
    void orderBy(const std::vector<int> &indexOf);
    // Where a row of list index `index` goes among rows in that order: after
    // every row whose indexOf[record] is below it. Precondition: every row's
    // record has an index.
    std::size_t rowAfter(int index, const std::vector<int> &indexOf) const;

private:
    struct Entry
    {
        qsizetype start;
        std::uint32_t nameLength;
        std::uint32_t telephoneLength;
        int record;
        ObjectId oid;
    };
    Entry entryFor(QStringView name, QStringView telephone, int record, ObjectId oid);
    // Drops the texts no row shows once they outweigh the others.
    void compactText();

    QString m_text; // every row's name, a tab and its telephone (rows moved or dropped leave theirs behind)
    std::vector<Entry> m_rows;
    qsizetype m_shown = 0; // the characters of m_text that rows show
};
