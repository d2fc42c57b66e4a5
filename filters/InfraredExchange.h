#pragma once

// The browser's beaming and receiving without its widgets: a contact put into
// the infrared folder and sent, the inbox received into the contacts, and the
// sentences that tell the user what happened.

#include "data/Status.h"
#include "device/InfraredFolder.h"

#include <QString>
#include <QStringList>

class PimAccess;
struct ContactScope;

// Sends the scope's contact, as the file holds it now, through the infrared
// folder: NotFound when it was deleted meanwhile (another program's changes
// are read in first). `written` (when not null) receives the file written.
Status sendContact(ContactScope &scope, QStringList *written = nullptr);

// Receives every contact waiting in the inbox into the contacts. The list is
// not rebuilt here: the caller rebuilds by the filter in force.
Status receiveContacts(PimAccess &pim, device::ReceiveReport &report);

// The one message after a receive: how many contacts came in from how many
// files, how many cards were skipped, how many files are still being written
// and wait for the next receive, which files were rejected and why; or, when
// the inbox held no vCard file, where to put them.
QString receivedMessage(const device::ReceiveReport &report, const QString &inboxDir);
// The message after a receive the store refused: why, where the files wait,
// and the files that could not be read and were moved aside all the same.
QString receiveFailedMessage(const Status &status, const device::ReceiveReport &report, const QString &inboxDir);
// The message after vCard files named on the command line were imported
// (`files` as named), or after that import failed (`status`).
QString importedMessage(const Status &status, int contacts, const QStringList &files, const QStringList &skippedNotes);
// The message after a send that failed.
QString sendFailedMessage(const Status &status);
