#include "data/ContactUid.h"

#include <QUuid>

QString newContactUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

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
