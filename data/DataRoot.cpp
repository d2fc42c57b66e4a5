/*
 * Picks the program's data folder from the environment; a variable set to an empty text counts as
 * unset, so the next choice applies.
 */
#include "data/DataRoot.h"

#include <QDir>
#include <QStandardPaths>

DataRoot DataRoot::fromEnvironment()
{
    const QString root = qEnvironmentVariable("TELVANE_ROOT");
    if (!root.isEmpty())
        return DataRoot(QDir::cleanPath(root));
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return DataRoot(QDir::cleanPath(dataHome + QStringLiteral("/Telvane")));
}
