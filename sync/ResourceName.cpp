/*
 * Turns a contact's UID into a stable file name, using the UID itself when it is short and plain
 * and its hash otherwise.
 */
#include "sync/ResourceName.h"

#include <QCryptographicHash>

namespace carddav {

namespace {

bool safeInName(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
           || u == u'_' || u == u'.' || u == u'@';
}

} // namespace

QString resourceNameForUid(const QString &uid)
{
    constexpr qsizetype Longest = 200;
    bool plain = !uid.isEmpty() && uid.size() <= Longest && !uid.startsWith(u'.');
    for (qsizetype i = 0; plain && i < uid.size(); ++i)
        plain = safeInName(uid.at(i));
    if (plain)
        return uid + QStringLiteral(".vcf");
    // Hex digits keep this name at 44 characters whatever the UID holds, a slash or a space for
    // example.
    const QByteArray digest = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest) + QStringLiteral(".vcf");
}

} // namespace carddav
