#include "data/FileAs.h"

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
    return name == QLatin1String(",") ? company : name;
}
