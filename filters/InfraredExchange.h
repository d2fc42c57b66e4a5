#pragma once

// The browser's beaming and receiving without its widgets: the contact of a
// list row put into the infrared folder and sent, the inbox received into the
// contacts, and the sentences that tell the user what happened.

#include "data/Status.h"
#include "device/InfraredFolder.h"

#include <QString>
#include <QStringList>

class BrowserSession;

// Sends the contact of list row `row` (its record, whatever filter or search
// the list shows) through the infrared folder. A row outside the list sends
// nothing and succeeds. `written` (when not null) receives the file written.
Status sendRowContact(BrowserSession &session, int row, QStringList *written = nullptr);

// Receives every contact waiting in the inbox into the contacts. The session's
// rows are not rebuilt here: the caller rebuilds by the filter in force.
Status receiveContacts(BrowserSession &session, device::ReceiveReport &report);

// The one message after a receive: how many contacts came in from how many
// files, which files were rejected and why, how many cards were skipped; or,
// when the inbox held no vCard file, where to put them.
QString receivedMessage(const device::ReceiveReport &report, const QString &inboxDir);
// The message after a receive the store refused.
QString receiveFailedMessage(const Status &status, const QString &inboxDir);
// The message after vCard files named on the command line were imported
// (`files` as named), or after that import failed (`status`).
QString importedMessage(const Status &status, int contacts, const QStringList &files, const QStringList &skippedNotes);
// The message after a send that failed.
QString sendFailedMessage(const Status &status);
