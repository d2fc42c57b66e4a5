#pragma once

// Making one contact the current contact: reading its values, choosing which
// field each group shows, and the two quick ways of moving through the list
// (letter tabs and the find box).

#include "data/CurrentContact.h"
#include "browser/RowFormat.h"
#include "data/Status.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

class ContactStore;
class PimAccess;
struct AppSettings;
struct BrowserState;

// Reads the contact at store position `recordIndex` into `out` (replacing all
// it held): every text field of the catalogue (absent ones empty), the note
// (empty when absent), the contact item's body and categories, and the two dates
// (absent or outside the years 1900..4499: no date). On failure `out` is left
// with recordIndex -1.
Status loadCurrentContact(ContactStore &store, const PimAccess &pim, int recordIndex, CurrentContact &out);

// Decodes the contact's view preference into the state's current field indexes
// and list telephone preference (missing units 0, out-of-range values 0).
void applyPreferenceIndexes(const QString &viewPreference, BrowserState &state);

// Chooses the field each group shows: the stored preference's keys when it is
// usable, else the defaults of the settings, with "Default" resolved against the
// selected row: CompName shows "Name" when the row begins with the contact's
// company (an empty company always does) and "Comp" otherwise; Address shows
// "Home" when the row's last character is "H" or "C" and "Bus" otherwise.
void chooseShownFields(const CurrentContact &contact, QStringView rowText, const AppSettings &settings,
                       BrowserState &state);

// The letter tab (0 = "A") of a row, or -1 when the row does not begin with A..Z.
int letterTabForRow(QStringView rowText);
// The first row not less than the one-letter text of tab `letter`, or the last
// row when every row is less; -1 for an empty list.
int rowForLetter(const RowList &rows, int letter);
// The first row whose folded text is not less than the folded find text, or the
// last row when every row is less; the first row for an empty find text; -1 for
// an empty list.
int rowForFind(const RowList &rows, const QString &findText);
