/*
 * Keeps the path of the current document, checking that a file opens without reading it.
 */
#include "app/CTelvaneDoc.h"

#include <QFile>
#include <QFileInfo>

CTelvaneDoc::CTelvaneDoc(QObject *parent) : QObject(parent) {}

bool CTelvaneDoc::onNewDocument()
{
    m_pathName.clear();
    return true;
}

bool CTelvaneDoc::onOpenDocument(const QString &path)
{
    QFile file(path);
    // A folder fails isFile and is refused.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    m_pathName = QFileInfo(path).absoluteFilePath();
    return true;
}
