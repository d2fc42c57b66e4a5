/*
 * Runs the sync commands of the command line: runSyncCommand picks a handler, which checks its
 * arguments before it opens the store and turns the outcome into an exit status. Adding and
 * syncing meet in syncAll, which gets passwords through a PasswordPrompt, so they differ there
 * just in what the prompt does. Results go to the output stream, questions and failures to the
 * error stream, which lets a script read the one without the other.
 */
#include "sync/SyncCommand.h"

#include "data/DataRoot.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "filters/CommandLine.h"
#include "sync/CardDav.h"
#include "sync/PasswordInput.h"
#include "sync/SyncAccounts.h"

#include <QTextStream>

#include <unistd.h>

namespace carddav {

namespace {

const QString User = QStringLiteral("--user");
const QString Book = QStringLiteral("--addressbook");
const QString PasswordStdin = QStringLiteral("--password-stdin");
const QString AllowHttp = QStringLiteral("--allow-http");

using commandline::Failure;
using commandline::Success;
using commandline::fail;
using commandline::usage;

QString accountName(const device::SyncAccount &account)
{
    // All three values go in with one arg call, so a "%20" in an encoded URL stays text and is not
    // taken for a placeholder.
    return QStringLiteral("%1 (%2 at %3)").arg(account.displayName, account.userName, account.addressBookUrl);
}

// Passwords the secret store lacks: from the standard input when told so,
// else asked for at the terminal (without echo), else none.
PasswordPrompt promptFor(bool fromStdin, QTextStream &err, int input)
{
    // The prompt holds `err` by reference, so the stream must outlive it; the flag and the
    // descriptor are copied.
    return [fromStdin, &err, input](const device::SyncAccount &account, QString &password) {
        if (fromStdin)
            return readPasswordLine(input, password);
        if (::isatty(input)) {
            err << "Password of " << account.userName << " at " << account.addressBookUrl << ": ";
            // Flushed before the read blocks, or the question could still sit in the buffer while
            // the user is expected to answer.
            err.flush();
            const Status status = readPasswordLine(input, password);
            err << '\n';
            err.flush();
            return status;
        }
        return Status::error(Status::Code::Cancelled,
                             QStringLiteral("No password of %1 at %2 is kept; give it on the standard input with "
                                            "--password-stdin.").arg(account.userName, account.addressBookUrl));
    };
}

// The store of the environment's data root and its sync accounts.
struct OpenStore
{
    device::Device device{DataRoot::fromEnvironment()};
    std::vector<device::SyncAccount> accounts;

    Status open()
    {
        if (Status status = device.open(); !status)
            return status;
        // The accounts are read once, as copies. runRemove relies on this: it deletes from the
        // ledger while it walks this list.
        return device::SyncLedger(database()).accounts(accounts);
    }
    // Dereferences without a check, so it is for use only after device.open() has succeeded.
    device::ContactsDatabase &database() { return *device.database(); }
};

// Syncs `accounts` one after the other; prints one line for all of them.
int syncAll(device::ContactsDatabase &database, const std::vector<device::SyncAccount> &accounts,
            const PasswordPrompt &prompt, QTextStream &out, QTextStream &err)
{
    SyncSummary total;
    int failed = 0;
    // A failed account is counted and the loop goes on, so one unreachable server does not keep
    // the others from syncing.
    for (const device::SyncAccount &account : accounts) {
        QString password;
        Status status = passwordOf(account, prompt, password);
        SyncSummary summary;
        if (status) {
            SyncControl control;
            status = syncAccount(database, account, password, control, summary);
        }
        // Added after a failure too, because a sync that stops halfway still reports what it did;
        // without a password the summary is empty.
        total.add(summary);
        if (!status) {
            ++failed;
            err << "telvane: The sync of " << accountName(account) << " failed: " << status.message() << '\n';
        }
    }
    for (const QString &problem : std::as_const(total.problems))
        err << "telvane: " << problem << '\n';
    err.flush();
    out << "Synced " << accounts.size() << (accounts.size() == 1 ? " account: " : " accounts: ") << summaryText(total)
        << ".\n";
    out.flush();
    // A failure outranks conflicts: one failed account and two conflicts give Failure, not
    // ConflictsFiled.
    if (failed > 0)
        return Failure;
    return total.conflicts > 0 ? ConflictsFiled : Success;
}

int runAdd(const QStringList &arguments, QTextStream &out, QTextStream &err, int input)
{
    ServerLogin login;
    QString book;
    bool fromStdin = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == User || argument == Book) {
            // The value is taken as it stands, even when it begins with '-', and the increment
            // below keeps the loop from reading it as an option. When an option is repeated, the
            // last value counts.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                return usage(err, QStringLiteral("%1 needs a name.").arg(argument));
            (argument == User ? login.userName : book) = arguments[++i];
        } else if (argument == PasswordStdin) {
            fromStdin = true;
        } else if (argument == AllowHttp) {
            login.allowPlainHttp = true;
        } else if (login.url.isEmpty() && !argument.startsWith(u'-')) {
            // StrictMode refuses a malformed address instead of mending it. The host is tested
            // apart because "https:/book" parses with the right scheme but names no server. A
            // second address does not get here, as the URL is no longer empty, and is refused
            // below.
            login.url = QUrl(argument, QUrl::StrictMode);
            if (!login.url.isValid() || (login.url.scheme() != u"https" && login.url.scheme() != u"http")
                || login.url.host().isEmpty())
                return usage(err, QStringLiteral("\"%1\" is not an http or https address.").arg(argument));
        } else {
            return usage(err, QStringLiteral("--sync-add does not take \"%1\".").arg(argument));
        }
    }
    if (login.url.isEmpty())
        return usage(err, QStringLiteral("--sync-add needs the server's address."));
    if (login.userName.isEmpty())
        return usage(err, QStringLiteral("--sync-add needs --user NAME."));

    OpenStore store;
    if (Status status = store.open(); !status)
        return fail(err, status.message());
    device::SyncAccount asked;
    asked.userName = login.userName;
    asked.addressBookUrl = login.url.toString(QUrl::RemoveUserInfo);
    if (Status status = promptFor(fromStdin, err, input)(asked, login.password); !status)
        return fail(err, status.message());

    QList<AddressBookInfo> found;
    if (Status status = discoverAddressBooks(login, found); !status)
        return fail(err, status.message());
    // Listed before the choice is made, so a user whose --addressbook matches nothing can see the
    // names there are.
    out << "Found " << found.size() << (found.size() == 1 ? " address book:\n" : " address books:\n");
    for (const AddressBookInfo &info : std::as_const(found))
        out << "  " << info.displayName << "  " << info.url.toString() << '\n';
    out.flush();
    AddressBookInfo chosen;
    if (Status status = chooseAddressBook(found, book, chosen); !status)
        return fail(err, status.message());
    device::SyncAccount account;
    if (Status status = addAccount(store.database(), login, chosen, account); !status)
        return fail(err, status.message());
    out << "Syncing " << accountName(account) << ".\n";
    out.flush();
    // Not fatal: the account is stored by now and can sync without a kept password, so the user is
    // told and the first sync still runs.
    if (Status kept = keepPassword(account, login.password); !kept) {
        err << "telvane: " << kept.message()
            << " Give it at each sync (on the standard input with --password-stdin).\n";
        err.flush();
    }
    // The first sync uses the password given, not one read again.
    const QString password = login.password;
    // syncAll still asks the secret store first; this prompt steps in when the store has no
    // password, as when keeping it has just failed.
    return syncAll(store.database(), {account},
                   [password](const device::SyncAccount &, QString &given) {
                       given = password;
                       return Status::ok();
                   },
                   out, err);
}

int runSync(const QStringList &arguments, QTextStream &out, QTextStream &err, int input)
{
    bool fromStdin = false;
    for (const QString &argument : arguments) {
        if (argument != PasswordStdin)
            return usage(err, QStringLiteral("--sync does not take \"%1\".").arg(argument));
        fromStdin = true;
    }
    OpenStore store;
    if (Status status = store.open(); !status)
        return fail(err, status.message());
    if (store.accounts.empty())
        return fail(err, QStringLiteral("There is no sync account; add one with --sync-add."));
    return syncAll(store.database(), store.accounts, promptFor(fromStdin, err, input), out, err);
}

int runRemove(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (arguments.size() > 1)
        return usage(err, QStringLiteral("--sync-remove takes at most one address book."));
    // With no argument this is an empty string, which selects every account in the loop below.
    const QString which = arguments.value(0);
    OpenStore store;
    if (Status status = store.open(); !status)
        return fail(err, status.message());
    int removed = 0;
    for (const device::SyncAccount &account : std::as_const(store.accounts)) {
        // The URL must match exactly as --sync-accounts prints it, while case is ignored in the
        // display name. Accounts that share a display name are all removed.
        if (!which.isEmpty() && account.addressBookUrl != which
            && account.displayName.compare(which, Qt::CaseInsensitive) != 0)
            continue;
        // The first failure ends the command; accounts removed before it stay removed.
        if (Status status = removeAccount(store.database(), account); !status)
            return fail(err, status.message());
        out << "Removed the sync account " << accountName(account) << "; its contacts stay.\n";
        ++removed;
    }
    out.flush();
    if (removed == 0)
        return fail(err, which.isEmpty() ? QStringLiteral("There is no sync account.")
                                         : QStringLiteral("No sync account syncs \"%1\".").arg(which));
    return Success;
}

int runList(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (!arguments.isEmpty())
        return usage(err, QStringLiteral("--sync-accounts takes nothing more."));
    OpenStore store;
    if (Status status = store.open(); !status)
        return fail(err, status.message());
    for (const device::SyncAccount &account : std::as_const(store.accounts))
        out << accountName(account) << '\n';
    // An empty list is an ordinary answer here and ends in Success, whereas runSync reports it as
    // a failure.
    if (store.accounts.empty())
        out << "There is no sync account.\n";
    out.flush();
    return Success;
}

} // namespace

int runSyncCommand(const QStringList &arguments, QTextStream &out, QTextStream &err, int input)
{
    // This also guarantees that arguments[1] exists and that whatever passes the three comparisons
    // below is --sync-accounts. A command added to isSyncCommand needs its own branch here, or it
    // would list the accounts.
    if (!isSyncCommand(arguments))
        return usage(err, QStringLiteral("Unknown command."));
    const QString &command = arguments[1];
    const QStringList rest = arguments.mid(2);
    if (command == AddAccountCommand)
        return runAdd(rest, out, err, input);
    if (command == SyncAllCommand)
        return runSync(rest, out, err, input);
    if (command == RemoveAccountCommand)
        return runRemove(rest, out, err);
    return runList(rest, out, err);
}

} // namespace carddav
