/*
 * Turns the stored settings into the state of a setup dialog and back: button choices become small
 * numbers, list picks become their entry texts. setupChoicesFrom fills a SetupChoices from an
 * AppSettings, and applySetupChoices writes an edited one back, checking each list text against
 * the same entry tables that setupEntries hands out. What cannot be matched leaves the setting in
 * force, so a damaged value passes through without being replaced by another unknown one. The
 * several-category filter travels as three fields (filter word, names, count) that are changed
 * together.
 */
#include "settings/SetupChoices.h"

#include <algorithm>
#include <iterator>

namespace {

const QString Multi = QStringLiteral("MULTI");
const QString All = QStringLiteral("ALL");

// The sort modes by sort choice.
constexpr SortMode SortChoices[] = {SortMode::Company, SortMode::Name, SortMode::Default};
// The position in SortChoices is the choice number, which is not the enumerator order: choice 0 is
// Company, while SortMode::Default is choice 2.
constexpr int SortChoiceCount = int(std::size(SortChoices));

// The field of `settings` that `list` stores (DefaultPage has none: it is a
// position, pageTab).
template <class Settings>
auto fieldOf(SetupList list, Settings &settings) -> decltype(&settings.listPhoneField)
{
    // With a const AppSettings the result points to const, with a mutable one it can be assigned
    // through, so reading and writing share this one mapping.
    switch (list) {
    case SetupList::ListPhone: return &settings.listPhoneField;
    case SetupList::CompName: return &settings.defaultCompNameField;
    case SetupList::Tel: return &settings.defaultTelField;
    case SetupList::Mobile: return &settings.defaultMobileField;
    case SetupList::Address: return &settings.defaultAddressField;
    case SetupList::Web: return &settings.defaultWebField;
    case SetupList::Misc: return &settings.defaultMiscField;
    case SetupList::DefaultPage: break;
    }
    return nullptr;
}

// Every list that has a text field in AppSettings. DefaultPage must stay out: fieldOf gives a null
// pointer for it, and the loops over this table dereference the result unchecked.
constexpr SetupList FieldLists[] = {SetupList::ListPhone, SetupList::CompName, SetupList::Tel, SetupList::Mobile,
                                    SetupList::Address,   SetupList::Web,      SetupList::Misc};

} // namespace

// The tables are built once and live until the program ends, so the returned reference stays
// valid. A value outside SetupList gets the page names.
const QStringList &setupEntries(SetupList list)
{
    static const QStringList listPhone = {QStringLiteral("Default"), QStringLiteral("Home"), QStringLiteral("Bus"),
                                          QStringLiteral("Cell")};
    static const QStringList compName = {QStringLiteral("Default"), QStringLiteral("Comp"), QStringLiteral("Name"),
                                         QStringLiteral("Asst"),    QStringLiteral("Dept"), QStringLiteral("Title"),
                                         QStringLiteral("Loc")};
    static const QStringList tel = {QStringLiteral("Bus"),   QStringLiteral("BFax"), QStringLiteral("HFax"),
                                    QStringLiteral("Home2"), QStringLiteral("Bus2"), QStringLiteral("Asst")};
    static const QStringList mobile = {QStringLiteral("Cell"), QStringLiteral("Pager"), QStringLiteral("Cell2"),
                                       QStringLiteral("Sat")};
    static const QStringList address = {QStringLiteral("Default"), QStringLiteral("Home"), QStringLiteral("Bus"),
                                        QStringLiteral("Other")};
    static const QStringList web = {QStringLiteral("Email1"), QStringLiteral("Email2"), QStringLiteral("Email3"),
                                    QStringLiteral("Web")};
    static const QStringList misc = {QStringLiteral("Cat"), QStringLiteral("Anniv"), QStringLiteral("Birth"),
                                     QStringLiteral("Spouse"), QStringLiteral("Child")};
    // The order matters here: an entry's position is stored as pageTab, so "Comp" is 0 and "Misc"
    // is 5.
    static const QStringList pages = {QStringLiteral("Comp"),    QStringLiteral("Tel"), QStringLiteral("Mobile"),
                                      QStringLiteral("Address"), QStringLiteral("Web"), QStringLiteral("Misc")};
    switch (list) {
    case SetupList::ListPhone: return listPhone;
    case SetupList::CompName: return compName;
    case SetupList::Tel: return tel;
    case SetupList::Mobile: return mobile;
    case SetupList::Address: return address;
    case SetupList::Web: return web;
    case SetupList::Misc: return misc;
    case SetupList::DefaultPage: break;
    }
    return pages;
}

// The two fixed entries come first, so the first non-empty category is at index 2.
QStringList setupFilterEntries(const QStringList &categoryNames)
{
    QStringList entries{All, Multi};
    entries.reserve(categoryNames.size() + 2);
    for (const QString &name : categoryNames) {
        if (!name.isEmpty())
            entries.append(name);
    }
    return entries;
}

// Searches once around the list, starting at `from`: with 4 entries and `from` 2 it looks at 2, 3,
// 0, 1. Among duplicates the first one met from there wins; -1 means no match.
int setupEntryIndex(const QStringList &entries, const QString &text, int from)
{
    const int count = int(entries.size());
    // An empty list must leave here: the clamp below would get an upper bound of -1 under its
    // lower bound of 0, and the remainder would divide by zero.
    if (count == 0)
        return -1;
    from = std::clamp(from, 0, count - 1);
    for (int step = 0; step < count; ++step) {
        const int i = (from + step) % count;
        if (entries.at(i) == text)
            return i;
    }
    return -1;
}

QString &SetupChoices::text(SetupList list)
{
    switch (list) {
    case SetupList::ListPhone: return listPhoneText;
    case SetupList::CompName: return compNameText;
    case SetupList::Tel: return telText;
    case SetupList::Mobile: return mobileText;
    case SetupList::Address: return addressText;
    case SetupList::Web: return webText;
    case SetupList::Misc: return miscText;
    case SetupList::DefaultPage: break;
    }
    return defaultPageText;
}

const QString &SetupChoices::text(SetupList list) const
{
    // The non-const overload only picks a member and changes nothing, so casting const away is
    // harmless, and the result is const again for the caller.
    return const_cast<SetupChoices *>(this)->text(list);
}

SetupChoices setupChoicesFrom(const AppSettings &settings, const QStringList &categoryList)
{
    SetupChoices choices;
    const auto sort = std::find(std::begin(SortChoices), std::end(SortChoices), settings.sortMode);
    // -1 stands for a mode not in the table; applySetupChoices then keeps the sort mode it finds.
    choices.sortChoice = sort != std::end(SortChoices) ? int(sort - std::begin(SortChoices)) : -1;
    choices.nameOrder = settings.nameOrder;
    choices.viewChoice = settings.viewMode == ViewMode::Page ? 0 : 1;
    // Any weight but 700 counts as choice 0, so a weight of 400 comes back from applySetupChoices
    // as 200.
    choices.fontChoice = settings.fontWeight == 700 ? 1 : 0;
    choices.dateChoice = settings.dateStyle == QLatin1String("USA") ? 0 : 1;

    for (SetupList list : FieldLists)
        choices.text(list) = *fieldOf(list, settings);
    const QStringList &pages = setupEntries(SetupList::DefaultPage);
    // An out-of-range tab gives an empty text, which matches no page name, so applying it
    // unchanged keeps pageTab and reports false.
    choices.defaultPageText = settings.pageTab >= 0 && settings.pageTab < pages.size() ? pages.at(settings.pageTab)
                                                                                        : QString();
    choices.filterText = settings.categoryFilter;
    choices.previousFilter = settings.categoryFilter;

    choices.listBackColour = settings.listBackColour;
    choices.viewBackColour = settings.viewBackColour;
    choices.listTextColour = settings.listTextColour;
    choices.viewTextColour = settings.viewTextColour;

    for (const QString &name : categoryList) {
        if (!name.isEmpty())
            choices.categoryNames.append(name);
    }
    if (settings.categoryFilter == Multi) {
        // The count may disagree with the list: a count of 5 with 3 names takes 3, a negative one
        // takes none.
        const int count = std::clamp(settings.multiCategoryCount, 0, int(settings.multiCategories.size()));
        choices.chosenCategories = settings.multiCategories.mid(0, count);
        choices.chosenCount = count;
    }
    return choices;
}

// False means at least one list, page or filter text was not stored; everything else has still
// been applied. An unknown sort choice or name order is passed over without affecting the result.
bool applySetupChoices(const SetupChoices &choices, AppSettings &settings)
{
    bool allStored = true;

    if (choices.sortChoice >= 0 && choices.sortChoice < SortChoiceCount)
        settings.sortMode = SortChoices[choices.sortChoice];
    settings.dateStyle = choices.dateChoice == 1 ? QStringLiteral("EURO") : QStringLiteral("USA");

    // A list's text is stored as the entry it names exactly; any other text
    // keeps the value in force rather than storing something the program
    // would not know.
    for (SetupList list : FieldLists) {
        if (setupEntries(list).contains(choices.text(list)))
            *fieldOf(list, settings) = choices.text(list);
        else
            allStored = false;
    }
    const int page = int(setupEntries(SetupList::DefaultPage).indexOf(choices.defaultPageText));
    if (page >= 0)
        settings.pageTab = page;
    else
        allStored = false;

    if (choices.nameOrder == 0 || choices.nameOrder == 1)
        settings.nameOrder = choices.nameOrder;
    settings.listBackColour = choices.listBackColour;
    settings.viewBackColour = choices.viewBackColour;
    settings.listTextColour = choices.listTextColour;
    settings.viewTextColour = choices.viewTextColour;
    settings.viewMode = choices.viewChoice == 1 ? ViewMode::Select : ViewMode::Page;
    // Weight and tab stop are set as a pair. Any choice but 0 gives 700 and 92, the values a fresh
    // AppSettings starts with.
    if (choices.fontChoice == 0) {
        settings.fontWeight = 200;
        settings.listTabStop = 99;
    } else {
        settings.fontWeight = 700;
        settings.listTabStop = 92;
    }

    // The filter: "ALL", "MULTI" or one of the offered categories.
    const QString &filter = choices.filterText;
    // The fixed words are tested first, so a category that is itself named "ALL" or "MULTI" acts
    // as the fixed word.
    const bool known = filter == All || filter == Multi
                       || (!filter.isEmpty() && choices.categoryNames.contains(filter));
    // An unknown filter leaves the filter, the names and the count as they were, so the three
    // still agree.
    if (!known) {
        allStored = false;
    } else if (filter == Multi) {
        const int count = std::clamp(choices.chosenCount, 0, int(choices.chosenCategories.size()));
        if (count > 0) {
            settings.categoryFilter = Multi;
            settings.multiCategories = choices.chosenCategories.mid(0, count);
            settings.multiCategoryCount = count;
        } else {
            // Nothing to filter by: the same as a settings file that names
            // "MULTI" without categories.
            settings.categoryFilter = All;
            settings.multiCategories.clear();
            settings.multiCategoryCount = 0;
        }
    } else {
        settings.categoryFilter = filter;
        // The names must go along with the filter change: AppSettings::save writes the filter line
        // only when the count is 0, and leftover names would be written instead and load back as
        // "MULTI".
        settings.multiCategories.clear();
        settings.multiCategoryCount = 0;
    }
    return allStored;
}
