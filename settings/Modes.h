#pragma once

// The modes the settings file keeps and the browser works in. A view mode is
// the letter line 2 of the file holds; a sort mode stands for the name line 1
// holds ("Default", "Company" or "Name"). Only the file's reader and writer
// (AppSettings) turn them into text and back.

// How the detail area shows the selected contact.
enum class ViewMode : char {
    Select = 'S', // Select View: one chosen field per group, with the group buttons
    Page = 'P',   // Page View: one group's fields under the page tabs
};

// The order of the contact list and what its name column shows.
enum class SortMode { Default, Company, Name };
