#pragma once

// What the vCard tests share: the shared corpus of other software's cards
// (read in place, never copied), cards written from parsed properties, and a
// property as one line of text for comparing.

#include "data/vcard/VCardSyntax.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

namespace vcardtest {

// The corpus folder, or an empty text when TELVANE_SHARED is not set (a
// clone without the shared folder); tests then skip and say so.
inline QString corpusDir()
{
    const QString shared = qEnvironmentVariable("TELVANE_SHARED");
    if (shared.isEmpty() || !QDir(shared + QStringLiteral("/corpus/vcard")).exists())
        return QString();
    return shared + QStringLiteral("/corpus/vcard");
}

// Every *.vcf of the corpus, sorted; none without the corpus.
inline QStringList corpusFiles()
{
    QStringList files;
    const QString dir = corpusDir();
    if (dir.isEmpty())
        return files;
    QDirIterator it(dir, {QStringLiteral("*.vcf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// The bytes of a literal, zero bytes in it included.
template <size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

// The whole file; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// One property as a line of text for comparing: "group.NAME;P=a|b:value",
// a binary value as "<b64>" and its base64.
inline QString render(const vcard::Property &p)
{
    QString s;
    if (!p.group.isEmpty())
        s += p.group + u'.';
    s += p.name;
    for (const vcard::Parameter &param : p.params)
        s += u';' + param.name + u'=' + param.values.join(u'|');
    s += u':';
    if (p.binary)
        s += QStringLiteral("<b64>") + QString::fromLatin1(p.data.toBase64());
    else
        s += p.value;
    return s;
}

// `cards` written as one file of `version`.
inline QByteArray writeCards(const QList<vcard::Card> &cards, vcard::Version version)
{
    vcard::CardWriter writer(version);
    for (const vcard::Card &card : cards) {
        writer.beginCard();
        for (const vcard::Property &p : card.properties)
            writer.add(p);
        writer.endCard();
    }
    return writer.takeBytes();
}

} // namespace vcardtest
