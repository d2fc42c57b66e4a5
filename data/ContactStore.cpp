#include "data/ContactStore.h"

#include "data/ContactChange.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"

Status ContactStore::open(device::Device &device)
{
    // A failed open returns before the pointer, the position or the current record is touched.
    if (Status status = device.open(); !status)
        return status;
    m_db = device.database();
    m_position = 0;
    m_current.clear();
    return Status::ok();
}

void ContactStore::close()
{
    m_db = nullptr;
    m_position = 0;
    m_current.clear();
}

bool ContactStore::isReadOnly() const { return m_db && m_db->isReadOnly(); }

QString ContactStore::readOnlyNotice() const { return m_db ? m_db->readOnlyNotice() : QString(); }

int ContactStore::recordCount() const { return m_db ? m_db->count() : 0; }

bool ContactStore::seekToPosition(int position)
{
    // A refused seek leaves m_position where it was: with three contacts, seekNext() from 2 asks
    // for 3, gets false and stays at 2.
    if (!m_db || position < 0 || position >= m_db->count())
        return false;
    m_position = position;
    return true;
}

bool ContactStore::seekNext() { return seekToPosition(m_position + 1); }

Status ContactStore::readCurrent()
{
    if (!m_db)
        return notOpen();
    // Tested here although seeks test it too: open() sets position 0 without looking, so an empty
    // database is caught at this point, as is a count that has fallen since the seek.
    if (m_position < 0 || m_position >= m_db->count()) {
        m_current.clear();
        return Status::notFound(QStringLiteral("There is no contact at position %1.").arg(m_position));
    }
    m_current = ContactRecord(m_db->oidAt(m_position), m_db->storedAt(m_position));
    return Status::ok();
}

RecordView ContactStore::recordAt(int position) const
{
    if (!m_db || position < 0 || position >= m_db->count())
        return RecordView();
    return m_db->recordAt(position);
}

RecordView ContactStore::listRecordAt(int position) const
{
    if (!m_db || position < 0 || position >= m_db->count())
        return RecordView();
    return m_db->listRecordAt(position);
}

void ContactStore::startReadingWholeRecords()
{
    if (m_db)
        m_db->readWholeRecords();
}

bool ContactStore::takeWholeRecords() { return !m_db || m_db->takeWholeRecords(); }

void ContactStore::prefetch(int position) const
{
    // Only negative positions are held back; one past the end is passed on to the database.
    if (m_db && position >= 0)
        m_db->prefetch(position);
}

void ContactStore::prefetchPlace(int position) const
{
    if (m_db && position >= 0)
        m_db->prefetchPlace(position);
}

Status ContactStore::rewrite(const ContactRecord &record)
{
    return m_db ? m_db->rewrite(record.oid(), record.encoded()) : notOpen();
}

Status ContactStore::rewriteById(ObjectId oid, const ContactChange &change)
{
    if (!m_db)
        return notOpen();
    // The change is laid over the bytes the database hands in, not over m_current. Those bytes are
    // moved into the record, so the result has to be assigned back to `encoded` before returning.
    return m_db->rewriteWith(oid, [&](QByteArray &encoded) {
        ContactRecord record(oid, std::move(encoded));
        change.applyTo(record);
        encoded = record.encoded();
        return Status::ok();
    });
}

Status ContactStore::add(const ContactRecord &record, ObjectId &oid)
{
    return m_db ? m_db->add(record.encoded(), oid) : notOpen();
}

Status ContactStore::remove(ObjectId oid) { return m_db ? m_db->remove(oid) : notOpen(); }

int ContactStore::positionOf(ObjectId oid) const { return m_db ? m_db->positionOf(oid) : -1; }

// A closed store reports ok, not an error; an empty optional can only come from the database.
std::optional<Status> ContactStore::integrity() const { return m_db ? m_db->integrity() : Status::ok(); }

std::uint64_t ContactStore::revision() const { return m_db ? m_db->revision() : 0; }

std::uint64_t ContactStore::outsideReads() const { return m_db ? m_db->outsideReads() : 0; }

std::optional<std::vector<StoreChange>> ContactStore::changesSince(std::uint64_t from) const
{
    return m_db ? m_db->changesSince(from) : std::nullopt;
}

ObjectId ContactStore::oidAt(int position) const
{
    return m_db && position >= 0 && position < m_db->count() ? m_db->oidAt(position) : 0;
}

Status ContactStore::refresh() { return m_db ? m_db->refresh() : notOpen(); }

Status ContactStore::notOpen() const
{
    return Status::error(Status::Code::InvalidArgument, QStringLiteral("The contacts database is not open."));
}
