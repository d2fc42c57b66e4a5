/*
 * Steps the field groups through their members and produces the line each shown member displays. A
 * button press runs advanceGroup, which takes one unconditional step and then lets skipEmptyFields
 * move on while isFieldEmpty says the shown member is empty; fieldLine then turns a key into text.
 * The GroupFields array handed in by the caller is the only state changed. A step or walk of
 * CompName can also rewrite the Tel entry, so the two groups are not independent.
 */
#include "browser/GroupFields.h"

#include "browser/DetailText.h"
#include "browser/Selection.h"
#include "settings/AppSettings.h"

namespace {

// This key names a member of both CompName and Tel, which is why the same constant can be assigned
// to either group.
const QString AssistantKey = QStringLiteral("Asst");
const QString NameKey = QStringLiteral("Name");

FieldKey &fieldOf(GroupFields &fields, FieldGroup group) { return fields[static_cast<size_t>(group)]; }

// Whether a member that switches with the row shows its other property: Tel's
// "Bus" shows the home telephone unless the row shows a home or cell number
// (the business number is then the useful one); Mobile's "Cell" shows the home
// telephone when the row already shows the cell number.
bool showsAlternate(const KeyDisplay &display, QChar phoneLetter)
{
    // An alternateIdent of 0 marks a member that never switches.
    if (display.alternateIdent == 0)
        return false;
    // A null letter, from an empty row, is neither "H" nor "C", so Tel switches to the alternate
    // while Mobile keeps its own number.
    if (display.group == FieldGroup::Tel)
        return phoneLetter != u'H' && phoneLetter != u'C';
    return phoneLetter == u'C';
}

bool isDateIdent(std::uint16_t ident) { return ident == PropId::Anniversary || ident == PropId::Birthday; }

const CalendarDateTime &dateOf(const CurrentContact &contact, std::uint16_t ident)
{
    // Everything but Anniversary yields the birthday, so callers check isDateIdent first.
    return ident == PropId::Anniversary ? contact.anniversary : contact.birthday;
}

// Moves `fields[group]` from `from` to the member after it, keeping the
// CompName-to-Tel link.
void stepFrom(FieldGroup group, const FieldKey &from, GroupFields &fields)
{
    const FieldKey next = nextInCycle(group, from);
    if (group == FieldGroup::CompName && from == NameKey && next == AssistantKey)
        fieldOf(fields, FieldGroup::Tel) = AssistantKey;
    // Written last because `from` may refer to this very entry, as it does when advanceGroup
    // calls; the comparison with "Name" above still needs the old value.
    fieldOf(fields, group) = next;
}

} // namespace

QChar phoneTypeLetter(QStringView rowText) { return rowText.isEmpty() ? QChar() : rowText.back(); }

const QStringList &cycleOrder(FieldGroup group)
{
    // The rows must stand in the order of the FieldGroup values, since the group's number is the
    // index. Keys such as "Bus" recur in several rows, so a key has a meaning only together with
    // its group.
    static const std::array<QStringList, FieldGroupCount> orders = {
        QStringList{"Comp", "Name", "Asst", "Dept", "Title", "Loc"},
        QStringList{"Bus", "BFax", "HFax", "Home2", "Bus2", "Asst"},
        QStringList{"Cell", "Pager", "Cell2", "Sat"},
        QStringList{"Bus", "Home", "Other"},
        QStringList{"Email1", "Email2", "Email3", "Web"},
        QStringList{"Cat", "Anniv", "Birth", "Spouse", "Child"},
    };
    return orders[static_cast<size_t>(group)];
}

FieldKey nextInCycle(FieldGroup group, const FieldKey &key)
{
    const QStringList &order = cycleOrder(group);
    const qsizetype at = order.indexOf(key);
    // Without this return, the -1 for an unknown key would become index 0 below and jump to the
    // first member.
    if (at < 0)
        return key;
    // From "Loc", index 5 of 6, (5 + 1) % 6 gives 0 and so "Comp".
    return order.at((at + 1) % order.size());
}

bool isFieldEmpty(FieldGroup group, const FieldKey &key, const CurrentContact &contact, QChar phoneLetter)
{
    const KeyDisplay *display = keyDisplay(group, key);
    if (!display)
        return false;
    // Title and suffix do not count: a contact with only those is passed over, although
    // formatNameLine would show them.
    if (display->composedName)
        return (contact.text(PropId::FirstName) + contact.text(PropId::MiddleName) + contact.text(PropId::LastName))
            .isEmpty();
    if (display->categories)
        return contact.categories.isEmpty();
    const std::uint16_t ident = display->idents[0];
    if (isDateIdent(ident)) {
        const int year = dateOf(contact, ident).year;
        // The same two years for which formatDateLine gives the empty text; keep both tests in
        // step, or the walk would rest on a blank line or skip a filled one.
        return year == NoDateCalendar.year || year == 1899;
    }
    // Tel's "Bus" tests what it shows; Mobile's "Cell" always tests the cell number.
    const bool alternate = display->group == FieldGroup::Tel && showsAlternate(*display, phoneLetter);
    return contact.text(alternate ? display->alternateIdent : ident).isEmpty();
}

std::optional<FieldLine> fieldLine(FieldGroup group, const FieldKey &key, const CurrentContact &contact,
                                   QChar phoneLetter, const AppSettings &settings, OleDate today)
{
    const KeyDisplay *display = keyDisplay(group, key);
    if (!display)
        return std::nullopt;
    FieldLine line;
    line.index = keyIndex(group, key);
    line.caption = QString::fromLatin1(display->caption);
    const std::uint16_t ident = display->idents[0];
    if (display->composedName) {
        line.text = formatNameLine(contact, settings.nameOrder);
    } else if (display->categories) {
        line.text = contact.categories;
    } else if (isDateIdent(ident)) {
        const DateKind kind = ident == PropId::Anniversary ? DateKind::Anniversary : DateKind::Birthday;
        line.text = formatDateLine(dateOf(contact, ident), kind, settings.dateStyle, today);
    } else if (showsAlternate(*display, phoneLetter)) {
        // Text and caption switch together, so the button names the number actually shown.
        line.text = contact.text(display->alternateIdent);
        line.caption = QString::fromLatin1(display->alternateCaption);
    } else {
        line.text = contact.text(ident);
    }
    // The first ident has already filled the main text; the remaining four make the second line.
    if (group == FieldGroup::Address) {
        line.secondText = formatPlaceLine(contact, display->idents[1], display->idents[2], display->idents[3],
                                          display->idents[4]);
    }
    return line;
}

// The field moves only when the walk reaches the member it stands on, and the next iteration then
// tests the new one. From "Email2" with Email2, Email3 and Web empty, the first walk steps to
// Email3, Web and, wrapping, Email1. The second walk is needed to test Email1, unless it is the
// default, which is kept even when empty.
void skipEmptyFields(FieldGroup group, const CurrentContact &contact, QChar phoneLetter,
                     const AppSettings &settings, GroupFields &fields)
{
    const QStringList &order = cycleOrder(group);
    const QString &defaultKey = settings.defaultField(static_cast<int>(group));
    const bool compName = group == FieldGroup::CompName;
    // Each member is tested once per walk, so the two walks always end.
    for (int walk = 0; walk < 2; ++walk) {
        bool stopped = false;
        for (qsizetype at = 0; at < order.size() && !stopped; ++at) {
            const QString &member = order.at(at);
            // The exception lets an empty "Comp" be passed even when it is the default; if the
            // whole group is empty, the walk wraps back to it.
            if (walk == 1 && member == defaultKey && !(compName && at == 0)) {
                stopped = true;
                continue;
            }
            if (fieldOf(fields, group) == member && isFieldEmpty(group, member, contact, phoneLetter))
                stepFrom(group, member, fields);
        }
        if (stopped)
            break;
    }
    // Runs even when nothing moved. If "Asst" is empty, the step from "Name" has set Tel to the
    // assistant, and the walk then leaves "Asst"; this puts Tel back on its default.
    if (compName && fieldOf(fields, group) != AssistantKey)
        fieldOf(fields, FieldGroup::Tel) = settings.defaultTelField;
}

void advanceGroup(FieldGroup group, const CurrentContact &contact, QChar phoneLetter, const AppSettings &settings,
                  GroupFields &fields)
{
    // This step ignores emptiness, so a press leaves even a filled member; the walk after it may
    // come round to the same one again.
    stepFrom(group, fieldOf(fields, group), fields);
    skipEmptyFields(group, contact, phoneLetter, settings, fields);
}
