#pragma once

// The password of a sync account, kept in the desktop's secret store (the
// Secret Service, through QtKeychain) under the service "Telvane" and a key
// naming the account (secretKey). It is never written to a file of ours, a
// log, a message or a command line: where no secret store runs, the window
// asks for it at each sync and the command line reads it from standard input.
//
// Every call blocks until the store answered, two minutes at most (then it
// fails with Code::Busy), since the store may first ask the user to unlock
// the keyring. A call may come from any thread, but the work is always done
// on the application's thread: in a local event loop that takes no user
// input when the caller is on it, else by its running event loop while the
// caller waits (QtKeychain queues its jobs on the thread of the first one, so
// jobs run on a sync's thread that then ends would leave later ones waiting).
// Where no store runs, every call fails at once: isAvailable() is asked
// first, and nothing is ever kept in the store's place.

#include "data/Status.h"

#include <QString>

namespace carddav {

// The key of an account's password: "<user name>@<address book URL>".
QString secretKey(const QString &userName, const QString &addressBookUrl);

class SecretStore final
{
public:
    SecretStore() = delete;

    // Whether a secret store answers on the session bus (a quick look, no
    // prompt; false where no session bus runs). Only a running one counts:
    // the Secret Service, or KDE's wallet in a Plasma 5 session. One the bus
    // would start on demand does not, as it may have no keyring to keep
    // anything in. Costs a round trip to the bus daemon (2 s at most).
    static bool isAvailable();

    // Stores `password` under `key`, replacing what was there. Fails with
    // Code::NotFound when no secret store runs or it has no keyring, with
    // Code::AccessDenied when its keyring stays locked, else with its reason.
    static Status save(const QString &key, const QString &password);
    // Reads the password under `key`: Code::NotFound when none is stored or
    // no secret store runs (the message says which). `password` is empty
    // unless it succeeds.
    static Status load(const QString &key, QString &password);
    // Forgets the password under `key`; ok when none was stored, NotFound
    // when no secret store runs.
    static Status forget(const QString &key);
};

} // namespace carddav
