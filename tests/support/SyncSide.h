#pragma once

// One device that syncs, for the sync tests: a data root of its own (a
// temporary folder), its contacts file opened as the program opens it, and
// one account on an address book of a test server. Its contacts are looked at
// and changed through the real store, as a user's edits would change them.

#include "data/ContactRecord.h"
#include "data/Status.h"
#include "device/Device.h"
#include "sync/SyncEngine.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <memory>

class SyncSide final
{
public:
    SyncSide();
    SyncSide(const SyncSide &) = delete;
    SyncSide &operator=(const SyncSide &) = delete;

    QString rootPath() const { return m_dir.path(); }
    device::ContactsDatabase &database() { return *m_device->database(); }
    // Closes the file and opens it again (a new run of the program).
    void reopen();

    // Adds an account for the address book `book` (sync-collection offered)
    // as `user` with `password`; fails the running test when refused.
    void addAccount(const QUrl &book, const QString &user, const QString &password);
    std::int64_t accountId() const { return m_account; }
    // One sync of the account; `summary` gets what it did.
    Status sync(carddav::SyncSummary &summary);
    Status sync()
    {
        carddav::SyncSummary ignored;
        return sync(ignored);
    }

    // Adds a contact with these texts (ident → value); gives its object id.
    ObjectId add(const QList<QPair<std::uint16_t, QString>> &texts);
    // Sets one text of the contact `oid` as an edit would.
    void setText(ObjectId oid, std::uint16_t ident, const QString &value);
    void remove(ObjectId oid);
    // The contact with this UID; an empty record (oid 0) when none.
    ContactRecord byUid(const QString &uid);
    // Every contact by UID; a UID held twice fails the running test.
    QMap<QString, ContactRecord> contactsByUid();
    int count();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<device::Device> m_device;
    std::int64_t m_account = 0;
    QString m_password;
};

// Every card of the address book at `book` read into contacts, by UID; a card
// that does not read, or a UID held twice, fails the running test.
QMap<QString, ContactRecord> serverContactsByUid(const QUrl &book, const QString &user, const QString &password);

// True when `side` holds exactly the contacts of the map `server` (the same
// UIDs, each the same contact as sameContact compares them); what differs is
// put in `why`.
bool sameContacts(const QMap<QString, ContactRecord> &here, const QMap<QString, ContactRecord> &there, QString &why);
