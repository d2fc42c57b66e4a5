#include "filters/ui/InfraredCommands.h"

#include "browser/BrowserSession.h"
#include "filters/ContactExchange.h"
#include "filters/InfraredExchange.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

void OnSendIRCommand(BrowserSession &session, Prompter &prompter, int row)
{
    Status sent;
    {
        WaitCursor wait;
        sent = sendRowContact(session, row);
    }
    if (!sent)
        prompter.information(sendFailedMessage(sent));
}

QString OnRecIRCommand(BrowserSession &session)
{
    WaitCursor wait;
    device::ReceiveReport report;
    const QString inbox = session.dataRoot().inboxDir();
    if (const Status received = receiveContacts(session, report); !received)
        return receiveFailedMessage(received, inbox);
    return receivedMessage(report, inbox);
}

QString importVCardFilesCommand(BrowserSession &session, const QStringList &files)
{
    WaitCursor wait;
    exchange::ImportOutcome outcome;
    const Status imported = exchange::importFiles(session.pim(), files, outcome);
    return importedMessage(imported, outcome.contacts, files, outcome.skippedNotes);
}
