#pragma once

// The File As rule shared by the editor and the vCard reader: what a contact
// is filed under when nothing else names it.

#include <QString>

// `text` without the blanks at its end.
QString withoutTrailingBlanks(QString text);

// The File As of a contact stored with an empty one: "Last, First Middle"
// without trailing blanks, or the company when there are no names at all.
QString fileAsFallback(const QString &last, const QString &first, const QString &middle, const QString &company);
