#pragma once

// The choices of the "Setup Defaults" dialog and their mapping to and from the
// user's preferences (AppSettings). setupChoicesFrom fills the dialog's
// choices from the settings in force; applySetupChoices stores what the user
// chose back into them. Both are plain functions: no window, no file.
//
// The drop-down lists carry their values as texts; the entries each list
// offers, in the order shown, come from setupEntries (the filter list from
// setupFilterEntries).

#include "settings/AppSettings.h"

#include <QString>
#include <QStringList>

// The drop-down lists of the dialog whose entries are fixed.
enum class SetupList {
    ListPhone,   // the telephone shown in the list: listPhoneField
    CompName,    // defaultCompNameField
    Tel,         // defaultTelField
    Mobile,      // defaultMobileField
    Address,     // defaultAddressField
    Web,         // defaultWebField
    Misc,        // defaultMiscField
    DefaultPage, // pageTab, by the position of its text
};

// The entries of `list`, in the order shown.
const QStringList &setupEntries(SetupList list);

// The filter list: "ALL", "MULTI", then `categoryNames` in their order.
QStringList setupFilterEntries(const QStringList &categoryNames);

// The position of the entry of `entries` that is exactly `text`, searching
// from entry `from` to the end and then from the start up to `from`; -1 when
// none is. A list shows the entry its value names and no other: an entry that
// merely begins like the value (a category "Golfing" for a filter "Golf" whose
// category is gone) would be stored in its place on OK.
int setupEntryIndex(const QStringList &entries, const QString &text, int from = 0);

struct SetupChoices
{
    // 0 Company, 1 Name, 2 Default; -1 for none of these (a value outside
    // SortMode, or no choice made), which storing leaves as it was.
    int sortChoice = 2;
    // 0 "First Mid Last", 1 "Last, Mid First" (the values of nameOrder).
    int nameOrder = 1;
    int viewChoice = 1; // 0 Page View, 1 Select View
    int fontChoice = 1; // 0 Normal, 1 Bold
    int dateChoice = 0; // 0 "MM/DD/YYYY" (USA), 1 "DD.MM.YYYY" (EURO)

    // The texts of the drop-down lists: each one of its list's entries when
    // the user chose it, or the value in force when the list offers no entry
    // for it (storing such a text keeps the value as it was).
    QString listPhoneText;
    QString filterText;
    QString compNameText;
    QString telText;
    QString mobileText;
    QString addressText;
    QString webText;
    QString miscText;
    QString defaultPageText;

    ColorRef listBackColour = White;
    ColorRef viewBackColour = White;
    ColorRef listTextColour = Black;
    ColorRef viewTextColour = Black;

    // The categories the filter list offers: every non-empty name of the
    // category list, in its order, however many there are.
    QStringList categoryNames;
    // The categories of a several-category filter ("MULTI"), however many;
    // chosenCount of them count (at most chosenCategories.size()).
    QStringList chosenCategories;
    int chosenCount = 0;
    // The filter text before its latest change in the dialog.
    QString previousFilter;

    // The text of `list`.
    QString &text(SetupList list);
    const QString &text(SetupList list) const;

    bool operator==(const SetupChoices &) const = default;
};

// The dialog's choices for `settings`, offering the categories of
// `categoryList` (the browser's category names by position; empty positions
// are skipped, every other name is offered). The chosen categories are the
// settings' multiCategories when the filter is "MULTI".
SetupChoices setupChoicesFrom(const AppSettings &settings, const QStringList &categoryList);

// Stores `choices` into `settings`: sort mode (unchanged for sort choice -1),
// date style ("EURO" for 1, else "USA"), the six group defaults, the list
// telephone, name order, the four colours, the filter, page tab (the position
// of the Default Page text among Comp, Tel, Mobile, Address, Web; 5 for Misc),
// view mode (Select View for 1, else Page View), font weight and list tab stop (200 and 99
// for Normal, 700 and 92 for Bold), and the several-category list.
//
// A list text that is not one of its list's entries (a filter naming a
// category that is no longer offered, an empty text) keeps that field's value
// as it was; so does a name order other than 0 or 1. The several-category
// list is kept only with the filter "MULTI": its first chosenCount names (at
// least one; "MULTI" with none stores "ALL"); any other filter stores count 0
// and an empty list.
//
// Returns true when every list text was stored; false when at least one field
// kept its value (everything else is stored all the same). Writes no file:
// the caller saves the settings.
bool applySetupChoices(const SetupChoices &choices, AppSettings &settings);
