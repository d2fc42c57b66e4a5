#pragma once

// The text of one contact list row: a name column, a tab, a telephone column.
// Pure functions over a contact's values; the list builder feeds them.

#include <QString>

#include <functional>

class ContactRecord;

// The values of one contact that its row is made from.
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

    static RowFields fromRecord(const ContactRecord &record);
};

enum class SortMode { Default, Company, Name, Other };
SortMode sortModeFromText(const QString &mode);

// Measures the pixel width of a text in the list's own font.
using TextWidth = std::function<int(const QString &)>;

struct PhoneColumn
{
    QString text;   // formatted, e.g. "415-555-0132-H"; empty when the contact has no telephone
    QString letter; // "H", "B" or "C"; empty when no rule chose a telephone
};

// True when the contact is filed under its company: its file-as text begins
// with the company, or both are empty.
bool isFiledUnderCompany(const RowFields &fields);

// Chooses which telephone the row shows, by the contact's own list telephone
// preference, else its address choice, the list telephone setting
// (`listPhoneField`: "Default", "Home", "Bus" or "Cell") and the sort mode.
PhoneColumn chooseTelephone(const RowFields &fields, const QString &listPhoneField, SortMode mode);

// "(415) 555-0132" becomes "415-555-0132"; then the type letter is added:
// "-H", or for a text longer than 12 characters its first 12 and ":H".
QString formatTelephone(const QString &number, const QString &letter);

// The name column before fitting, by sort mode.
QString nameColumn(const RowFields &fields, SortMode mode);

// Shortens `name` until its width fits `limit` pixels; a shortened name is
// marked with "~": in Default mode in place of its last kept character,
// otherwise in place of the next-to-last one.
QString fitName(const QString &name, SortMode mode, int limit, const TextWidth &width);
// The width limit of the name column for a font weight: 161 for the normal
// (200) font, 139 otherwise.
int nameWidthLimit(int fontWeight);

// Whether the contact gets a row in this mode: Company mode lists contacts with
// a company, Name mode contacts with some name, Default mode every contact.
bool isListed(const RowFields &fields, const QString &unfittedName, SortMode mode);

// The finished row text: leading commas then leading spaces removed, and a
// first ASCII lower-case letter made upper case.
QString finishRowText(const QString &name, const QString &phone);
