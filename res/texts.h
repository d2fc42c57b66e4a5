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
