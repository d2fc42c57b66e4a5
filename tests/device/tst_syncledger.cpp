// The sync state in the contacts file: the triggers stamp every writer's
// changes (a plain connection of the test's own stands for the sqlite3 tool)
// and leave tombstones for linked contacts only; the sync's own writes,
// linked in the same transaction, are not changes; pending() finds what
// changed above the account's last look; removing an account takes its links
// and tombstones and leaves every contact.

#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "device/SyncLedger.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"

#include <QTest>

using device::PendingContact;
using device::SyncAccount;
using device::SyncLedger;
using device::SyncLink;
using device::SyncTombstone;

namespace {

QByteArray contact(const QString &lastName)
{
    ContactRecord record;
    record.setText(PropId::LastName, lastName);
    return record.encoded();
}

// A store of its own holding contacts of these last names (object ids 1,
// 2, ...), and its sync ledger.
class LedgerStore
{
public:
    explicit LedgerStore(std::initializer_list<const char *> lastNames) : m_device(m_root.root())
    {
        std::vector<QByteArray> contacts;
        for (const char *name : lastNames)
            contacts.push_back(contact(QLatin1String(name)));
        if (m_device.open() && m_device.database()->addMany(contacts))
            m_ledger.emplace(*m_device.database());
    }
    bool isOpen() const { return m_ledger.has_value(); }
    device::ContactsDatabase &database() { return *m_device.database(); }
    SyncLedger &ledger() { return *m_ledger; }
    QString path() const { return m_root.root().databaseFile(); }

private:
    TempDataRoot m_root;
    device::Device m_device;
    std::optional<SyncLedger> m_ledger;
};

// Pending contacts as "oid" or "oid:resource" for a linked one, in order.
QStringList pendingOf(const SyncLedger &ledger, const SyncAccount &account)
{
    std::vector<PendingContact> pending;
    if (Status status = ledger.pending(account, pending); !status)
        return {QStringLiteral("failed: ") + status.message()};
    QStringList out;
    for (const PendingContact &contact : pending)
        out.append(contact.link ? QStringLiteral("%1:%2").arg(contact.oid).arg(contact.link->resource)
                                : QString::number(contact.oid));
    return out;
}

QStringList tombstonesOf(const SyncLedger &ledger, std::int64_t account)
{
    std::vector<SyncTombstone> tombstones;
    if (Status status = ledger.tombstones(account, tombstones); !status)
        return {QStringLiteral("failed: ") + status.message()};
    QStringList out;
    for (const SyncTombstone &tombstone : tombstones)
        out.append(tombstone.resource);
    return out;
}

std::int64_t clockOf(const SyncLedger &ledger)
{
    std::int64_t clock = -1;
    return ledger.clock(clock) ? clock : -1;
}

SyncAccount newAccount(SyncLedger &ledger, const QString &user)
{
    SyncAccount account;
    account.baseUrl = QStringLiteral("https://dav.example.org/");
    account.userName = user;
    account.addressBookUrl = QStringLiteral("https://dav.example.org/%1/contacts/").arg(user);
    if (Status status = ledger.addAccount(account); !status)
        QTest::qFail(qPrintable(status.message()), __FILE__, __LINE__);
    return account;
}

// Gives the contact `oid` a first name, as the file holds it.
Status setFirstName(device::ContactsDatabase &db, ObjectId oid, const QString &name)
{
    return db.rewriteWith(oid, [&](QByteArray &bytes) {
        ContactRecord record(0, bytes);
        record.setText(PropId::FirstName, name);
        bytes = record.encoded();
        return Status::ok();
    });
}

// Links `oid` at its present stamp, as the sync leaves a contact it agreed.
Status linkNow(SyncLedger &ledger, std::int64_t account, ObjectId oid, const QString &resource)
{
    std::int64_t stamp = 0;
    if (Status status = ledger.stampOf(oid, stamp); !status)
        return status;
    return ledger.putLink(account, SyncLink{oid, resource, "\"e-" + resource.toUtf8() + '"',
                                            "BEGIN:VCARD\r\nUID:" + resource.toUtf8() + "\r\nEND:VCARD\r\n", stamp});
}

} // namespace

class SyncLedgerTest : public QObject
{
    Q_OBJECT

private slots:
    void anotherWritersChange_isStampedAndTold_data();
    void anotherWritersChange_isStampedAndTold();
    void syncsOwnWrites_areNotPending();
    void pending_followsTheStampsAboveLocalSeen();
    void removingAnAccount_leavesEveryContact();
    void accountsAndLinks_keepWhatTheyAreGiven();
};

// Each row: one statement of another program on a store of three contacts,
// 1 and 2 linked in the first account, 2 also in the second, 3 unlinked,
// every link agreed; what the sync then finds.
void SyncLedgerTest::anotherWritersChange_isStampedAndTold_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QStringList>("pending");     // first account
    QTest::addColumn<QStringList>("tombstones");  // first account
    QTest::addColumn<QStringList>("tombstones2"); // second account
    QTest::addColumn<int>("ticks");               // how far the clock moved
    QTest::newRow("insert") << QByteArray("INSERT INTO contacts(props) VALUES (x'01')") << QStringList{"4"}
                            << QStringList() << QStringList() << 1;
    QTest::newRow("insert with a negative id")
        << QByteArray("INSERT INTO contacts(oid, props) VALUES (-7, x'01')") << QStringList{"-7"} << QStringList()
        << QStringList() << 1;
    QTest::newRow("update a linked contact") << QByteArray("UPDATE contacts SET props = x'01' WHERE oid = 1")
                                             << QStringList{"1:a.vcf"} << QStringList() << QStringList() << 1;
    // An outer conflict clause takes the place of the triggers' own: they need none.
    QTest::newRow("update or ignore") << QByteArray("UPDATE OR IGNORE contacts SET props = x'0100' WHERE oid = 2")
                                      << QStringList{"2:b.vcf"} << QStringList() << QStringList() << 1;
    QTest::newRow("insert or replace over a linked contact")
        << QByteArray("INSERT OR REPLACE INTO contacts(oid, props) VALUES (1, x'01')") << QStringList{"1:a.vcf"}
        << QStringList() << QStringList() << 1;
    QTest::newRow("delete an unlinked contact")
        << QByteArray("DELETE FROM contacts WHERE oid = 3") << QStringList() << QStringList() << QStringList() << 1;
    QTest::newRow("delete a linked contact") << QByteArray("DELETE FROM contacts WHERE oid = 1") << QStringList()
                                             << QStringList{"a.vcf"} << QStringList() << 1;
    QTest::newRow("delete a contact linked twice")
        << QByteArray("DELETE FROM contacts WHERE oid = 2") << QStringList() << QStringList{"b.vcf"}
        << QStringList{"b2.vcf"} << 1;
    QTest::newRow("a linked contact's id changed by hand")
        << QByteArray("UPDATE contacts SET oid = 50 WHERE oid = 1") << QStringList{"50"} << QStringList{"a.vcf"}
        << QStringList() << 1;
    QTest::newRow("delete every contact") << QByteArray("DELETE FROM contacts") << QStringList()
                                          << QStringList{"a.vcf", "b.vcf"} << QStringList{"b2.vcf"} << 3;
}

void SyncLedgerTest::anotherWritersChange_isStampedAndTold()
{
    QFETCH(QByteArray, sql);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, tombstones);
    QFETCH(QStringList, tombstones2);
    QFETCH(int, ticks);

    LedgerStore store({"One", "Two", "Three"});
    QVERIFY(store.isOpen());
    SyncLedger &ledger = store.ledger();
    SyncAccount first = newAccount(ledger, QStringLiteral("first"));
    const SyncAccount second = newAccount(ledger, QStringLiteral("second"));
    QVERIFY(linkNow(ledger, first.id, 1, QStringLiteral("a.vcf")));
    QVERIFY(linkNow(ledger, first.id, 2, QStringLiteral("b.vcf")));
    QVERIFY(linkNow(ledger, second.id, 2, QStringLiteral("b2.vcf")));
    const std::int64_t clock = clockOf(ledger);
    QCOMPARE(clock, std::int64_t(3));
    QCOMPARE(pendingOf(ledger, first), QStringList{"3"});
    first.localSeen = clock;
    QCOMPARE(pendingOf(ledger, first), QStringList());

    const sqltest::Connection other(store.path());
    QCOMPARE(other.exec(sql.constData()), QString());

    QCOMPARE(pendingOf(ledger, first), pending);
    QCOMPARE(tombstonesOf(ledger, first.id), tombstones);
    QCOMPARE(tombstonesOf(ledger, second.id), tombstones2);
    QCOMPARE(clockOf(ledger), clock + ticks);
    // Exactly the contacts there are stamped, none above the clock; a
    // tombstone's contact has no link left.
    QCOMPARE(other.rows("SELECT oid FROM contact_changes ORDER BY oid"),
             other.rows("SELECT oid FROM contacts ORDER BY oid"));
    QCOMPARE(other.number("SELECT coalesce(max(stamp), 0) <= (SELECT value FROM sync_clock) FROM contact_changes"), 1LL);
    QCOMPARE(other.number("SELECT count(*) FROM sync_links WHERE oid NOT IN (SELECT oid FROM contacts)"), 0LL);
    if (tombstones.contains(QStringLiteral("a.vcf"))) {
        const std::optional<SyncTombstone> a = ledger.tombstoneOf(first.id, QStringLiteral("a.vcf"));
        QVERIFY(a);
        QCOMPARE(a->etag, QByteArray("\"e-a.vcf\""));
        QCOMPARE(a->base, QByteArray("BEGIN:VCARD\r\nUID:a.vcf\r\nEND:VCARD\r\n"));
    }
}

// The sync writes a contact and links it at its new stamp in one
// transaction: that write is no change to send back. A batch that fails
// leaves neither its contacts nor its links.
void SyncLedgerTest::syncsOwnWrites_areNotPending()
{
    LedgerStore store({"Local", "Linked"});
    QVERIFY(store.isOpen());
    device::ContactsDatabase &db = store.database();
    SyncLedger &ledger = store.ledger();
    const SyncAccount account = newAccount(ledger, QStringLiteral("me"));
    QVERIFY(linkNow(ledger, account.id, 2, QStringLiteral("linked.vcf")));
    QCOMPARE(pendingOf(ledger, account), QStringList{"1"});

    // A batch from the server: a card changed, a new card.
    QVERIFY(db.transaction([&] {
        if (Status status = setFirstName(db, 2, QStringLiteral("Changed on the server")); !status)
            return status;
        if (Status status = linkNow(ledger, account.id, 2, QStringLiteral("linked.vcf")); !status)
            return status;
        ObjectId oid = 0;
        if (Status status = db.add(contact("From the server"), oid); !status)
            return status;
        return linkNow(ledger, account.id, oid, QStringLiteral("new.vcf"));
    }));
    QCOMPARE(db.count(), 3);
    QCOMPARE(pendingOf(ledger, account), QStringList{"1"});

    // A batch that fails half-way: nothing of it stays, in the file or in memory.
    const std::int64_t clock = clockOf(ledger);
    const Status failed = db.transaction([&] {
        ObjectId oid = 0;
        if (Status status = db.add(contact("Lost"), oid); !status)
            return status;
        if (Status status = linkNow(ledger, account.id, oid, QStringLiteral("lost.vcf")); !status)
            return status;
        return Status::error(Status::Code::Network, QStringLiteral("The server went away."));
    });
    QCOMPARE(failed.code(), Status::Code::Network);
    QCOMPARE(db.count(), 3);
    QCOMPARE(clockOf(ledger), clock);
    std::optional<SyncLink> lost;
    QVERIFY(ledger.linkOfResource(account.id, QStringLiteral("lost.vcf"), lost));
    QVERIFY(!lost);

    // A later edit here is a change again, told with its link.
    QVERIFY(setFirstName(db, 2, QStringLiteral("Changed here")));
    QCOMPARE(pendingOf(ledger, account), (QStringList{"1", "2:linked.vcf"}));
}

// Only stamps above localSeen count, in stamp order, whatever the ids.
void SyncLedgerTest::pending_followsTheStampsAboveLocalSeen()
{
    LedgerStore store({"A", "B", "C", "D"});
    QVERIFY(store.isOpen());
    SyncLedger &ledger = store.ledger();
    SyncAccount account = newAccount(ledger, QStringLiteral("me"));
    for (ObjectId oid = 1; oid <= 4; ++oid)
        QVERIFY(linkNow(ledger, account.id, oid, QStringLiteral("%1.vcf").arg(oid)));
    QVERIFY(ledger.setLocalSeen(account.id, clockOf(ledger)));
    std::vector<SyncAccount> accounts;
    QVERIFY(ledger.accounts(accounts));
    account = accounts.front();
    QCOMPARE(pendingOf(ledger, account), QStringList());

    const sqltest::Connection other(store.path());
    QCOMPARE(other.exec("UPDATE contacts SET props = x'01' WHERE oid = 3;"
                        "UPDATE contacts SET props = x'01' WHERE oid = 1;"
                        "INSERT INTO contacts(oid, props) VALUES (-2, x'01');"),
             QString());
    QCOMPARE(pendingOf(ledger, account), (QStringList{"3:3.vcf", "1:1.vcf", "-2"}));
    // The sync saw them: only what changes after counts.
    account.localSeen = clockOf(ledger);
    QCOMPARE(other.exec("UPDATE contacts SET props = x'0101' WHERE oid = 4"), QString());
    QCOMPARE(pendingOf(ledger, account), QStringList{"4:4.vcf"});
}

void SyncLedgerTest::removingAnAccount_leavesEveryContact()
{
    LedgerStore store({"A", "B", "C"});
    QVERIFY(store.isOpen());
    device::ContactsDatabase &db = store.database();
    SyncLedger &ledger = store.ledger();
    const SyncAccount first = newAccount(ledger, QStringLiteral("first"));
    const SyncAccount second = newAccount(ledger, QStringLiteral("second"));
    for (const SyncAccount &account : {first, second})
        for (ObjectId oid = 1; oid <= 3; ++oid)
            QVERIFY(linkNow(ledger, account.id, oid, QStringLiteral("%1.vcf").arg(oid)));
    QVERIFY(db.remove(3));
    QCOMPARE(tombstonesOf(ledger, first.id), QStringList{"3.vcf"});

    QVERIFY(ledger.removeAccount(first.id));
    std::vector<std::pair<QString, QByteArray>> versions;
    QVERIFY(ledger.linkedVersions(first.id, versions));
    QVERIFY(versions.empty());
    QCOMPARE(tombstonesOf(ledger, first.id), QStringList());
    QVERIFY(ledger.linkedVersions(second.id, versions));
    QCOMPARE(versions.size(), size_t(2));
    QCOMPARE(tombstonesOf(ledger, second.id), QStringList{"3.vcf"});
    QCOMPARE(db.count(), 2);

    // The same when another program removes the account.
    const sqltest::Connection other(store.path());
    QCOMPARE(other.exec("DELETE FROM sync_accounts"), QString());
    QCOMPARE(other.number("SELECT (SELECT count(*) FROM sync_links) + (SELECT count(*) FROM sync_tombstones)"), 0LL);
    std::vector<SyncAccount> accounts;
    QVERIFY(ledger.accounts(accounts));
    QVERIFY(accounts.empty());
    QCOMPARE(other.number("SELECT count(*) FROM contacts"), 2LL);
}

// Every column of an account reads back as written; a link replaces the
// contact's earlier link and any other link of its resource.
void SyncLedgerTest::accountsAndLinks_keepWhatTheyAreGiven()
{
    LedgerStore store({"A", "B"});
    QVERIFY(store.isOpen());
    device::ContactsDatabase &db = store.database();
    SyncLedger &ledger = store.ledger();

    SyncAccount account;
    account.baseUrl = QStringLiteral("http://127.0.0.1:5232/");
    account.userName = QStringLiteral("Zoë");
    account.addressBookUrl = QStringLiteral("http://127.0.0.1:5232/zo%C3%AB/book/");
    account.displayName = QStringLiteral("Book; 'quoted'");
    account.syncToken = QStringLiteral("http://radicale.org/ns/sync/1234");
    account.allowHttp = true;
    account.intervalMinutes = 15;
    account.syncAtStart = true;
    account.syncCollection = true;
    account.localSeen = 7;
    QVERIFY(ledger.addAccount(account));
    QVERIFY(account.id > 0);
    const auto stored = [&] {
        std::vector<SyncAccount> accounts;
        return ledger.accounts(accounts) && accounts.size() == 1 ? accounts.front() : SyncAccount();
    };
    const auto same = [](const SyncAccount &a, const SyncAccount &b) {
        return a.id == b.id && a.baseUrl == b.baseUrl && a.userName == b.userName
               && a.addressBookUrl == b.addressBookUrl && a.displayName == b.displayName
               && a.syncToken == b.syncToken && a.allowHttp == b.allowHttp && a.intervalMinutes == b.intervalMinutes
               && a.syncAtStart == b.syncAtStart && a.syncCollection == b.syncCollection
               && a.localSeen == b.localSeen;
    };
    QVERIFY(same(stored(), account));
    account.syncAtStart = false;
    account.intervalMinutes = 0;
    QVERIFY(ledger.updateAccount(account));
    QVERIFY(ledger.setSyncToken(account.id, QStringLiteral("token-2")));
    account.syncToken = QStringLiteral("token-2");
    QVERIFY(same(stored(), account));

    QVERIFY(ledger.putLink(account.id, SyncLink{1, QStringLiteral("x.vcf"), "\"1\"", QByteArray("base\0one", 8), 1}));
    // The same resource for another contact: the first loses its link.
    QVERIFY(ledger.putLink(account.id, SyncLink{2, QStringLiteral("x.vcf"), "\"2\"", "b", 2}));
    std::optional<SyncLink> link;
    QVERIFY(ledger.linkOfContact(account.id, 1, link));
    QVERIFY(!link);
    QVERIFY(ledger.linkOfResource(account.id, QStringLiteral("x.vcf"), link));
    QVERIFY(link && link->oid == 2 && link->etag == "\"2\"" && link->agreed == 2);
    // Another resource for that contact: the old one is free.
    QVERIFY(ledger.putLink(account.id, SyncLink{2, QStringLiteral("y.vcf"), "\"3\"", QByteArray("base\0two", 8), 2}));
    QVERIFY(ledger.linkOfResource(account.id, QStringLiteral("x.vcf"), link));
    QVERIFY(!link);
    QVERIFY(ledger.linkOfContact(account.id, 2, link));
    QVERIFY(link && link->resource == QStringLiteral("y.vcf") && link->base == QByteArray("base\0two", 8));
    QVERIFY(db.remove(2));
    QCOMPARE(tombstonesOf(ledger, account.id), QStringList{"y.vcf"});
    QVERIFY(ledger.dropTombstone(account.id, QStringLiteral("y.vcf")));
    QCOMPARE(tombstonesOf(ledger, account.id), QStringList());

    QVERIFY(ledger.removeAccount(account.id));
    QCOMPARE(ledger.updateAccount(account).code(), Status::Code::NotFound);
}

QTEST_GUILESS_MAIN(SyncLedgerTest)
#include "tst_syncledger.moc"
