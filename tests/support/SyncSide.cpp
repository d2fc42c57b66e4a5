/*
 * Plays one device's side of a sync test on the real contacts store and sync engine. The
 * constructor opens the store through reopen(), addAccount() then keeps the account's id and
 * password, and sync() uses both, so an account has to be added before the first sync. Edits go
 * straight to the database, and the readers refresh it before they look. serverContactsByUid()
 * builds the same kind of map from the server's cards, so that sameContacts() can compare the two
 * sides.
 */
#include "support/SyncSide.h"

#include "data/ContactUid.h"
#include "data/DataRoot.h"
#include "data/FileAs.h"
#include "data/vcard/VCardCodec.h"
#include "device/ContactsDatabase.h"
#include "device/SyncLedger.h"
#include "support/DavTestClient.h"
#include "sync/CardMerge.h"
#include "sync/SyncAccounts.h"

#include <QTest>

SyncSide::SyncSide() { reopen(); }

void SyncSide::reopen()
{
    // Assigning the new device alone would build it while the old one still existed, leaving two
    // at once on the same folder.
    m_device.reset();
    m_device = std::make_unique<device::Device>(DataRoot(m_dir.path()));
    const Status opened = m_device->open();
    if (!opened)
        QFAIL(qPrintable(opened.message()));
}

void SyncSide::addAccount(const QUrl &book, const QString &user, const QString &password)
{
    carddav::ServerLogin login;
    login.url = book;
    login.userName = user;
    login.password = password;
    carddav::AddressBookInfo info;
    info.url = book;
    // Takes the last folder of a path that ends in a slash: "/tester/book1/" gives "book1".
    // Without the closing slash the same call would give "tester".
    info.displayName = book.path().section(u'/', -2, -2);
    info.syncCollection = true;
    device::SyncAccount account;
    const Status added = carddav::addAccount(database(), login, info, account);
    // QFAIL returns from this function only, before the id and password are kept; the calling test
    // goes on unless it checks for the failure.
    if (!added)
        QFAIL(qPrintable(added.message()));
    m_account = account.id;
    m_password = password;
}

Status SyncSide::sync(carddav::SyncSummary &summary)
{
    // The accounts are read from the ledger at each sync, not kept from addAccount(), so the
    // engine gets the account as the file holds it now, after a reopen() too.
    device::SyncLedger ledger(database());
    std::vector<device::SyncAccount> accounts;
    if (Status status = ledger.accounts(accounts); !status)
        return status;
    for (const device::SyncAccount &account : accounts) {
        if (account.id != m_account)
            continue;
        carddav::SyncControl control;
        return carddav::syncAccount(database(), account, m_password, control, summary);
    }
    return Status::notFound(QStringLiteral("The test's account is gone."));
}

ObjectId SyncSide::add(const QList<QPair<std::uint16_t, QString>> &texts)
{
    ContactRecord record;
    for (const auto &[ident, value] : texts)
        record.setText(ident, value);
    // As the editor files a contact.
    if (!record.has(PropId::FileAs))
        record.setText(PropId::FileAs,
                       fileAsFallback(record.text(PropId::LastName), record.text(PropId::FirstName),
                                      record.text(PropId::MiddleName), record.text(PropId::Company)));
    ObjectId oid = 0;
    const Status added = database().add(record.encoded(), oid);
    if (!added)
        qWarning("%s", qPrintable(added.message()));
    return oid;
}

void SyncSide::setText(ObjectId oid, std::uint16_t ident, const QString &value)
{
    // The callback gets the contact's encoded bytes and leaves the new ones in the same array. The
    // whole record is decoded and encoded again, so the texts not named here go back with it.
    const Status changed = database().rewriteWith(oid, [&](QByteArray &encoded) {
        ContactRecord record(oid, encoded);
        record.setText(ident, value);
        encoded = record.encoded();
        return Status::ok();
    });
    if (!changed)
        qWarning("%s", qPrintable(changed.message()));
}

void SyncSide::remove(ObjectId oid)
{
    const Status removed = database().remove(oid);
    if (!removed)
        qWarning("%s", qPrintable(removed.message()));
}

ContactRecord SyncSide::byUid(const QString &uid)
{
    // Reads every contact again for one lookup; for several UIDs, take the map once.
    return contactsByUid().value(uid);
}

QMap<QString, ContactRecord> SyncSide::contactsByUid()
{
    QMap<QString, ContactRecord> out;
    device::ContactsDatabase &db = database();
    if (!db.refresh())
        qWarning("The contacts could not be read again.");
    for (int i = 0; i < db.count(); ++i) {
        ContactRecord record(db.oidAt(i), db.storedAt(i));
        const QString uid = record.text(PropId::Uid);
        if (out.contains(uid))
            qWarning("Two contacts here have the UID %s.", qPrintable(uid));
        // A later contact replaces an earlier one with the same UID, and contacts without a UID
        // share the empty key, so the map can be smaller than count().
        out.insert(uid, record);
    }
    return out;
}

int SyncSide::count()
{
    if (!database().refresh())
        qWarning("The contacts could not be read again.");
    return database().count();
}

QMap<QString, ContactRecord> serverContactsByUid(const QUrl &book, const QString &user, const QString &password)
{
    DavTestClient client(user, password);
    QMap<QString, ContactRecord> out;
    const QMap<QString, QByteArray> cards = client.cards(book);
    for (auto it = cards.constBegin(); it != cards.constEnd(); ++it) {
        vcard::ReadContacts read = vcard::readContacts(it.value());
        if (read.contacts.size() != 1) {
            qWarning("The card %s on the server does not read as one contact.", qPrintable(it.key()));
            // A card left out here shows up in sameContacts() as "only here" when the device holds
            // its contact.
            continue;
        }
        const QString uid = read.contacts.front().text(PropId::Uid);
        if (out.contains(uid))
            qWarning("Two cards on the server have the UID %s.", qPrintable(uid));
        out.insert(uid, read.contacts.front());
    }
    return out;
}

bool sameContacts(const QMap<QString, ContactRecord> &here, const QMap<QString, ContactRecord> &there, QString &why)
{
    why.clear();
    for (auto it = here.constBegin(); it != here.constEnd(); ++it) {
        const auto other = there.constFind(it.key());
        if (other == there.constEnd())
            why += QStringLiteral("only here: %1 (%2)\n").arg(it.key(), it->text(PropId::FileAs));
        else if (!carddav::sameContact(*it, *other))
            why += QStringLiteral("different: %1 (%2 / %3)\n")
                       .arg(it.key(), it->text(PropId::FileAs), other->text(PropId::FileAs));
    }
    // Contacts on both sides were compared in the first loop, so this one looks only for UIDs
    // missing here. An empty report is what counts as equal.
    for (auto it = there.constBegin(); it != there.constEnd(); ++it)
        if (!here.contains(it.key()))
            why += QStringLiteral("only there: %1 (%2)\n").arg(it.key(), it->text(PropId::FileAs));
    return why.isEmpty();
}
