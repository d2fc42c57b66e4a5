/*
 * Turns a settings record into a list of texts in a fixed order, so that two records can be
 * compared entry by entry. Modes go through the modeText() overloads, numbers are written in
 * decimal, and texts are taken as they are.
 */
#pragma once

// Every field of a settings record, one "name=value" text each, so that a
// failed comparison of two records names the field.

#include "settings/AppSettings.h"
#include "support/ModeText.h"

#include <QStringList>

inline QStringList describe(const AppSettings &s)
{
    // The order must stay the same for both sides of a comparison, and a new field is compared
    // only once it has an entry here. Categories A and B become "multiCategories=A|B".
    return {
        "sortMode=" + modeText(s.sortMode),
        "viewMode=" + modeText(s.viewMode),
        "pageTab=" + QString::number(s.pageTab),
        "defaultCompNameField=" + s.defaultCompNameField,
        "defaultTelField=" + s.defaultTelField,
        "defaultMobileField=" + s.defaultMobileField,
        "defaultAddressField=" + s.defaultAddressField,
        "defaultWebField=" + s.defaultWebField,
        "defaultMiscField=" + s.defaultMiscField,
        "listPhoneField=" + s.listPhoneField,
        "dateStyle=" + s.dateStyle,
        "multiCategoryCount=" + QString::number(s.multiCategoryCount),
        "fontWeight=" + QString::number(s.fontWeight),
        "listTabStop=" + QString::number(s.listTabStop),
        "nameOrder=" + QString::number(s.nameOrder),
        "listBackColour=" + QString::number(s.listBackColour),
        "viewBackColour=" + QString::number(s.viewBackColour),
        "listTextColour=" + QString::number(s.listTextColour),
        "viewTextColour=" + QString::number(s.viewTextColour),
        "multiCategories=" + s.multiCategories.join(u'|'),
        "categoryFilter=" + s.categoryFilter,
    };
}
