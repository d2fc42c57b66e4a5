#pragma once

// The browser's Send IR and Rec IR: the beaming of filters/InfraredExchange
// with its messages. The view keeps the list and the selection.

#include <QString>
#include <QStringList>

struct ContactScope;
class Prompter;

// Sends the scope's contact (by its object id); a failed send is told.
// Nothing happens without a contact.
void OnSendIRCommand(ContactScope &scope, Prompter &prompter);

// Receives the inbox's contacts, with the wait cursor shown, and gives the
// message to show once the list is rebuilt (what came in, or why nothing
// did, with the files moved aside either way).
QString OnRecIRCommand(ContactScope &scope);

// Imports the vCard files `files` (the program was opened with them), all or
// none, with the wait cursor shown, and gives the message to show once the
// list is rebuilt.
QString importVCardFilesCommand(ContactScope &scope, const QStringList &files);
