#pragma once

#include "data/DataRoot.h"

#include <QByteArray>
#include <QTemporaryDir>

// A fresh, empty data root for one test. While it lives, TELVANE_ROOT names it,
// so the program under test finds it as a user's data root; the previous value
// comes back and the folder is removed when it goes.
class TempDataRoot
{
public:
    TempDataRoot();
    ~TempDataRoot();
    TempDataRoot(const TempDataRoot &) = delete;
    TempDataRoot &operator=(const TempDataRoot &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    DataRoot root() const { return DataRoot(m_dir.path()); }
    // Writes `content` to a file below the root (folders made as needed).
    void writeFile(const QString &relativePath, const QByteArray &content) const;

    // Damages the contacts file below the root where only the integrity check
    // looks: fills its appointments with a few pages of rows, then overwrites
    // that table's first page. The contacts stay readable; the file fails the
    // check of every page. False when the file could not be changed so.
    bool damageBeyondTheContacts() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
