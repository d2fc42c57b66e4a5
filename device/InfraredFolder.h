#pragma once

// The beam folders of one data root: Infrared/Outbox, where sent contacts are
// written as vCard files, and Infrared/Inbox, where contacts wait to be
// received (what another device, a synced folder or the user put there).
//
// Sending writes one file per contact. Receiving takes every *.vcf of the
// inbox: each file is read whole, the contacts of all the files read are
// added in one transaction, and only after that commit does each file move to
// Inbox/Received (or, when nothing in it can be read, to Inbox/Rejected). A
// file is never deleted and never half-imported: when the store refuses the
// contacts, every file stays in the inbox for the next try.
//
// No file is received twice, even when the program stops between the commit
// and the moves. A receive works in batches:
//  1. Each file to receive is first renamed into a staging folder of the
//     batch, Inbox/.receiving/<batch id> (the id is a random 32-digit hex
//     number), and read from there. A file that gives no contact moves on to
//     Rejected at once; the rest stay staged.
//  2. The contacts of the staged files are added with
//     ContactsDatabase::addMany in one transaction, which also writes the
//     batch id into the table infrared_receipts(batch), so the receipt is
//     committed exactly when the contacts are.
//  3. After the commit the staged files move to Received, the staging folder
//     is removed and the receipt deleted. When the store refused, the staged
//     files move back to the inbox.
// Every receive first finishes any staging folder a stopped receive left: a
// batch whose receipt is stored was committed, so its files move to Received;
// a batch without one was not, so its files go back to the inbox and are
// received again with the rest. A batch whose receipt cannot be looked up
// (the store is busy, say) is left as it is and the receive fails.
//
// Files never replace one another: a move or a sent file whose name is taken
// gets " (2)", " (3)"... before its extension, and the final step of every
// move and of every sent file is a rename that refuses to replace a file.

#include "data/ContactRecord.h"
#include "data/DataRoot.h"
#include "data/Status.h"
#include "data/vcard/VCardCodec.h"
#include "device/Files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace device {

class ContactsDatabase;

// What one receive did.
struct ReceiveReport
{
    int filesReceived = 0;  // files whose contacts were added (moved to Received)
    int contactsAdded = 0;
    int cardsSkipped = 0;   // cards of received files that gave no contact
    // Files moved to Rejected, each as "name: why".
    QStringList rejected;
};

// The largest vCard file read; a bigger one is rejected unread.
inline constexpr qint64 MaxVCardFileSize = 64 * 1024 * 1024;

// Reads a whole vCard file (at most MaxVCardFileSize bytes, through readFile)
// and its contacts. Fails, with "The file "..." was not imported: <reason>."
// (the reason as readFile words it), when it is missing, not a regular file
// (a folder, a pipe, a device; a link when `follow` is No), too large or
// unreadable; a file that reads but gives no contact is not a failure here
// (`out.contacts` is empty). On failure `out` is empty.
Status readVCardFile(const QString &path, vcard::ReadContacts &out, FollowLinks follow = FollowLinks::Yes);

// The file name (without ".vcf") a contact is sent under: `wanted` with
// '/', '\\', the characters other systems refuse in names (< > : " | ? *),
// NUL and control characters made '_', blanks at both ends and leading dots
// removed, cut to at most 100 characters; "Contact" when nothing is left.
QString safeFileBase(const QString &wanted);

class InfraredFolder
{
public:
    // `database` must outlive this object.
    InfraredFolder(DataRoot root, ContactsDatabase &database);

    // Writes each contact of `oids` as a vCard 3.0 file into the outbox
    // (created when missing), named after its file-as text, else its name,
    // else "Contact", made safe for a file name (safeFileBase) and unique in
    // the folder ("Smith, John.vcf", "Smith, John (2).vcf"). Each file is
    // written under a temporary name (".telvane-....tmp") and renamed; a file
    // already in the outbox is never replaced. A contact deleted since it was
    // queued is left out. `written` (when not null) receives the paths
    // written. Stops at the first failure, which names the contact or file;
    // the files written before it stay.
    Status send(const QList<ObjectId> &oids, QStringList *written = nullptr);

    // Receives every *.vcf of the inbox (names in any case, regular files
    // only; names beginning with '.' are left alone), in name order, as the
    // comment at the top of this file describes. A *.vcf that is not a
    // regular file (a link, a pipe) is moved to Rejected unread. Fails only
    // when the inbox cannot be listed or its files moved, or the store
    // refuses the contacts (then nothing is added, and no file moves except
    // the rejected ones, which `report` lists). A read-only store fails before
    // any file is touched. An empty or missing inbox is success with an empty
    // report.
    Status receive(ReceiveReport &report);

    // Inbox/Received, Inbox/Rejected and the staging folder of receives.
    QString receivedDir() const;
    QString rejectedDir() const;
    QString stagingDir() const;

private:
    // Finishes the batches a stopped receive left in the staging folder.
    Status recoverBatches();
    // Adds `encoded` in one transaction that also stores the receipt `batch`.
    Status addWithReceipt(const QString &batch, const std::vector<QByteArray> &encoded);
    // Whether the receipt `batch` is stored; fails when that cannot be told.
    Status receiptStored(const QString &batch, bool &stored);
    void forgetReceipt(const QString &batch);

    DataRoot m_root;
    ContactsDatabase &m_db;
};

} // namespace device
