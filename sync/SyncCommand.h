#pragma once

// The command line's sync commands, without a window or a display:
//   telvane --sync-add URL --user NAME [--addressbook NAME] [--password-stdin] [--allow-http]
//       finds the address books of the server (URL: the server, the user's
//       principal or the address book itself), lists them, takes the one
//       named or the first, keeps the password in the desktop's secret store
//       (when one runs) and syncs it for the first time;
//   telvane --sync [--password-stdin]
//       syncs every account; one summary line on the standard output;
//   telvane --sync-remove [NAME]
//       removes the account of the address book NAME (display name or URL),
//       or every account; the contacts stay;
//   telvane --sync-accounts
//       lists the accounts.
// A password the secret store does not hold is read from the standard input
// with --password-stdin (one line per account that needs one, in the order
// --sync-accounts lists them), else asked for on the terminal without echo;
// it is never taken from the command line.

#include <QLatin1String>
#include <QString>
#include <QStringList>

class QTextStream;

namespace carddav {

// Exit statuses: 0 success, 1 failure (the reason on the error output), and:
inline constexpr int ConflictsFiled = 3; // a sync filed conflict copies (category "Conflict")

// The commands.
inline constexpr QLatin1String AddAccountCommand("--sync-add");
inline constexpr QLatin1String SyncAllCommand("--sync");
inline constexpr QLatin1String RemoveAccountCommand("--sync-remove");
inline constexpr QLatin1String ListAccountsCommand("--sync-accounts");

// Whether the first argument after the program's name is a sync command.
// Inline, so that the program's front tells a sync command without the sync's
// library (see app/main.cpp).
inline bool isSyncCommand(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return false;
    const QString &command = arguments[1];
    return command == AddAccountCommand || command == SyncAllCommand || command == RemoveAccountCommand
           || command == ListAccountsCommand;
}

// Runs the sync command of `arguments` (the program's name first) on the data
// root of the environment. Passwords are read from the file descriptor
// `input` (the standard input).
int runSyncCommand(const QStringList &arguments, QTextStream &out, QTextStream &err, int input = 0);

} // namespace carddav
