#pragma once

// The password of a sync account, kept in the desktop's secret store (the
// Secret Service, through QtKeychain) under the service "Telvane" and a key
// naming the account (secretKey). It is never written to a file of ours, a
// log, a message or a command line: where no secret store runs, the window
// asks for it at each sync and the command line reads it from standard input.
//
// Every call blocks until the store answered (it runs a local event loop).

#include "data/Status.h"

#include <QString>

namespace carddav {

// The key of an account's password: "<user name>@<address book URL>".
QString secretKey(const QString &userName, const QString &addressBookUrl);

class SecretStore final
{
public:
    // Whether a secret store answers on the session bus (a quick look, no
    // prompt; false where no session bus runs).
    static bool isAvailable();

    // Stores `password` under `key`, replacing what was there. Fails with
    // Code::NotFound when no secret store runs, else with its reason.
    static Status save(const QString &key, const QString &password);
    // Reads the password under `key`: Code::NotFound when none is stored or
    // no secret store runs (the message says which).
    static Status load(const QString &key, QString &password);
    // Forgets the password under `key`; ok when none was stored.
    static Status forget(const QString &key);
};

} // namespace carddav
