#pragma once

// The select view's field groups as its six buttons step through them: each
// group's members in stepping order, what a member shows for the current
// contact, whether it counts as empty, and the walk that moves a group past
// empty members. Pure functions over the contact and the settings.

#include "data/FieldCatalogue.h"
#include "data/OleDate.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct AppSettings;
struct CurrentContact;

// The field shown by each group, by FieldGroup index.
using GroupFields = std::array<FieldKey, FieldGroupCount>;

// One group's line in the select view.
struct FieldLine
{
    QString caption;   // the group button's caption, e.g. "Bus#" or "Home#"
    int index = 0;     // the member's 1-based index in the group's key table
    QString text;      // the line's text
    QString secondText; // Address only: city, state, postal code and country
    bool operator==(const FieldLine &) const = default;
};

// The phone-type letter of a list row: its last character ("H", "B" or "C" for
// a row that shows a telephone number); a null character for an empty row.
QChar phoneTypeLetter(QStringView rowText);

// The group's keys in the order its button steps through them.
const QStringList &cycleOrder(FieldGroup group);

// The member after `key` in the cycle, the last wrapping to the first; `key`
// itself when it names no member of the group.
FieldKey nextInCycle(FieldGroup group, const FieldKey &key);

// Whether member `key` has nothing to show for the contact. The Tel group's
// "Bus" tests the number it would show (business for a row letter "H" or "C",
// home otherwise); the Mobile group's "Cell" always tests the cell telephone;
// a name counts as empty without a first, middle and last name; an address
// without a street; a date of the year 4501 or 1899. False for a key that names
// no member.
bool isFieldEmpty(FieldGroup group, const FieldKey &key, const CurrentContact &contact, QChar phoneLetter);

// What member `key` shows, or nothing when the key names no member of the
// group. Names follow `settings.nameOrder`, dates `settings.dateStyle` and
// `today`.
std::optional<FieldLine> fieldLine(FieldGroup group, const FieldKey &key, const CurrentContact &contact,
                                   QChar phoneLetter, const AppSettings &settings, OleDate today);

// Moves the group's shown field past empty members: at most two walks through
// the members in stepping order; at each member, a current field that is that
// member and empty moves on to the next member. The second walk stops on
// reaching the group's default of the settings (for CompName, not on "Comp").
// CompName also links the Tel group: moving from "Name" to "Asst" shows the
// assistant's telephone, and ending anywhere but "Asst" puts Tel back on its
// default. A shown field that names no member is left alone.
void skipEmptyFields(FieldGroup group, const CurrentContact &contact, QChar phoneLetter,
                     const AppSettings &settings, GroupFields &fields);

// A group button pressed: the group moves to its next member, then past empty
// ones as skipEmptyFields does. Pressing CompName on "Name" shows the assistant
// with the assistant's telephone.
void advanceGroup(FieldGroup group, const CurrentContact &contact, QChar phoneLetter, const AppSettings &settings,
                  GroupFields &fields);
