#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDataRoot::TempDataRoot()
{
    m_hadPrevious = qEnvironmentVariableIsSet("TELVANE_ROOT");
    m_previous = qgetenv("TELVANE_ROOT");
    qputenv("TELVANE_ROOT", QFile::encodeName(m_dir.path()));
}

TempDataRoot::~TempDataRoot()
{
    if (m_hadPrevious)
        qputenv("TELVANE_ROOT", m_previous);
    else
        qunsetenv("TELVANE_ROOT");
}

void TempDataRoot::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString full = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}
