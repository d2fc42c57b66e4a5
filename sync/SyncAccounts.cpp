/*
 * Carries a sync account through its life: choosing its address book, storing it, finding its
 * password, syncing it and removing it. The ledger and the secret store are tied together by a key
 * made from the user name and the address book URL, so saving, loading and forgetting must all see
 * the same two values. During a sync, SyncControl shares a pointer to a session on syncAccount's
 * stack with the cancelling thread; a mutex guards the pointer, and an atomic flag covers a cancel
 * that finds no session attached.
 */
#include "sync/SyncAccounts.h"

#include "device/ContactsDatabase.h"
#include "sync/Credentials.h"

namespace carddav {

void SyncControl::cancel()
{
    // The flag is set before the lock is taken: a cancel that finds no session is picked up by the
    // next attach, which reads the flag. If the two overlap, the session may be cancelled twice
    // but is not missed.
    m_cancelled.store(true);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_session)
        m_session->cancel();
}

void SyncControl::attach(CardDavSession *session)
{
    // Detaching with null waits here while a cancel is using the session, so the session cannot be
    // destroyed under it.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_session = session;
    if (m_session && m_cancelled.load())
        m_session->cancel();
}

Status passwordOf(const device::SyncAccount &account, const PasswordPrompt &prompt, QString &password)
{
    password.clear();
    const Status kept = SecretStore::load(secretKey(account.userName, account.addressBookUrl), password);
    if (kept)
        return kept;
    // Only NotFound leads to the prompt; any other failure of the store is reported as it is.
    if (kept.code() != Status::Code::NotFound || !prompt)
        return kept;
    return prompt(account, password);
}

Status chooseAddressBook(const QList<AddressBookInfo> &found, const QString &wanted, AddressBookInfo &out)
{
    if (found.isEmpty())
        return Status::notFound(QStringLiteral("The server has no address book for this user."));
    if (wanted.isEmpty()) {
        out = found.first();
        return Status::ok();
    }
    for (const AddressBookInfo &book : found) {
        const QString path = book.url.path();
        // Counts on a path that ends in a slash, which makes the last section empty:
        // "/dav/books/work/" gives "work".
        const QString segment = path.section(u'/', -2, -2);
        if (book.displayName.compare(wanted, Qt::CaseInsensitive) == 0
            || segment.compare(wanted, Qt::CaseInsensitive) == 0) {
            out = book;
            return Status::ok();
        }
    }
    return Status::notFound(QStringLiteral("The server has no address book named \"%1\".").arg(wanted));
}

Status addAccount(device::ContactsDatabase &database, const ServerLogin &login, const AddressBookInfo &book,
                  device::SyncAccount &added)
{
    device::SyncLedger ledger(database);
    std::vector<device::SyncAccount> accounts;
    if (Status status = ledger.accounts(accounts); !status)
        return status;
    // This one encoded form serves the duplicate test, the stored account and, through it, the key
    // of the password.
    const QString url = book.url.toString(QUrl::FullyEncoded);
    for (const device::SyncAccount &account : accounts)
        if (account.addressBookUrl == url && account.userName == login.userName)
            return Status::error(Status::Code::InvalidArgument,
                                 QStringLiteral("The address book %1 of %2 is synced already.").arg(url, login.userName));
    added = device::SyncAccount();
    added.baseUrl = login.url.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo);
    added.userName = login.userName;
    added.addressBookUrl = url;
    added.displayName = book.displayName;
    added.allowHttp = login.allowPlainHttp;
    added.syncCollection = book.syncCollection;
    return ledger.addAccount(added);
}

Status keepPassword(const device::SyncAccount &account, const QString &password)
{
    return SecretStore::save(secretKey(account.userName, account.addressBookUrl), password);
}

Status removeAccount(device::ContactsDatabase &database, const device::SyncAccount &account)
{
    device::SyncLedger ledger(database);
    // The ledger goes first: if that fails, the password is still kept and the account can go on
    // syncing.
    if (Status status = ledger.removeAccount(account.id); !status)
        return status;
    // The password is forgotten too; a store that is not running holds none.
    const Status forgotten = SecretStore::forget(secretKey(account.userName, account.addressBookUrl));
    if (!forgotten && forgotten.code() != Status::Code::NotFound)
        return forgotten;
    return Status::ok();
}

Status syncAccount(device::ContactsDatabase &database, const device::SyncAccount &account, const QString &password,
                   SyncControl &control, SyncSummary &summary)
{
    summary = SyncSummary();
    const QUrl book(account.addressBookUrl);
    ServerLogin login;
    login.url = book;
    login.userName = account.userName;
    login.password = password;
    login.allowPlainHttp = account.allowHttp;
    CardDavSession session(login, book);
    control.attach(&session);
    device::SyncLedger ledger(database);
    SyncEngine engine(database, ledger, session, account.id);
    if (control.progress)
        engine.setProgress([&](const SyncProgress &progress) { control.progress(account, progress); });
    const Status status = engine.run(summary);
    // The status is held back so that a failed run detaches too, before the local session is
    // destroyed.
    control.attach(nullptr);
    return status;
}

QString summaryText(const SyncSummary &summary)
{
    // One contact down and two conflicts read "1 contact down, 0 up, 0 deleted, 2 conflicts".
    return QStringLiteral("%1 %2 down, %3 up, %4 deleted, %5 %6")
        .arg(summary.down)
        .arg(summary.down == 1 ? QStringLiteral("contact") : QStringLiteral("contacts"))
        .arg(summary.up)
        .arg(summary.deleted)
        .arg(summary.conflicts)
        .arg(summary.conflicts == 1 ? QStringLiteral("conflict") : QStringLiteral("conflicts"));
}

} // namespace carddav
