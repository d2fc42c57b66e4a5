/*
 * Moves one contact out through the infrared folder, takes waiting ones in, and words the outcome
 * of both and of a vCard import. The two transfer functions run a chain of store calls in which
 * the first failed Status ends the work and goes back to the caller unchanged. The message
 * functions touch no store: they build their text from a Status, a ReceiveReport or plain counts,
 * and share two helpers for plurals and for the rejected files.
 */
#include "filters/InfraredExchange.h"

#include "data/ContactScope.h"
#include "data/ContactStore.h"
#include "data/PimAccess.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "1 contact", "3 contacts".
QString counted(int count, const char *singular, const char *plural)
{
    // Only 1 takes the singular, so 0 reads "0 contacts".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : plural));
}

// The paragraph that lists the files moved to Rejected; empty when none was.
QString rejectedFiles(const device::ReceiveReport &report, const QString &inboxDir)
{
    if (report.rejected.isEmpty())
        return QString();
    // The three-argument arg() fills its places in one pass, so a "%1" within the folder's path
    // stays as it is. Two rejected files give "2 files could not be read and were moved to", the
    // path and a colon, then one line per file.
    QString text = QStringLiteral("\n\n%1 could not be read and %2 moved to %3:")
                       .arg(counted(static_cast<int>(report.rejected.size()), "file", "files"),
                            QLatin1String(report.rejected.size() == 1 ? "was" : "were"),
                            QDir::toNativeSeparators(inboxDir + QStringLiteral("/Rejected")));
    for (const QString &file : report.rejected)
        text += QStringLiteral("\n") + file;
    return text;
}

} // namespace

Status sendContact(ContactScope &scope, QStringList *written)
{
    if (Status status = scope.store.refresh(); !status)
        return status;
    // Looked up after the refresh, since a deletion by another program would not show in the list
    // before it.
    if (scope.store.positionOf(scope.current.oid) < 0)
        return Status::notFound(QStringLiteral("The contact was deleted meanwhile."));
    PimAccess &pim = scope.pim;
    ContactItem item;
    // Read by oid instead of sending scope.current, which may be older than the refreshed store.
    if (Status status = pim.getItemFromOid(scope.current.oid, item); !status)
        return status;
    if (Status status = pim.getDefaultFolder(static_cast<int>(PimFolderId::Infrared)); !status)
        return status;
    if (Status status = pim.addItemToInfraredFolder(item); !status)
        return status;
    return pim.sendToInfrared(written);
}

Status receiveContacts(PimAccess &pim, device::ReceiveReport &report)
{
    if (Status status = pim.getDefaultFolder(static_cast<int>(PimFolderId::Contacts)); !status)
        return status;
    return pim.receiveFromInfrared(report);
}

QString receivedMessage(const device::ReceiveReport &report, const QString &inboxDir)
{
    const QString inbox = QDir::toNativeSeparators(inboxDir);
    // All three counts must be zero: a single file still being written goes on to "No contacts
    // came in. 1 file is still being written and waits for the next receive."
    if (report.filesReceived == 0 && report.rejected.isEmpty() && report.filesWaiting == 0)
        return QStringLiteral("No contacts came in: %1 holds no vCard files (*.vcf).").arg(inbox);
    // Chosen by files, not contacts, so one file that added nothing reads "0 contacts came in from
    // 1 file."
    QString text = report.filesReceived == 0
                       ? QStringLiteral("No contacts came in.")
                       : QStringLiteral("%1 came in from %2.")
                             .arg(counted(report.contactsAdded, "contact", "contacts"),
                                  counted(report.filesReceived, "file", "files"));
    if (report.cardsSkipped > 0)
        text += QStringLiteral(" %1 could not be read and %2 skipped.")
                    .arg(counted(report.cardsSkipped, "card", "cards"),
                         QLatin1String(report.cardsSkipped == 1 ? "was" : "were"));
    if (report.filesWaiting > 0)
        text += QStringLiteral(" %1 still being written and %2 for the next receive.")
                    .arg(counted(report.filesWaiting, "file is", "files are"),
                         QLatin1String(report.filesWaiting == 1 ? "waits" : "wait"));
    return text + rejectedFiles(report, inboxDir);
}

QString receiveFailedMessage(const Status &status, const device::ReceiveReport &report, const QString &inboxDir)
{
    return QStringLiteral("No contacts were received. %1 The files stay in %2 for the next try.")
               .arg(status.message(), QDir::toNativeSeparators(inboxDir))
        + rejectedFiles(report, inboxDir);
}

QString importedMessage(const Status &status, int contacts, const QStringList &files, const QStringList &skippedNotes)
{
    if (!status)
        return QStringLiteral("No contacts were imported. %1").arg(status.message());
    QStringList names;
    // Folders are dropped, so a/x.vcf and b/x.vcf are listed as "x.vcf, x.vcf".
    for (const QString &file : files)
        names << QFileInfo(file).fileName();
    QString text = QStringLiteral("%1 came in from %2.")
                       .arg(counted(contacts, "contact", "contacts"), names.join(QStringLiteral(", ")));
    for (const QString &note : skippedNotes)
        text += u' ' + note;
    return text;
}

QString sendFailedMessage(const Status &status)
{
    return QStringLiteral("The contact was not sent. %1").arg(status.message());
}
