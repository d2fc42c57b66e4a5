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
// The inbox may be reached through a link the user made (the data root's
// Infrared/Inbox pointing at a synced folder): the inbox itself is opened as
// its path leads. Nothing inside it is ever followed: the inbox and its
// folders .receiving, Received and Rejected are opened once as descriptors
// (O_NOFOLLOW | O_DIRECTORY below the inbox) and every look, read, rename and
// removal is made at those descriptors, never by walking a path again. When
// .receiving, Received or Rejected is there but is no real folder (a link, a
// file), the receive is refused in words that name it, before anything moves.
//
// A file still being written waits: a file modified less than the settle
// time ago (2 s unless setSettleTime says otherwise), or whose size or
// modification time changed while it was read, stays in the inbox untouched
// for the next receive, and the report counts it (filesWaiting).
//
// No file is received twice and none is lost, even when the program or the
// power stops at any point. A receive works in batches:
//  1. Each file is read in the inbox, then renamed into a staging folder of
//     the batch, Inbox/.receiving/<batch id> (a random 32-digit lowercase hex
//     number); a file that changed or was replaced meanwhile goes back and
//     waits. A file that gives no contact moves to Rejected at once instead.
//     The staging folders and the inbox are flushed to disk before step 2, so
//     the staging renames are durable before the receipt can be.
//  2. The contacts of the staged files are added with
//     ContactsDatabase::addMany in one transaction, which also writes the
//     batch id into the table infrared_receipts(batch), so the receipt is
//     committed exactly when the contacts are.
//  3. After the commit the staged files move to Received (both folders
//     flushed after each move), the emptied batch folder is removed and
//     .receiving flushed, and only then is the receipt deleted. When the store
//     refused, the staged files move back to the inbox.
// Every receive first finishes any batch folder a stopped receive left: a
// batch whose receipt is stored was committed, so its regular files move to
// Received; a batch without one was not, so they go back to the inbox and are
// received again with the rest. Only real folders named by a batch id are
// batches, and only regular files in them move: anything else in .receiving
// or in a batch folder (a link, a folder, a file of another name) is left
// where it is, and a batch folder that is not empty then stays with its
// receipt. A receipt whose batch folder is gone is deleted (that batch was
// finished). When the receipts cannot be read (the store is busy, say) every
// batch is left as it is and the receive fails. One receive at a time works
// on an inbox: it holds an exclusive lock (flock) on the inbox's descriptor,
// and a receive that finds it taken fails at once (code Busy).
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

#include <chrono>
#include <functional>

namespace device {

class ContactsDatabase;

// What one receive did.
struct ReceiveReport
{
    int filesReceived = 0;  // files whose contacts were added (moved to Received)
    int contactsAdded = 0;
    int cardsSkipped = 0;   // cards of received files that gave no contact
    int filesWaiting = 0;   // files still being written, left in the inbox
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
// The same, the contacts appended to `into` in its compact form (see
// vcard::readContacts) instead of gathered as records: the file's bytes are
// held while it is read, and let go before this returns. With `problems`
// false the problems are not gathered. On failure `into` is as it was.
Status readVCardFile(const QString &path, RecordArena &into, vcard::ContactsTally &tally, bool problems = true,
                     FollowLinks follow = FollowLinks::Yes);

// The file name (without ".vcf") a contact is sent under: `wanted` with
// '/', '\\', the characters other systems refuse in names (< > : " | ? *),
// NUL, control characters and the line and paragraph separators made '_',
// the bidirectional controls (U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069) and every other format character (a zero-width joiner, a soft
// hyphen, a byte-order mark) removed, blanks at both ends and leading dots
// removed, cut to at most 100 characters (and to what a file name holds in
// bytes with room for " (99999).vcf"); "Contact" when nothing is left.
QString safeFileBase(const QString &wanted);

// The points between the steps of a receive, for trials of a receive stopped
// part-way (see InfraredFolder::setStepHook).
enum class ReceiveStep {
    FileStaged,    // a file renamed into the batch folder
    FileRejected,  // a file moved to Rejected
    Committed,     // the contacts and the receipt committed
    FileMovedOn,   // a staged file moved to Received, or back to the inbox
    BatchRemoved,  // an emptied batch folder removed, its receipt not yet forgotten
};

class InfraredFolder
{
public:
    // How long a file must have been left unmodified before it is received.
    static constexpr std::chrono::milliseconds DefaultSettleTime{2000};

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
    // regular file (a link, a pipe) is moved to Rejected unread; a file
    // still being written stays and is counted in `report.filesWaiting`.
    // Fails when the inbox cannot be listed or its files moved, when another
    // receive holds the inbox, when .receiving, Received or Rejected is not a
    // real folder (nothing moves then), or when the store refuses the
    // contacts (then nothing is added, and no file moves except the rejected
    // ones, which `report` lists). A
    // read-only store fails before any file is touched. An empty or missing
    // inbox is success with an empty report.
    Status receive(ReceiveReport &report);

    // How long a file must be left unmodified before a receive takes it;
    // zero takes every file at once (a file that changes while it is read
    // still waits).
    void setSettleTime(std::chrono::milliseconds settle) { m_settle = settle; }

    // For trials only: `hook` is called at each step of a receive; when it
    // returns false the receive stops right there, as a killed program
    // would, and fails with "The receive was stopped.".
    void setStepHook(std::function<bool(ReceiveStep)> hook) { m_stepHook = std::move(hook); }

    // Inbox/Received and Inbox/Rejected.
    QString receivedDir() const;
    QString rejectedDir() const;

private:
    class Receive;
    // Adds `encoded` in one transaction that also stores the receipt `batch`.
    Status addWithReceipt(const QString &batch, const std::vector<QByteArray> &encoded);
    // The batches whose receipts are stored; fails when they cannot be read.
    Status storedReceipts(QStringList &batches);
    void forgetReceipt(const QString &batch);

    DataRoot m_root;
    ContactsDatabase &m_db;
    std::chrono::milliseconds m_settle = DefaultSettleTime;
    std::function<bool(ReceiveStep)> m_stepHook;
};

} // namespace device
