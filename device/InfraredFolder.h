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

#include "data/ContactRecord.h"
#include "data/DataRoot.h"
#include "data/Status.h"
#include "data/vcard/VCardCodec.h"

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

// Reads a whole vCard file (at most MaxVCardFileSize bytes) and its
// contacts. Fails, with a sentence naming the file, when it is missing, not a
// regular file, too large or unreadable; a file that reads but gives no
// contact is not a failure here (`out.contacts` is empty).
Status readVCardFile(const QString &path, vcard::ReadContacts &out);

// Writes `bytes` to `path` through a temporary file renamed over it, so the
// file is either the old one or the whole new one. Fails with a sentence
// naming the file.
Status writeFileAtomically(const QString &path, const QByteArray &bytes);

class InfraredFolder
{
public:
    // `database` must outlive this object.
    InfraredFolder(DataRoot root, ContactsDatabase &database);

    // Writes each contact of `oids` as a vCard 3.0 file into the outbox
    // (created when missing), named after its file-as text, else its name,
    // else "Contact", made safe for a file name and unique in the folder
    // ("Smith, John.vcf", "Smith, John (2).vcf"). `written` (when not null)
    // receives the paths written. Stops at the first failure, which names
    // the contact or file; the files written before it stay.
    Status send(const QList<ObjectId> &oids, QStringList *written = nullptr);

    // Receives every *.vcf of the inbox (names in any case, regular files
    // only), in name order. Fails only when the inbox cannot be listed or the
    // store refuses the contacts (then nothing is added and no file moves).
    // An empty or missing inbox is success with an empty report.
    Status receive(ReceiveReport &report);

private:
    DataRoot m_root;
    ContactsDatabase &m_db;
};

} // namespace device
