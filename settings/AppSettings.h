#pragma once

// The user's preferences and their file, "My Documents/Telvane.ini" under the
// data root: one value per line, in the order of the members below.
//
//   1 sortMode           "Default", "Company" or "Name"
//   2 viewMode           'S' or 'P'
//   3 pageTab            0..5
//   4..9 the default field of each group, CompName to Misc
//  10 listPhoneField     "Default", "Home", "Bus" or "Cell"
//  11 dateStyle          "USA" or "EURO"
//  12..19 multiCategoryCount, fontWeight, listTabStop, nameOrder and the four
//         colours (0x00BBGGRR as a decimal number), one number per line
//  20.. multiCategoryCount category names, or when that is 0 one line holding
//       categoryFilter
//
// The file is written as UTF-8; lines that are not valid UTF-8 read as Latin-1.
// Only a regular file is read, and at most SettingsFileMaxBytes of it (see
// AppSettings::load).

#include "data/Status.h"
#include "settings/Modes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A colour as the file stores it: 0x00BBGGRR.
using ColorRef = std::uint32_t;
constexpr ColorRef rgb(int red, int green, int blue)
{
    return static_cast<ColorRef>(red & 0xFF) | (static_cast<ColorRef>(green & 0xFF) << 8)
           | (static_cast<ColorRef>(blue & 0xFF) << 16);
}
inline constexpr ColorRef White = rgb(255, 255, 255);
inline constexpr ColorRef Black = rgb(0, 0, 0);

// The most of the settings file that is read. A file the program writes stays
// far below it (a few hundred bytes, some thousands of categories); the bound
// keeps a runaway or hostile file from taking the memory and time of start-up.
inline constexpr qsizetype SettingsFileMaxBytes = 256 * 1024;

// The number of lines of the file's fixed part, lines 1..19 above; the
// categories or the filter follow them.
inline constexpr int SettingsFixedLines = 19;

// What a load took from the file, for whoever keeps working copies of the
// values it read (see AppSettings::load).
struct SettingsRead
{
    // How many of the fixed lines 1..19 were read, in file order: line n was
    // read exactly when n <= lines. 0 when no file was read. A line counts as
    // read when the file holds it and it was taken as its value's line: any
    // text line (a value the program does not know included, which keeps the
    // field as it was), the view-mode line when it starts with an ASCII
    // character, a number line when it starts with a number (after any
    // blanks). Reading stops at the first line not read, and after a date
    // style other than "USA" or "EURO" (line 11, which counts as read).
    int lines = 0;

    // Whether line `line` (1..19) was read.
    bool hasLine(int line) const { return line <= lines; }
    // Whether the category part was read: the category lines the count
    // announced and the file holds, or with a count of 0 the filter line where
    // the file holds one. Exactly when every fixed line was read.
    bool hasCategories() const { return lines >= SettingsFixedLines; }

    bool operator==(const SettingsRead &) const = default;
};

struct AppSettings
{
    SortMode sortMode = SortMode::Default;
    ViewMode viewMode = ViewMode::Select;
    int pageTab = 0;
    QString defaultCompNameField = QStringLiteral("Comp");
    QString defaultTelField = QStringLiteral("Bus");
    QString defaultMobileField = QStringLiteral("Cell");
    QString defaultAddressField = QStringLiteral("Default");
    QString defaultWebField = QStringLiteral("Email1");
    QString defaultMiscField = QStringLiteral("Cat");
    QString listPhoneField = QStringLiteral("Default");
    QString dateStyle = QStringLiteral("USA");
    int multiCategoryCount = 0;
    int fontWeight = 700;
    int listTabStop = 92;
    int nameOrder = 1;
    ColorRef listBackColour = White;
    ColorRef viewBackColour = White;
    ColorRef listTextColour = Black;
    ColorRef viewTextColour = Black;
    QStringList multiCategories;
    QString categoryFilter = QStringLiteral("ALL");

    // The default field of a group, by FieldGroup index (0 CompName .. 5 Misc).
    QString &defaultField(int group);
    const QString &defaultField(int group) const;

    bool operator==(const AppSettings &) const = default;

    // Reads `path` into these settings and says which lines were read (see
    // SettingsRead). Never fails, never blocks and never creates the file:
    // - a missing file leaves everything as it was, and so does anything at
    //   the path that is not a regular file once links are followed (a folder,
    //   a named pipe, a device); such a thing is never read from, nor waited
    //   on;
    // - a file longer than SettingsFileMaxBytes reads as though it ended after
    //   its last whole line within that many bytes: a line cut by the bound is
    //   never taken as a value, and the fields after it keep what was there,
    //   as for a file that ends early;
    // - a file that ends early keeps what was there for the fields it lacks;
    // - each line is one value, however long; lines may end in CR LF; a line
    //   that is not valid UTF-8 reads as Latin-1;
    // - a sort mode, view mode, group default or list telephone the program
    //   does not know keeps the field as it was, and reading goes on;
    // - a page tab outside 0..5 reads as 0;
    // - where a number belongs and none stands, that field and all after it
    //   keep what was there;
    // - a date style other than "USA" or "EURO" becomes "USA" and the rest of
    //   the file is ignored;
    // - the category count is the number of category lines actually read: a
    //   negative count reads none and no filter line, a count beyond the end
    //   of the file reads the lines there are;
    // - "MULTI" names the several-category filter: a filter line "MULTI" when
    //   no category was read (count 0, or a count whose lines are missing)
    //   reads as "ALL", so a damaged file never opens the several-category
    //   dialog at start-up.
    // Only the lines read change settings: a value whose line was not read
    // keeps what it had, and the category count, categories and filter change
    // only when the category part was read.
    SettingsRead load(const QString &path);
    // Writes the whole file anew (device::writeFileAtomically, after making
    // the missing folders of its path), so a crash leaves either the old file
    // or the new one. A link to a regular file is written through: the file
    // it leads to is replaced and the link stays. On failure the old file is
    // left as it was, no temporary file stays behind, and the Status (code as
    // device::fileErrorCode, IoError for what is at the path) says "The
    // settings file "..." could not be written. <Reason>.", the reason in
    // plain words (device::fileErrorReason: "The disk is full", "Permission
    // denied", ...). Anything at the path that is not a regular file (a
    // folder, a named pipe, a link to a device) is left alone and reported.
    // `currentViewMode` is written as line 2 ('P' for Page View, 'S' for any
    // other value); the sort mode as its name, "Default" for a value outside
    // SortMode. Line breaks inside a value are written as blanks, so every
    // value keeps its own line.
    Status save(const QString &path, ViewMode currentViewMode) const;
};
