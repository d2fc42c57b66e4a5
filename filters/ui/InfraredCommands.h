#pragma once

// The browser's Send IR and Rec IR: the beaming of filters/InfraredExchange
// with its messages. The view keeps the list and the selection.

#include <QString>
#include <QStringList>

class BrowserSession;
class Prompter;

// Sends the contact of list row `row`; a failed send is told. Nothing happens
// for a row outside the list.
void OnSendIRCommand(BrowserSession &session, Prompter &prompter, int row);

// Receives the inbox's contacts, with the wait cursor shown, and gives the
// message to show once the list is rebuilt (what came in, or why nothing
// did).
QString OnRecIRCommand(BrowserSession &session);

// Imports the vCard files `files` (the program was opened with them), all or
// none, with the wait cursor shown, and gives the message to show once the
// list is rebuilt.
QString importVCardFilesCommand(BrowserSession &session, const QStringList &files);
