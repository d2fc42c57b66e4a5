#include "data/ContactUid.h"

#include <QRandomGenerator>
#include <QUuid>

QString newContactUid()
{
    // 122 random bits are all a UID needs; the program's generator (seeded
    // from the system's) gives them without a system call for each, which
    // an import of thousands of contacts would feel.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof words);
    bytes[6] = char((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3f) | 0x80); // the RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

bool ensureContactUid(ContactRecord &record)
{
    if (!record.text(PropId::Uid).isEmpty())
        return false;
    if (record.has(PropId::Uid) || record.encoded().isEmpty()) {
        record.setText(PropId::Uid, newContactUid());
        return true;
    }
    // Bytes that are no record at all are left as they are.
    if (record.encoded().front() != RecordView::StoredVersion)
        return false;
    // The UID goes first, and every byte after it stays as it was: a record
    // damaged towards its end keeps even what no reader reaches.
    ContactRecord uid;
    uid.setText(PropId::Uid, newContactUid());
    QByteArray bytes = record.encoded();
    bytes.insert(1, QByteArrayView(uid.encoded()).sliced(1));
    record = ContactRecord(record.oid(), std::move(bytes));
    return true;
}
