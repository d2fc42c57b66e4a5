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
