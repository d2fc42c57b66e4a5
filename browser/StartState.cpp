/*
 * Moves the loaded settings into the working state piece by piece, each guarded by the report of
 * what was read, so a default survives where the file gave nothing.
 */
#include "browser/StartState.h"

#include "browser/BrowserState.h"
#include "settings/AppSettings.h"

void applyStartState(const AppSettings &settings, const SettingsRead &read, BrowserState &state)
{
    if (read.hasLine(1))
        state.currentSortMode = settings.sortMode;
    if (read.hasLine(2))
        state.currentViewMode = settings.viewMode;
    if (read.hasLine(3))
        state.currentPageTab = settings.pageTab;
    for (int group = 0; group < FieldGroupCount; ++group) {
        if (read.hasLine(4 + group))
            state.currentField[static_cast<size_t>(group)] = settings.defaultField(group);
    }
    // Count and list are taken together or not at all.
    if (read.hasCategories()) {
        state.activeMultiCategoryCount = settings.multiCategoryCount;
        state.activeMultiCategories = settings.multiCategories;
    }
}
