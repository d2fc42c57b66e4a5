#pragma once

// The browser's working state at start-up, taken from the settings as loaded
// and from what the load actually read.

struct AppSettings;
struct BrowserState;
struct SettingsRead;

// Sets the working copies in `state` from `settings` for each value whose line
// `read` says was read, and leaves every other working copy as it was (a file
// that ends early, or stops at an unreadable line, changes only the copies of
// the lines before):
// - line 1: currentSortMode;  line 2: currentViewMode;  line 3: currentPageTab;
// - lines 4..9: currentField of groups 0..5 (CompName to Misc), one each;
// - the category part: activeMultiCategoryCount and activeMultiCategories.
// Nothing else in `state` changes. `settings` and `read` are those of one
// AppSettings::load.
void applyStartState(const AppSettings &settings, const SettingsRead &read, BrowserState &state);
