// Everything a card holds survives a trip from the server through Telvane
// and back: other software's cards (the shared corpus, read in place) are put
// on a real server, synced down, every contact is sent back, and each card
// the server then holds has the same properties, byte for byte, as before.

#include "data/vcard/VCardSyntax.h"
#include "support/DavTestClient.h"
#include "support/RadicaleServer.h"
#include "support/SyncSide.h"
#include "support/VCardSupport.h"

#include <QTest>

#include <sqlite3.h>

namespace {

// The properties of one card as lines, sorted, PRODID left out (each
// writer names itself).
QStringList propertiesOf(const QByteArray &card)
{
    QStringList lines;
    const vcard::ParsedCards parsed = vcard::parseCards(card);
    for (const vcard::Card &c : parsed.cards)
        for (const vcard::Property &p : c.properties)
            if (p.name != u"PRODID")
                lines.append(vcardtest::render(p));
    lines.sort();
    return lines;
}

bool hasProperty(const vcard::Card &card, QStringView name)
{
    return std::any_of(card.properties.begin(), card.properties.end(),
                       [name](const vcard::Property &p) { return p.name == name; });
}

} // namespace

class SyncFidelityTest : public QObject
{
    Q_OBJECT

private slots:
    void everyPropertyComesBack()
    {
        const QStringList files = vcardtest::corpusFiles();
        if (files.isEmpty())
            QSKIP("The shared vCard corpus (../shared/corpus/vcard) is not there.");
        RadicaleServer server;
        QString why;
        if (!server.start(why))
            QSKIP(qPrintable(why));
        const QUrl book = server.createAddressBook(QStringLiteral("corpus"));
        QVERIFY(!book.isEmpty());
        DavTestClient client(server.userName(), server.password());

        // Each card on its own, as 3.0 or 4.0 (a 2.1 card as 3.0), with the
        // UID and FN the server insists on where it lacks them.
        QMap<QString, QByteArray> before; // resource -> the card as the server keeps it
        int refused = 0;
        int number = 0;
        for (const QString &file : files) {
            const vcard::ParsedCards parsed = vcard::parseCards(vcardtest::readFile(file));
            for (vcard::Card card : parsed.cards) {
                const QString resource = QStringLiteral("corpus-%1.vcf").arg(++number);
                const auto plain = [](const QString &name, const QString &value) {
                    vcard::Property p;
                    p.name = name;
                    p.value = value;
                    return p;
                };
                if (!hasProperty(card, u"UID"))
                    card.properties.append(plain(QStringLiteral("UID"), QStringLiteral("corpus-%1").arg(number)));
                if (!hasProperty(card, u"FN"))
                    card.properties.append(plain(QStringLiteral("FN"), QStringLiteral("Card %1").arg(number)));
                const vcard::Version version = card.version == vcard::Version::V40 ? vcard::Version::V40
                                                                                     : vcard::Version::V30;
                const QUrl url = book.resolved(QUrl(resource));
                if (client.put(url, vcardtest::writeCards({card}, version)).status != 201) {
                    ++refused;
                    continue;
                }
                before.insert(resource, client.get(url).body);
            }
        }
        qInfo("%lld corpus cards on the server, %d refused by it", static_cast<long long>(before.size()), refused);
        QVERIFY(before.size() > 50);

        SyncSide side;
        side.addAccount(book, server.userName(), server.password());
        carddav::SyncSummary summary;
        QVERIFY(side.sync(summary));
        QVERIFY2(summary.problems.isEmpty(), qPrintable(summary.problems.join(u'\n')));
        const int down = side.count();

        // Every contact changed as far as the sync can tell (a write of the
        // same bytes, as any writer of the file may make), so every card goes
        // back as Telvane writes it.
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(qPrintable(side.rootPath() + QStringLiteral("/Telvane.db")), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "UPDATE contacts SET props = props", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        QVERIFY(side.sync(summary));
        QCOMPARE(summary.up, down);
        QCOMPARE(summary.conflicts, 0);

        QStringList changed;
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            const QByteArray after = client.get(book.resolved(QUrl(it.key()))).body;
            const QStringList was = propertiesOf(it.value());
            QStringList is = propertiesOf(after);
            // A 3.0 card must have an N: one that came without gets an empty
            // one (nothing of it is lost).
            if (!it.value().contains("VERSION:4.0") && std::none_of(was.begin(), was.end(), [](const QString &line) {
                    return line.startsWith(QStringLiteral("N:")) || line.startsWith(QStringLiteral("N;"));
                }))
                is.removeOne(QStringLiteral("N:;;;;"));
            if (was == is)
                continue;
            QStringList lost, added;
            for (const QString &line : was)
                if (!is.contains(line))
                    lost.append(line);
            for (const QString &line : is)
                if (!was.contains(line))
                    added.append(line);
            changed.append(QStringLiteral("%1:\n  lost: %2\n  added: %3")
                               .arg(it.key(), lost.join(QStringLiteral("\n        ")),
                                    added.join(QStringLiteral("\n         "))));
        }
        for (const QString &card : std::as_const(changed))
            qWarning("%s", qPrintable(card));
        QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("%1 cards came back changed").arg(changed.size())));
    }
};

QTEST_GUILESS_MAIN(SyncFidelityTest)
#include "tst_syncfidelity.moc"
