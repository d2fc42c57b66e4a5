/*
 * Forwards contact, appointment, task and infrared calls to the service of the device given to
 * logon, after checking that a logon has succeeded. Until then the calls that return a Status give
 * back the error of notLoggedOn, and contactCount gives 0. Contact indexes are range-checked here,
 * while appointment and task indexes go to the service as they are. Sending, receiving and adding
 * contacts go through m_device, which logon sets together with m_service, so testing m_service
 * covers both pointers.
 */
#include "data/PimAccess.h"

#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "device/InfraredFolder.h"

Status PimAccess::logon(device::Device &device)
{
    if (Status status = device.open(); !status)
        return status;
    // Set only once the store is open, so a failed logon leaves both pointers as they were.
    m_device = &device;
    m_service = device.pim();
    return Status::ok();
}

Status PimAccess::getDefaultFolder(int folderNumber) const
{
    if (!m_service)
        return notLoggedOn();
    // A number without a case, such as 11, matches nothing and falls out of the switch to the
    // notFound below; 9, 10, 13 and 102 return ok.
    switch (static_cast<PimFolderId>(folderNumber)) {
    case PimFolderId::Calendar:
    case PimFolderId::Contacts:
    case PimFolderId::Tasks:
    case PimFolderId::Infrared:
        return Status::ok();
    }
    return Status::notFound(QStringLiteral("There is no default folder %1.").arg(folderNumber));
}

int PimAccess::contactCount() const { return m_service ? m_service->contactCount() : 0; }

Status PimAccess::contactItem(int index, ContactItem &out) const
{
    if (!m_service)
        return notLoggedOn();
    // Items count from 1, so with three contacts 1 to 3 pass, while 0 and 4 are NotFound. `out` is
    // not touched before this check has passed.
    if (index < 1 || index > m_service->contactCount())
        return Status::notFound(QStringLiteral("There is no contact item %1.").arg(index));
    out.oid = m_service->contactOid(index);
    out.categories = m_service->contactCategories(index);
    out.body = m_service->contactBody(index);
    return Status::ok();
}

Status PimAccess::contactCategories(int index, QString &out) const
{
    // The append below adds to what is there, so the old text has to go first; this also leaves
    // `out` empty when the index is refused.
    out.clear();
    return appendContactCategories(index, out);
}

Status PimAccess::appendContactCategories(int index, QString &out) const
{
    if (!m_service)
        return notLoggedOn();
    if (index < 1 || index > m_service->contactCount())
        return Status::notFound(QStringLiteral("There is no contact item %1.").arg(index));
    // Text already in `out` stays in front of the categories; a caller that reuses one string for
    // many contacts clears or cuts it itself.
    m_service->appendContactCategories(index, out);
    return Status::ok();
}

Status PimAccess::getItemFromOid(ObjectId oid, ContactItem &out) const
{
    if (!m_service)
        return notLoggedOn();
    // The position is looked up afresh on each call and goes through the range check of
    // contactItem, so a position outside 1..count comes back as NotFound.
    return contactItem(m_service->contactIndexOf(oid), out);
}

void PimAccess::putCategories(ContactRecord &record, const QString &categories)
{
    // Changes only the record in memory and needs no logon; the categories reach the store when
    // the caller writes the record.
    record.setText(device::CategoriesPropertyIdent, categories);
}

Status PimAccess::saveContact(const ContactItem &item)
{
    // Only the object id and the categories are passed on; a changed item.body is not stored by
    // this call.
    return m_service ? m_service->saveContactCategories(item.oid, item.categories) : notLoggedOn();
}

Status PimAccess::appointmentCount(int &count)
{
    // Zeroed first, so a caller that ignores the status reads 0 when not logged on.
    count = 0;
    return m_service ? m_service->appointmentCount(count) : notLoggedOn();
}

Status PimAccess::appointment(int index, AppointmentItem &out)
{
    return m_service ? m_service->appointment(index, out) : notLoggedOn();
}

Status PimAccess::saveAppointment(AppointmentItem &item)
{
    return m_service ? m_service->saveAppointment(item) : notLoggedOn();
}

Status PimAccess::removeAppointment(int index) { return m_service ? m_service->removeAppointment(index) : notLoggedOn(); }

Status PimAccess::allAppointments(std::vector<AppointmentItem> &out)
{
    out.clear();
    return m_service ? m_service->allAppointments(out) : notLoggedOn();
}

Status PimAccess::appointmentsBeginningWith(const QStringList &prefixes, std::vector<AppointmentItem> &out)
{
    // Emptied before the logon check, so results of an earlier search cannot be taken for those of
    // this one.
    out.clear();
    return m_service ? m_service->appointmentsBeginningWith(prefixes, out) : notLoggedOn();
}

Status PimAccess::appointmentById(std::int64_t id, AppointmentItem &out)
{
    return m_service ? m_service->appointmentById(id, out) : notLoggedOn();
}

Status PimAccess::removeAppointmentById(std::int64_t id)
{
    return m_service ? m_service->removeAppointmentById(id) : notLoggedOn();
}

bool PimAccess::displayAppointment(AppointmentItem &item, const QString &dateStyle) const
{
    // With no editor installed the first operand is already true, so the empty std::function is
    // never called (that would throw) and the item counts as confirmed.
    return !m_editors.appointment || m_editors.appointment(item, dateStyle);
}

Status PimAccess::taskCount(int &count)
{
    count = 0;
    return m_service ? m_service->taskCount(count) : notLoggedOn();
}

Status PimAccess::task(int index, TaskItem &out) { return m_service ? m_service->task(index, out) : notLoggedOn(); }

Status PimAccess::saveTask(TaskItem &item) { return m_service ? m_service->saveTask(item) : notLoggedOn(); }

Status PimAccess::removeTask(int index) { return m_service ? m_service->removeTask(index) : notLoggedOn(); }

Status PimAccess::allTasks(std::vector<TaskItem> &out)
{
    out.clear();
    return m_service ? m_service->allTasks(out) : notLoggedOn();
}

Status PimAccess::tasksBeginningWith(const QStringList &prefixes, std::vector<TaskItem> &out)
{
    out.clear();
    return m_service ? m_service->tasksBeginningWith(prefixes, out) : notLoggedOn();
}

Status PimAccess::taskById(std::int64_t id, TaskItem &out) { return m_service ? m_service->taskById(id, out) : notLoggedOn(); }

Status PimAccess::removeTaskById(std::int64_t id) { return m_service ? m_service->removeTaskById(id) : notLoggedOn(); }

bool PimAccess::displayTask(TaskItem &item, const QString &dateStyle) const
{
    return !m_editors.task || m_editors.task(item, dateStyle);
}

Status PimAccess::addItemToInfraredFolder(const ContactItem &item)
{
    if (!m_service)
        return notLoggedOn();
    // Only the object id is queued, so categories or body edited in `item` but not saved are not
    // carried along.
    m_service->queueForInfrared(item.oid);
    return Status::ok();
}

Status PimAccess::sendToInfrared(QStringList *written)
{
    if (!m_service)
        return notLoggedOn();
    // One contact at a time, so that a failure leaves exactly the contacts
    // not yet written in the queue.
    const QList<ObjectId> queue = m_service->infraredQueue();
    for (qsizetype i = 0; i < queue.size(); ++i) {
        if (Status status = m_device->infrared()->send({queue[i]}, written); !status) {
            // The service's queue is rebuilt from the local list, starting with the contact that
            // failed. If B fails in a queue of A, B, C, the queue becomes B, C in that order, and
            // A is not sent again.
            m_service->clearInfraredQueue();
            for (qsizetype j = i; j < queue.size(); ++j)
                m_service->queueForInfrared(queue[j]);
            return status;
        }
    }
    m_service->clearInfraredQueue();
    return Status::ok();
}

Status PimAccess::receiveFromInfrared(device::ReceiveReport &report)
{
    // Reset before the logon check, so the report never shows the counts of an earlier receive.
    report = device::ReceiveReport();
    if (!m_service)
        return notLoggedOn();
    return m_device->infrared()->receive(report);
}

Status PimAccess::addContacts(const std::vector<ContactRecord> &records)
{
    if (!m_service)
        return notLoggedOn();
    // Every record is encoded before the database is called, so that the whole set goes into a
    // single addMany.
    std::vector<QByteArray> encoded;
    encoded.reserve(records.size());
    for (const ContactRecord &record : records)
        encoded.push_back(record.encoded());
    return m_device->database()->addMany(encoded);
}

Status PimAccess::addContacts(const RecordArena &records)
{
    if (!m_service)
        return notLoggedOn();
    return m_device->database()->addMany(records);
}

Status PimAccess::notLoggedOn() const
{
    // Has a code other than NotFound, so callers can tell a missing logon from a missing item.
    return Status::error(Status::Code::InvalidArgument, QStringLiteral("Not logged on to the contact service."));
}
