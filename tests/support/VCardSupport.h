#pragma once

// What the vCard tests share: the shared corpus of other software's cards
// (read in place, never copied), cards written from parsed properties, and a
// property or a contact as lines of text for comparing.

#include "data/ContactRecord.h"
#include "data/vcard/CardExtras.h"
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

// A record as lines for comparing: every property but the extras by ident
// and value, sorted, then every kept property with its slot and claims; with
// `fieldForms` false, only the kept properties no field came from.
inline QStringList describe(const ContactRecord &record, bool fieldForms = true)
{
    QStringList lines;
    record.forEachProperty([&](const ContactRecord::PropertyView &p) {
        if (p.ident == PropId::CardExtras)
            return;
        QString line = QStringLiteral("%1 ").arg(p.ident, 4, 16, QLatin1Char('0'));
        switch (p.type) {
        case PropType::Text: ContactRecord::appendText(p, line); break;
        case PropType::FileTime: line += QString::number(*record.fileTime(p.ident)); break;
        case PropType::Blob: line += QString::fromLatin1(p.value.toByteArray().toHex()); break;
        }
        lines.append(line);
    });
    lines.sort();
    for (const vcard::KeptProperty &kept : vcard::cardExtrasOf(record).kept) {
        if (!fieldForms && kept.slot != vcard::Slot::None)
            continue;
        QString line = QStringLiteral("kept %1 ").arg(int(kept.slot)) + render(kept.property);
        for (const vcard::FieldClaim &claim : kept.claims)
            line += QStringLiteral(" [%1=%2]").arg(claim.ident, 4, 16, QLatin1Char('0')).arg(claim.value);
        lines.append(line);
    }
    return lines;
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
