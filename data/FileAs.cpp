/*
 * Builds the names a contact can be filed under; the editor's choices and a card's default come
 * from the same list, so both follow one order.
 */
#include "data/FileAs.h"

#include <QStringList>

QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

QString fileAsFallback(const QString &last, const QString &first, const QString &middle, const QString &company)
{
    const QString name = withoutTrailingBlanks(last + QStringLiteral(", ") + first + u' ' + middle);
    // With no names the joined text is a comma and blanks, which trimming cuts to ",". A middle
    // name alone gives ",  Lee" and so does not fall back to the company.
    return name == QLatin1String(",") ? company : name;
}

QStringList fileAsChoices(const QString &last, const QString &first, const QString &middle, const QString &company)
{
    QStringList choices;
    QString a;
    QString b;
    if (!last.isEmpty()) {
        a = first.isEmpty() ? last : last + QStringLiteral(", ") + first + u' ' + middle;
        a = withoutTrailingBlanks(a);
        choices << a;
    }
    if (!first.isEmpty()) {
        b = first + u' ';
        if (!middle.isEmpty())
            b += middle + u' ';
        b = withoutTrailingBlanks(b + last);
        choices << b;
    }
    if (!company.isEmpty()) {
        choices << company;
        if (!(last + first).isEmpty()) {
            // The test above guarantees that at least one of the two forms was built; the one
            // starting with the last name is preferred.
            const QString name = last.isEmpty() ? b : a;
            choices << name + QStringLiteral(" (") + company + u')' << company + QStringLiteral(" (") + name + u')';
        }
    }
    return choices;
}

QString fileAsOfCard(const QString &last, const QString &first, const QString &middle, const QString &company,
                     const QString &formattedName, const QString &email)
{
    // value(0) gives an empty text when the list is empty, which lets the fallbacks below take
    // over.
    QString fileAs = fileAsChoices(last, first, middle, company).value(0);
    if (fileAs.isEmpty())
        fileAs = formattedName;
    if (fileAs.isEmpty())
        fileAs = email;
    return fileAs;
}
