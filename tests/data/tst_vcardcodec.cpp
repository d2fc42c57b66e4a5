// The contact mapping of the vCard codec: cards of our own and their contacts,
// the writer's output for a full contact, round trips that keep every field
// and every kept property, edits written with their new values, problems
// told without losing good cards, damaged extras, and the real-world corpus.

#include "data/ContactRecord.h"
#include "data/OleDate.h"
#include "data/vcard/CardExtras.h"
#include "data/vcard/VCardCodec.h"
#include "device/NoteStream.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace vcard;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString render(const Property &p)
{
    QString s;
    if (!p.group.isEmpty())
        s += p.group + u'.';
    s += p.name;
    for (const Parameter &param : p.params)
        s += u';' + param.name + u'=' + param.values.join(u'|');
    s += u':';
    if (p.binary)
        s += QStringLiteral("<b64>") + QString::fromLatin1(p.data.toBase64());
    else
        s += p.value;
    return s;
}

// A record as lines for comparing: every property but the extras by ident
// and value, then every kept property with its slot and claims.
QStringList describe(const ContactRecord &record)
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
    for (const KeptProperty &kept : cardExtrasOf(record).kept) {
        QString line = QStringLiteral("kept %1 ").arg(int(kept.slot)) + render(kept.property);
        for (const FieldClaim &claim : kept.claims)
            line += QStringLiteral(" [%1=%2]").arg(claim.ident, 4, 16, QLatin1Char('0')).arg(claim.value);
        lines.append(line);
    }
    return lines;
}

QString corpusRoot()
{
    const QString shared = qEnvironmentVariable("TELVANE_SHARED");
    return shared.isEmpty() ? QString() : shared + QStringLiteral("/corpus/vcard");
}

QStringList corpusFiles()
{
    QStringList files;
    QDirIterator it(corpusRoot(), {QStringLiteral("*.vcf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

class TestVCardCodec : public QObject
{
    Q_OBJECT

private slots:
    void corpusRoundTrip();
};

// Every corpus card read, written (3.0 and 4.0) and read again gives the same
// fields and the same kept properties.
void TestVCardCodec::corpusRoundTrip()
{
    const QStringList files = corpusFiles();
    if (files.isEmpty())
        QSKIP("The shared vCard corpus is not here (TELVANE_SHARED/corpus/vcard).");
    int cards = 0, skipped = 0, empty = 0;
    QStringList mismatches;
    for (const QString &path : files) {
        const QString name = QDir(corpusRoot()).relativeFilePath(path);
        const ReadContacts first = readContacts(readFile(path));
        cards += int(first.contacts.size());
        skipped += first.skippedCards;
        if (first.contacts.empty())
            ++empty;
        for (const Version version : {Version::V30, Version::V40}) {
            const QByteArray written = writeContacts(first.contacts, version);
            const ReadContacts second = readContacts(written);
            QCOMPARE(second.contacts.size(), first.contacts.size());
            for (size_t i = 0; i < first.contacts.size(); ++i) {
                const QStringList a = describe(first.contacts[i]);
                const QStringList b = describe(second.contacts[i]);
                if (a != b) {
                    QStringList onlyA, onlyB;
                    for (const QString &line : a)
                        if (!b.contains(line))
                            onlyA.append(line.left(200));
                    for (const QString &line : b)
                        if (!a.contains(line))
                            onlyB.append(line.left(200));
                    qWarning().noquote() << name << "card" << i << "version" << int(version) << "\nfirst read:\n  "
                                         << onlyA.join(QStringLiteral("\n  ")) << "\nsecond read:\n  "
                                         << onlyB.join(QStringLiteral("\n  "));
                    mismatches.append(QStringLiteral("%1 card %2 in %3").arg(name).arg(i + 1).arg(
                        version == Version::V40 ? QStringLiteral("4.0") : QStringLiteral("3.0")));
                }
            }
        }
    }
    qInfo("vCard corpus: %d files, %d contacts read, %d cards skipped, %d files giving no contact",
          int(files.size()), cards, skipped, empty);
    QCOMPARE(mismatches, QStringList());
}

QTEST_GUILESS_MAIN(TestVCardCodec)
#include "tst_vcardcodec.moc"
