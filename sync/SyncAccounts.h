#pragma once

// The work on sync accounts that the command line and the window share:
// adding one (the address book chosen from what discovery found), syncing
// one with its password, removing one, and the words that tell what a sync
// did. No widgets: the window runs these on a worker thread of its own.

#include "data/Status.h"
#include "device/SyncLedger.h"
#include "sync/CardDav.h"
#include "sync/SyncEngine.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace device {
class ContactsDatabase;
}

namespace carddav {

// Lets another thread stop a running sync, and the sync tell where it is.
class SyncControl final
{
public:
    SyncControl() = default;
    SyncControl(const SyncControl &) = delete;
    SyncControl &operator=(const SyncControl &) = delete;

    // Stops the sync: the request in progress ends, what was stored stays.
    // Any thread, any time (also before the sync starts).
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    // Called on the sync's thread as it goes on.
    std::function<void(const device::SyncAccount &account, const SyncProgress &progress)> progress;

    // For syncAccount: the session a cancel must reach while it runs (null
    // when none).
    void attach(CardDavSession *session);

private:
    std::mutex m_mutex;
    CardDavSession *m_session = nullptr;
    std::atomic<bool> m_cancelled{false};
};

// Where a password comes from when the secret store holds none: the window
// asks for it, the command line reads it from standard input. Fails (with
// Cancelled when the user gave none) when there is none to give.
using PasswordPrompt = std::function<Status(const device::SyncAccount &account, QString &password)>;

// The password of `account`: the secret store's, else the prompt's.
Status passwordOf(const device::SyncAccount &account, const PasswordPrompt &prompt, QString &password);

// The address book of `found` named `wanted` (its display name or the last
// segment of its path, case ignored), or the first when `wanted` is empty.
Status chooseAddressBook(const QList<AddressBookInfo> &found, const QString &wanted, AddressBookInfo &out);

// Stores a new account for `book`, reached as `login` says (its password is
// not stored here: see keepPassword). Fails when an account of that user
// already syncs that address book.
Status addAccount(device::ContactsDatabase &database, const ServerLogin &login, const AddressBookInfo &book,
                  device::SyncAccount &added);

// Keeps the password of `account` in the secret store. Fails with NotFound
// when no secret store runs (the caller then says it will be asked for).
Status keepPassword(const device::SyncAccount &account, const QString &password);

// Removes `account` (its links and its password; the contacts stay).
Status removeAccount(device::ContactsDatabase &database, const device::SyncAccount &account);

// Syncs `account` with `password` over `database`, stoppable through
// `control`. What was done is in `summary` also when it fails.
Status syncAccount(device::ContactsDatabase &database, const device::SyncAccount &account, const QString &password,
                   SyncControl &control, SyncSummary &summary);

// "12 contacts down, 3 up, 1 deleted, 0 conflicts".
QString summaryText(const SyncSummary &summary);

} // namespace carddav
