#include "data/ContactUid.h"

#include <QUuid>

QString newContactUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool ensureContactUid(ContactRecord &record)
{
    if (!record.text(PropId::Uid).isEmpty())
        return false;
    record.setText(PropId::Uid, newContactUid());
    return true;
}
