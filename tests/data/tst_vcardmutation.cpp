// Mutated real-world cards: the shared corpus's cards with bytes flipped,
// cut off, line breaks, '=', '\', ';' and ':' put in and lines doubled or
// dropped, from a fixed seed. Each is read as contacts, the contacts written
// (3.0 and 4.0) and read again, without a crash or a sanitizer report, as the
// same contacts; the cards the writer makes read back to exactly the same
// properties.
//
// The trial stops after a number of cases or a few seconds, whichever comes
// first, so that it stays short in every run; TELVANE_LONG_TRIALS=1 runs many
// more (and TELVANE_MUTATION_SEED picks another seed).

#include "data/ContactRecord.h"
#include "data/vcard/CardExtras.h"
#include "data/vcard/VCardCodec.h"
#include "support/VCardSupport.h"
#include "data/vcard/VCardSyntax.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <random>

using namespace vcard;
using namespace vcardtest;

namespace {

// One mutation of `bytes`, chosen by `rng`.
void mutate(QByteArray &bytes, std::mt19937 &rng)
{
    const auto pick = [&rng](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(rng() % quint32(n)); };
    static const char *const Inserts[] = {"\r\n", "\n", "\r", "\r\r\n", "=", "=\r\n", "\\", ";", ":", ",",
                                          "\"", " ", "\t", "^", "=C3", "\r\n ", "\r\nBEGIN:VCARD\r\n",
                                          "\r\nEND:VCARD\r\n", ";ENCODING=QUOTED-PRINTABLE", ";ENCODING=b",
                                          ";CHARSET=SHIFT_JIS", "\xE2\x80", "item1."};
    switch (rng() % 8) {
    case 0: // flip a bit
        if (!bytes.isEmpty())
            bytes[pick(bytes.size())] ^= char(1 << (rng() % 8));
        break;
    case 1: // any byte
        if (!bytes.isEmpty())
            bytes[pick(bytes.size())] = char(rng() & 0xFF);
        break;
    case 2: // cut off
        bytes.truncate(pick(bytes.size() + 1));
        break;
    case 3:
    case 4: // put something in
        bytes.insert(pick(bytes.size() + 1), Inserts[rng() % std::size(Inserts)]);
        break;
    case 5: { // double a line
        const qsizetype at = pick(bytes.size());
        const qsizetype start = bytes.lastIndexOf('\n', at) + 1;
        qsizetype end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
        bytes.insert(end, bytes.mid(start, end - start));
        break;
    }
    case 6: { // drop a range
        const qsizetype at = pick(bytes.size());
        bytes.remove(at, pick(64) + 1);
        break;
    }
    default: { // copy a range elsewhere
        const qsizetype from = pick(bytes.size());
        const QByteArray piece = bytes.mid(from, pick(80) + 1);
        bytes.insert(pick(bytes.size() + 1), piece);
        break;
    }
    }
}

// Empty when the cards `written` by the writer read back exactly, else why not.
QString writerReadsBack(const QList<Card> &cards, Version version)
{
    const QByteArray written = writeCards(cards, version);
    const ParsedCards back = parseCards(written);
    if (back.cards.size() != cards.size())
        return QStringLiteral("%1 cards written, %2 read").arg(cards.size()).arg(back.cards.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (back.cards[i].properties != cards[i].properties)
            return QStringLiteral("card %1 reads back with other properties").arg(i);
    }
    if (writeCards(back.cards, version) != written)
        return QStringLiteral("written again, the bytes differ");
    return QString();
}

} // namespace

class TestVCardMutation : public QObject
{
    Q_OBJECT

private slots:
    void mutatedCorpusCards();
};

namespace {

// Which kept properties two contacts must share to be the same.
enum class Kept {
    All,
    // Only those no field came from: a field's own form is kept only while
    // it is not what the writer writes for the card's version, so a card
    // written in the other version may leave it plain (and unkept).
    PureExtras,
};

// Empty when two contacts are the same to whoever reads them: the same
// properties (the card extras aside, in any order) and the same kept card
// properties (those `which` names); else what each has that the other lacks.
QByteArray contactDifference(const ContactRecord &first, const ContactRecord &again, Kept which = Kept::All)
{
    auto lines = [which](const ContactRecord &record) {
        QList<QByteArray> out;
        record.forEachProperty([&](const ContactRecord::PropertyView &p) {
            if (p.ident != PropId::CardExtras)
                out.append(QByteArray::number(p.ident, 16) + ' ' + p.value.toByteArray().toHex());
        });
        std::sort(out.begin(), out.end());
        for (const KeptProperty &kept : cardExtrasOf(record).kept) {
            if (which == Kept::PureExtras && kept.slot != Slot::None)
                continue;
            QByteArray line = "kept " + QByteArray::number(int(kept.slot)) + ' ' + render(kept.property).toUtf8();
            for (const FieldClaim &claim : kept.claims)
                line += " [" + QByteArray::number(claim.ident, 16) + '=' + claim.value.toUtf8() + ']';
            out.append(line);
        }
        return out;
    };
    const QList<QByteArray> a = lines(first), b = lines(again);
    if (a == b)
        return {};
    QByteArray difference = "first read:";
    for (const QByteArray &line : a)
        if (!b.contains(line))
            difference += "\n  " + line;
    difference += "\nread again:";
    for (const QByteArray &line : b)
        if (!a.contains(line))
            difference += "\n  " + line;
    return difference;
}

} // namespace

void TestVCardMutation::mutatedCorpusCards()
{
    if (corpusDir().isEmpty())
        QSKIP("The shared vCard corpus (TELVANE_SHARED/corpus/vcard) is not here.");

    // Sorted: the same order, so the same cases, on every machine.
    const QStringList paths = corpusFiles();
    QList<QByteArray> files;
    for (const QString &path : std::as_const(paths)) {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        files.append(f.readAll());
    }
    QVERIFY(!files.isEmpty());

    const bool longTrial = qEnvironmentVariableIntValue("TELVANE_LONG_TRIALS") == 1;
    const int maxCases = longTrial ? 200000 : 3000;
    const qint64 maxMs = longTrial ? 20 * 60 * 1000 : 8000;
    bool seedOk = false;
    const quint32 seed = quint32(qEnvironmentVariableIntValue("TELVANE_MUTATION_SEED", &seedOk));
    std::mt19937 rng(seedOk ? seed : 20261216u);

    QElapsedTimer clock;
    clock.start();
    int cases = 0;
    qint64 contactsRead = 0;
    for (; cases < maxCases && clock.elapsed() < maxMs; ++cases) {
        QByteArray bytes = files[qsizetype(rng() % quint32(files.size()))];
        const int mutations = 1 + int(rng() % 4);
        for (int m = 0; m < mutations; ++m)
            mutate(bytes, rng);
        const QByteArray label = "case " + QByteArray::number(cases) + ": ";

        const ParsedCards parsed = parseCards(bytes);
        for (Version version : {Version::V30, Version::V40}) {
            const QString why = writerReadsBack(parseCards(writeCards(parsed.cards, version)).cards, version);
            QVERIFY2(why.isEmpty(), (label + why.toUtf8()).constData());
        }

        const ReadContacts read = readContacts(bytes);
        contactsRead += qint64(read.contacts.size());
        for (Version version : {Version::V30, Version::V40}) {
            const QByteArray out = writeContacts(read.contacts, version);
            const ReadContacts again = readContacts(out);
            QVERIFY2(again.contacts.size() == read.contacts.size(),
                     (label + "contacts written " + QByteArray::number(read.contacts.size()) + ", read back "
                      + QByteArray::number(again.contacts.size()))
                         .constData());
            // Written again, what was read back reads back exactly so.
            const ReadContacts thrice = readContacts(writeContacts(again.contacts, version));
            QVERIFY(thrice.contacts.size() == again.contacts.size());
            for (size_t i = 0; i < read.contacts.size(); ++i) {
                QByteArray difference = contactDifference(read.contacts[i], again.contacts[i], Kept::PureExtras);
                if (difference.isEmpty())
                    difference = contactDifference(again.contacts[i], thrice.contacts[i]);
                QVERIFY2(difference.isEmpty(), (label + "a contact read back otherwise:\n" + difference).constData());
            }
        }
    }
    qInfo("%d mutated cases (seed %u), %lld contacts read", cases, seedOk ? seed : 20261216u,
          static_cast<long long>(contactsRead));
    QVERIFY(cases > 0);
}

QTEST_GUILESS_MAIN(TestVCardMutation)
#include "tst_vcardmutation.moc"
