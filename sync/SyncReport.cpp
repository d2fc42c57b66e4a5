/*
 * Turns sync progress, failures and outcomes into English text for the user. The functions keep no
 * state and work only from their arguments. Progress wording depends on the step and on which
 * counts are known, while the final message joins separate lines for a stop, the totals, problems
 * and failures.
 */
#include "sync/SyncReport.h"

#include "sync/SyncAccounts.h"

#include <QUrl>

namespace carddav {

namespace {

QString contacts(int count)
{
    return count == 1 ? QStringLiteral("contact") : QStringLiteral("contacts");
}

// "Receiving 120 of 500 contacts...": `done` of `total`, each as far as known.
QString counted(const QString &verb, const SyncProgress &progress)
{
    // The noun follows the total, not the done count: 1 of 500 gives "Receiving 1 of 500
    // contacts...".
    if (progress.total > 0)
        return QStringLiteral("%1 %2 of %3 %4...")
            .arg(verb)
            .arg(progress.done)
            .arg(progress.total)
            .arg(contacts(progress.total));
    if (progress.done > 0)
        return QStringLiteral("%1 %2 %3...").arg(verb).arg(progress.done).arg(contacts(progress.done));
    return QStringLiteral("%1 contacts...").arg(verb);
}

} // namespace

QString accountLabel(const device::SyncAccount &account)
{
    const QString host = QUrl(account.addressBookUrl).host();
    const QString book = account.displayName.isEmpty() ? account.addressBookUrl : account.displayName;
    // One arg() call with all three values fills the places in a single pass, so a "%2" inside a
    // book name stays as typed; chained calls would replace it.
    return QStringLiteral("%1 (%2 at %3)").arg(book, account.userName, host.isEmpty() ? account.baseUrl : host);
}

QString accountFailure(const device::SyncAccount &account, const Status &status)
{
    return QStringLiteral("The sync of %1 failed: %2").arg(accountLabel(account), status.message());
}

QString progressText(const SyncProgress &progress)
{
    switch (progress.step) {
    case SyncProgress::Step::Looking:
        return QStringLiteral("Looking for changes...");
    case SyncProgress::Step::Receiving:
        return counted(QStringLiteral("Receiving"), progress);
    case SyncProgress::Step::Sending:
        return counted(QStringLiteral("Sending"), progress);
    }
    return QString();
}

QString outcomeMessage(const SyncOutcome &outcome)
{
    QStringList lines;
    if (outcome.cancelled)
        lines << QStringLiteral("The sync was stopped; what it had stored is kept, and the next sync goes on from there.");
    QString summary = QStringLiteral("Sync: %1.").arg(summaryText(outcome.summary));
    if (outcome.summary.conflicts > 0)
        summary += QStringLiteral(" The versions of this device are filed under the category \"Conflict\".");
    lines << summary;
    // An empty list adds no line, so a sync without problems or failures leaves no blank lines
    // here.
    lines << outcome.summary.problems;
    lines << outcome.failures;
    return lines.join(u'\n');
}

} // namespace carddav
