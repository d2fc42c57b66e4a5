#include "filters/InfraredExchange.h"

#include "browser/BrowserSession.h"
#include "data/PimAccess.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "1 contact", "3 contacts".
QString counted(int count, const char *singular, const char *plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : plural));
}

} // namespace

Status sendRowContact(BrowserSession &session, int row, QStringList *written)
{
    if (row < 0 || static_cast<std::size_t>(row) >= session.rows().size())
        return Status::ok();
    PimAccess &pim = session.pim();
    // The row's record, not its place in the list, picks the contact item.
    const int record = session.rows().at(static_cast<std::size_t>(row)).record;
    ContactItem item;
    if (Status status = pim.contactItem(record + 1, item); !status)
        return status;
    if (Status status = pim.getDefaultFolder(static_cast<int>(PimFolderId::Infrared)); !status)
        return status;
    if (Status status = pim.addItemToInfraredFolder(item); !status)
        return status;
    return pim.sendToInfrared(written);
}

Status receiveContacts(BrowserSession &session, device::ReceiveReport &report)
{
    PimAccess &pim = session.pim();
    if (Status status = pim.getDefaultFolder(static_cast<int>(PimFolderId::Contacts)); !status)
        return status;
    return pim.receiveFromInfrared(report);
}

QString receivedMessage(const device::ReceiveReport &report, const QString &inboxDir)
{
    const QString inbox = QDir::toNativeSeparators(inboxDir);
    if (report.filesReceived == 0 && report.rejected.isEmpty())
        return QStringLiteral("No contacts came in: %1 holds no vCard files (*.vcf).").arg(inbox);
    QString text = QStringLiteral("%1 came in from %2.")
                       .arg(counted(report.contactsAdded, "contact", "contacts"),
                            counted(report.filesReceived, "file", "files"));
    if (report.cardsSkipped > 0)
        text += QStringLiteral(" %1 could not be read and %2 skipped.")
                    .arg(counted(report.cardsSkipped, "card", "cards"),
                         QLatin1String(report.cardsSkipped == 1 ? "was" : "were"));
    if (!report.rejected.isEmpty()) {
        text += QStringLiteral("\n\n%1 could not be read and %2 moved to %3:")
                    .arg(counted(static_cast<int>(report.rejected.size()), "file", "files"),
                         QLatin1String(report.rejected.size() == 1 ? "was" : "were"),
                         QDir::toNativeSeparators(inboxDir + QStringLiteral("/Rejected")));
        for (const QString &file : report.rejected)
            text += QStringLiteral("\n") + file;
    }
    return text;
}

QString receiveFailedMessage(const Status &status, const QString &inboxDir)
{
    return QStringLiteral("No contacts were received. %1 The files stay in %2 for the next try.")
        .arg(status.message(), QDir::toNativeSeparators(inboxDir));
}

QString importedMessage(const Status &status, int contacts, const QStringList &files, const QStringList &skippedNotes)
{
    if (!status)
        return QStringLiteral("No contacts were imported. %1").arg(status.message());
    QStringList names;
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
