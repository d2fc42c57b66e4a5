#pragma once

// Texts the program shows, exactly as the user sees them.

#include <QString>

namespace Texts {

inline const QString DocumentString = QStringLiteral("Telvane\n\nTelvane\n\n\nTelvane.Document\nTelvane Document");
inline const QString AppTitle = QStringLiteral("Telvane");
inline const QString LogonError = QStringLiteral("Logon Error");
inline const QString DefaultFolderError = QStringLiteral("Default Folder Error");
inline const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

} // namespace Texts

// The application shell: the About box and the standard file commands.
namespace Texts {

inline const QString AboutCaption = QStringLiteral("About Telvane");
inline const QString AboutVersion = QStringLiteral("Telvane Version 1.0");
inline const QString AboutCopyright = QStringLiteral("Copyright (C) 2026");
inline const QString OkButton = QStringLiteral("OK");
inline const QString OpenCaption = QStringLiteral("Open");
inline const QString AllFilesFilter = QStringLiteral("All Files (*)");
inline const QString FailedToOpenDocument = QStringLiteral("Failed to open document.");

} // namespace Texts

// The category and search dialogs.
namespace Texts {

inline const QString CancelButton = QStringLiteral("Cancel");
inline const QString MultiCatCaption = QStringLiteral("Select Multi-Category");
inline const QString SelectCategories = QStringLiteral("Select Categories");
inline const QString CategoriesListName = QStringLiteral("Categories");
inline const QString ReverseSelection = QStringLiteral("Reverse Selection");
inline const QString ResetSelection = QStringLiteral("Reset Selection");

inline const QString SearchCaption = QStringLiteral("Search For Text");
inline const QString SearchTextLabel = QStringLiteral("Search Text:");
inline const QString SearchTextName = QStringLiteral("Search Text");
inline const QString SearchDateHint = QStringLiteral("Anniversary/Birthday must be entered as :");
inline const QString SearchDateFormat = QStringLiteral("Mon - MM/ Day - DD/ Year - YYYY!!!");
inline const QString SearchInclude = QStringLiteral("Include:");
inline const QString IncludeCompanyName = QStringLiteral("Company/Name");
inline const QString IncludeTelephone = QStringLiteral("Telephone");
inline const QString IncludeMobile = QStringLiteral("Mobile");
inline const QString IncludeAddress = QStringLiteral("Address");
inline const QString IncludeWeb = QStringLiteral("Web");
inline const QString IncludeMisc = QStringLiteral("Misc");

} // namespace Texts

// The browser form.
namespace Texts {

inline const QString LettersName = QStringLiteral("Letters");
inline const QString ContactsName = QStringLiteral("Contacts");
inline const QString Find = QStringLiteral("Find");
inline const QString MultiCat = QStringLiteral("Multi Cat");
inline const QString CategoryName = QStringLiteral("Category");
inline const QString Notes = QStringLiteral("Notes");
inline const QString PagesName = QStringLiteral("Pages");
// The group buttons' first captions; each button shows its group's field later.
inline const QString CompButton = QStringLiteral("Comp");
inline const QString BusButton = QStringLiteral("Bus");
inline const QString CellButton = QStringLiteral("Cell");
inline const QString BusAddButton = QStringLiteral("Bus Add");
inline const QString EmailButton = QStringLiteral("Email");
inline const QString CatButton = QStringLiteral("Cat");
// The page tabs, left to right.
inline const QString PageTabs[] = {QStringLiteral("Com/Name"), QStringLiteral("Tel"), QStringLiteral("Mobile"),
                                   QStringLiteral("Add"),      QStringLiteral("Web"), QStringLiteral("Misc")};

} // namespace Texts
