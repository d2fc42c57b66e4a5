#pragma once

// The document. The contacts live in the store, not in the document, so the
// document holds nothing: a new document only prepares itself, and opening a
// file reads nothing from it.

#include <QObject>
#include <QString>

class CTelvaneDoc : public QObject
{
    Q_OBJECT

public:
    explicit CTelvaneDoc(QObject *parent = nullptr);

    // Prepares an empty document. Always succeeds.
    bool onNewDocument();
    // "Opens" the file at `path`: succeeds when it is a readable file, which
    // then becomes the document's path; reads nothing. On failure the
    // document is unchanged.
    bool onOpenDocument(const QString &path);

    const QString &pathName() const { return m_pathName; }

private:
    QString m_pathName;
};
