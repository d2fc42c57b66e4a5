#pragma once

// The File As rule shared by the editor and the vCard reader: what a contact
// is filed under when nothing else names it.

#include <QString>
#include <QStringList>

// `text` without the blanks at its end.
QString withoutTrailingBlanks(QString text);

// The File As of a contact stored with an empty one: "Last, First Middle"
// without trailing blanks, or the company when there are no names at all.
QString fileAsFallback(const QString &last, const QString &first, const QString &middle, const QString &company);

// The File As choices for these names, in order: "Last, First Middle", then
// "First Middle Last", the company, "name (company)" and "company (name)";
// a form whose parts are missing is left out, and trailing blanks are cut.
QStringList fileAsChoices(const QString &last, const QString &first, const QString &middle, const QString &company);

// The File As of a contact read from a vCard that names none: the first of
// the File As choices ("Last, First Middle", "Last", "First Middle", the
// company), else the name as written (`formattedName`, the card's FN), else
// its first e-mail address.
QString fileAsOfCard(const QString &last, const QString &first, const QString &middle, const QString &company,
                     const QString &formattedName, const QString &email);
