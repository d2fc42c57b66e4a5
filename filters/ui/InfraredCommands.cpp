/*
 * Runs contact sending, receiving and file import under a wait cursor. Sending reports its own
 * failure through the prompter, while the other two return message text for the caller to show.
 */
#include "filters/ui/InfraredCommands.h"

#include "data/ContactScope.h"
#include "data/DataRoot.h"
#include "filters/ContactExchange.h"
#include "filters/InfraredExchange.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

void OnSendIRCommand(ContactScope &scope, Prompter &prompter)
{
    if (!scope.hasContact())
        return;
    // Declared outside the block so the result outlives the wait cursor, which is gone before the
    // message opens.
    Status sent;
    {
        WaitCursor wait;
        sent = sendContact(scope);
    }
    if (!sent)
        prompter.information(sendFailedMessage(sent));
}

QString OnRecIRCommand(ContactScope &scope)
{
    WaitCursor wait;
    device::ReceiveReport report;
    const QString inbox = scope.root.inboxDir();
    // The report goes into the failure message as well as the success one.
    if (const Status received = receiveContacts(scope.pim, report); !received)
        return receiveFailedMessage(received, report, inbox);
    return receivedMessage(report, inbox);
}

QString importVCardFilesCommand(ContactScope &scope, const QStringList &files)
{
    WaitCursor wait;
    exchange::ImportOutcome outcome;
    const Status imported = exchange::importFiles(scope.pim, files, outcome);
    return importedMessage(imported, outcome.contacts, files, outcome.skippedNotes);
}
