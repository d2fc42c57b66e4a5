/*
 * Carries out the two sync commands of the File menu as sequences of dialogs on the window's
 * thread. Both begin by reading the accounts through readAccounts; passwords are gathered next,
 * turned into jobs, and syncShown hands the jobs to the SyncRunner, which owns the thread. A Hold
 * is taken before the steps that can open a dialog ahead of a sync, because tick() goes on being
 * called while a dialog is open and could otherwise start a sync in between. Problems met along
 * the way go to the prompter or into the message that OnSyncCommand returns.
 */
#include "sync/ui/SyncCommands.h"

#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "sync/SyncAccounts.h"
#include "sync/SyncReport.h"
#include "sync/SyncSchedule.h"
#include "sync/ui/CSyncAccountsDlg.h"
#include "sync/ui/CSyncAddDlg.h"
#include "sync/ui/CSyncPasswordDlg.h"
#include "sync/ui/CSyncProgressDlg.h"
#include "sync/ui/SyncRunner.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

#include <QMessageBox>

namespace {

const QString SyncRunning = QStringLiteral("A sync is running already; try again when it has ended.");

// The accounts of the window's store; a failure is told and gives none.
std::optional<std::vector<device::SyncAccount>> readAccounts(SyncRunner &runner)
{
    device::ContactsDatabase *database = runner.device().database();
    if (!database) {
        runner.prompter().information(QStringLiteral("The contacts file is not open, so there is nothing to sync."));
        return std::nullopt;
    }
    std::vector<device::SyncAccount> accounts;
    if (const Status read = device::SyncLedger(*database).accounts(accounts); !read) {
        runner.prompter().information(read.message());
        return std::nullopt;
    }
    return accounts;
}

// The password dialog as the prompt of passwordOf.
carddav::PasswordPrompt askInDialog(Prompter &prompter, QWidget *parent)
{
    // The function keeps a reference to the prompter and the bare parent pointer, so it may only
    // be used while both live; OnSyncCommand uses it within its own call.
    return [&prompter, parent](const device::SyncAccount &account, QString &password) {
        CSyncPasswordDlg dialog(account, parent);
        if (prompter.exec(dialog) != QDialog::Accepted)
            return Status::error(Status::Code::Cancelled, QStringLiteral("No password was given."));
        // Reached only after Accepted: on a cancel, `password` is left as the caller passed it and
        // the Cancelled status tells OnSyncCommand to skip the account.
        password = dialog.takePassword();
        return Status::ok();
    };
}

// Runs `jobs` with the progress dialog; gives the message to tell, or
// nothing when another sync runs (that is told).
std::optional<QString> syncShown(SyncRunner &runner, std::vector<carddav::SyncRun::Job> jobs,
                                 const QStringList &failedBefore, QWidget *parent)
{
    const std::optional<carddav::SyncOutcome> outcome =
        runner.runShown(std::move(jobs), [&runner, parent](carddav::SyncRun &run) {
            // The dialog is built around the run before the run starts, and exec then keeps the
            // window's thread in the dialog's event loop while the sync works on its own thread.
            // Starting after exec would leave the dialog waiting for a run that never began.
            CSyncProgressDlg dialog(run, parent);
            run.start();
            runner.prompter().exec(dialog);
        });
    if (!outcome) {
        runner.prompter().information(SyncRunning);
        return std::nullopt;
    }
    carddav::SyncOutcome told = *outcome;
    // Accounts that failed before the sync, for want of a password, come first, then the failures
    // of the sync itself, so one message tells both.
    told.failures = failedBefore + told.failures;
    return carddav::outcomeMessage(told);
}

// Add...: the add dialog, then the account stored, its password kept and
// its first sync. False when nothing was added.
bool addAccount(SyncRunner &runner, QWidget *parent)
{
    Prompter &prompter = runner.prompter();
    // Held until the function returns, so no background sync can begin while the dialog is open
    // and take the place of the account's first sync. A sync that was running already is not
    // stopped by this; syncShown then says so.
    const SyncRunner::Hold hold(runner);
    CSyncAddDlg dialog(parent);
    if (prompter.exec(dialog) != QDialog::Accepted)
        return false;
    device::SyncAccount account;
    // The database pointer is used unchecked here: OnSyncAccountsCommand got past readAccounts,
    // which refuses when there is none. `account` is filled in by this call, and its id is needed
    // for the job below.
    const Status added = carddav::addAccount(*runner.device().database(), dialog.login(), dialog.book(), account);
    if (!added) {
        dialog.forgetPassword();
        prompter.information(QStringLiteral("The account was not added. %1").arg(added.message()));
        return false;
    }
    Status kept;
    {
        // The inner block ends the wait cursor before a message box can open below.
        WaitCursor wait;
        kept = carddav::keepPassword(account, dialog.login().password);
    }
    // NotFound from keepPassword is told as a missing secret store, any other failure with its own
    // message. Neither ends the function: the account is stored by now.
    if (!kept && kept.code() == Status::Code::NotFound)
        prompter.information(QStringLiteral("No secret store runs on this desktop, so the password is not kept: "
                                            "it will be asked for at each sync."));
    else if (!kept)
        prompter.information(QStringLiteral("The password could not be kept, so it will be asked for at each sync. %1")
                                 .arg(kept.message()));
    // The job takes the password straight from the dialog, so the first sync works even when the
    // secret store kept nothing. It has to be built before forgetPassword.
    std::vector<carddav::SyncRun::Job> jobs{{account.id, dialog.login().password}};
    dialog.forgetPassword();
    if (const std::optional<QString> message = syncShown(runner, std::move(jobs), {}, parent))
        prompter.information(*message);
    // True also when the first sync failed or was refused, since the account is in the store and
    // the caller must reload its list.
    return true;
}

void removeAccount(SyncRunner &runner, const device::SyncAccount &account)
{
    Prompter &prompter = runner.prompter();
    if (runner.isBusy()) {
        prompter.information(QStringLiteral("A sync is running; remove the account when it has ended."));
        return;
    }
    const QString question = QStringLiteral("Remove the sync account %1? The contacts stay on this device.")
                                 .arg(carddav::accountLabel(account));
    if (prompter.question(question) != QMessageBox::Yes)
        return;
    WaitCursor wait;
    if (const Status removed = carddav::removeAccount(*runner.device().database(), account); !removed)
        prompter.information(QStringLiteral("The account was not removed. %1").arg(removed.message()));
}

} // namespace

QString OnSyncCommand(SyncRunner &runner, QWidget *parent)
{
    Prompter &prompter = runner.prompter();
    // Looked at before any password is asked for; runShown would refuse too, but only after the
    // user had typed them.
    if (runner.isBusy()) {
        prompter.information(SyncRunning);
        return QString();
    }
    const std::optional<std::vector<device::SyncAccount>> accounts = readAccounts(runner);
    if (!accounts)
        return QString();
    if (accounts->empty()) {
        // No sync follows here once the accounts dialog closes: addAccount has already run the
        // first sync of an account added there.
        if (prompter.question(QStringLiteral("There is no sync account yet. Add one now?")) == QMessageBox::Yes)
            OnSyncAccountsCommand(runner, parent);
        return QString();
    }
    // Covers the password dialogs below and lasts through the sync. It does not get in the way of
    // the command's own sync, because runShown looks at m_run and not at the Holds.
    const SyncRunner::Hold hold(runner);
    std::vector<carddav::SyncRun::Job> jobs;
    QStringList failed;
    const carddav::PasswordPrompt ask = askInDialog(prompter, parent);
    for (const device::SyncAccount &account : *accounts) {
        QString password;
        // Example with three accounts: the first has a kept password, the second's prompt is
        // cancelled, the third's lookup fails. `jobs` then holds the first, `failed` the third,
        // and the second leaves no trace in the message.
        const Status given = carddav::passwordOf(account, ask, password);
        if (given)
            jobs.push_back({account.id, std::move(password)});
        else if (given.code() != Status::Code::Cancelled)
            failed << carddav::accountFailure(account, given);
    }
    // When every prompt was cancelled `failed` is empty too, so the result is an empty string and
    // there is nothing to tell.
    if (jobs.empty())
        return failed.join(u'\n');
    // No value means that another sync was running and syncShown has said so; the empty string
    // keeps the caller from telling it twice.
    return syncShown(runner, std::move(jobs), failed, parent).value_or(QString());
}

void OnSyncAccountsCommand(SyncRunner &runner, QWidget *parent)
{
    const std::optional<std::vector<device::SyncAccount>> accounts = readAccounts(runner);
    if (!accounts)
        return;
    Prompter &prompter = runner.prompter();
    // Not null, because readAccounts has just succeeded. The reference is kept by the schedule
    // handler below for as long as the dialog is open.
    device::ContactsDatabase &database = *runner.device().database();
    CSyncAccountsDlg dialog(parent);
    dialog.setAccounts(*accounts);
    // When the accounts cannot be read again, readAccounts tells why and the dialog keeps the list
    // it had. The handlers below hold references to locals of this function, which is sound
    // because the dialog, their sender and context, is a local too.
    const auto reload = [&runner, &dialog] {
        if (const std::optional<std::vector<device::SyncAccount>> now = readAccounts(runner))
            dialog.setAccounts(*now);
    };
    QObject::connect(&dialog, &CSyncAccountsDlg::addRequested, &dialog, [&runner, &dialog, reload] {
        if (addAccount(runner, &dialog))
            reload();
    });
    // Reloads whatever came of it, also when the question was answered with No; the list is then
    // simply read again.
    QObject::connect(&dialog, &CSyncAccountsDlg::removeRequested, &dialog,
                     [&runner, reload](const device::SyncAccount &account) {
                         removeAccount(runner, account);
                         reload();
                     });
    QObject::connect(&dialog, &CSyncAccountsDlg::scheduleChanged, &dialog,
                     [&database, &prompter, reload](const device::SyncAccount &account) {
                         const Status stored = carddav::storeSchedule(database, account.id, account.intervalMinutes,
                                                                      account.syncAtStart);
                         // Only a failure reloads: it puts the stored schedule back in place of
                         // the one the user has just set.
                         if (!stored) {
                             prompter.information(
                                 QStringLiteral("The schedule was not stored. %1").arg(stored.message()));
                             reload();
                         }
                     });
    prompter.exec(dialog);
}
