#pragma once

// The program's access to the personal-information service: logon, the default
// folders, the contact items (categories and body), appointments, tasks and the
// infrared folder. Collections are 1-based.
//
// Item editing is done by other parts of the program; it plugs in through the
// seam below (ItemEditors). Without it, Display leaves the item as it is. The
// infrared calls go through the device's beam folders (device/InfraredFolder).

#include "data/ContactRecord.h"
#include "data/RecordArena.h"
#include "data/Status.h"
#include "device/PimService.h"

#include <functional>
#include <vector>

namespace device {
class Device;
struct ReceiveReport;
}

// Folder numbers of the default folders.
enum class PimFolderId { Calendar = 9, Contacts = 10, Tasks = 13, Infrared = 102 };

// A contact item: the categories text and note text of one contact.
struct ContactItem
{
    ObjectId oid = 0;
    QString categories; // comma-separated category names
    QString body;       // the typed text of the contact's note
};

using AppointmentItem = device::AppointmentData;
using TaskItem = device::TaskData;

// Editors that Display opens, showing their dates in the date style given
// ("USA" or "EURO", see data/DateStyle.h); each returns when the user closes
// it, true when the user confirmed (the item then holds the edited values),
// false when the user cancelled (the item is left exactly as it was).
struct ItemEditors
{
    std::function<bool(AppointmentItem &, const QString &dateStyle)> appointment;
    std::function<bool(TaskItem &, const QString &dateStyle)> task;
};

class PimAccess
{
public:
    // Logs on to the service of `device`; fails when its store cannot be
    // opened. `device` must outlive this object.
    Status logon(device::Device &device);
    bool isLoggedOn() const { return m_service != nullptr; }

    // Checks that a default folder can be had: fails when not logged on or when
    // the number is not one of the four folders.
    Status getDefaultFolder(int folderNumber) const;

    // Contact items. Item i (1-based) is the contact at store position i - 1.
    int contactCount() const;
    Status contactItem(int index, ContactItem &out) const;
    // Only the categories text of contact item `index` (what list builds need).
    Status contactCategories(int index, QString &out) const;
    // The same, appended to `out` (whose memory is reused): the fast way for
    // code that reads every contact's categories.
    Status appendContactCategories(int index, QString &out) const;
    Status getItemFromOid(ObjectId oid, ContactItem &out) const;
    // Stores the item's categories (put_Categories then Save).
    Status saveContact(const ContactItem &item);
    // Puts a contact's categories into `record`, the contact's record about to
    // be written, so that the record and its categories are stored in one
    // write.
    static void putCategories(ContactRecord &record, const QString &categories);

    // Calendar folder.
    Status appointmentCount(int &count);
    Status appointment(int index, AppointmentItem &out);
    // A new, unsaved item (Add).
    AppointmentItem addAppointment() const { return AppointmentItem(); }
    Status saveAppointment(AppointmentItem &item);
    Status removeAppointment(int index);
    // Every appointment of the folder in collection order, by one read; on
    // failure `out` is empty.
    Status allAppointments(std::vector<AppointmentItem> &out);
    // The appointments whose subject begins with one of `prefixes`, in
    // collection order, found through the subject index (see
    // device::PimService::appointmentsBeginningWith); on failure `out` is
    // empty.
    Status appointmentsBeginningWith(const QStringList &prefixes, std::vector<AppointmentItem> &out);
    // The appointment stored under `id` (AppointmentItem::id); NotFound when
    // it was deleted meanwhile.
    Status appointmentById(std::int64_t id, AppointmentItem &out);
    // Deletes the appointment stored under `id`, whatever changed in the
    // folder since it was read; NotFound when it is no longer stored.
    Status removeAppointmentById(std::int64_t id);
    // Opens `item` in the appointment editor, its dates in `dateStyle`; true
    // when the user confirmed it, false when the user cancelled. Without an
    // editor installed the item stays as it is and counts as confirmed.
    bool displayAppointment(AppointmentItem &item, const QString &dateStyle) const;

    // Task folder.
    Status taskCount(int &count);
    Status task(int index, TaskItem &out);
    TaskItem addTask() const { return TaskItem(); }
    Status saveTask(TaskItem &item);
    Status removeTask(int index);
    // The same five for tasks.
    Status allTasks(std::vector<TaskItem> &out);
    Status tasksBeginningWith(const QStringList &prefixes, std::vector<TaskItem> &out);
    Status taskById(std::int64_t id, TaskItem &out);
    Status removeTaskById(std::int64_t id);
    bool displayTask(TaskItem &item, const QString &dateStyle) const;

    // Adds `records` (object ids ignored) as new contacts after the stored
    // ones, in order, in one transaction: all of them are stored or, on
    // failure, none.
    Status addContacts(const std::vector<ContactRecord> &records);
    // The same for the records an arena holds (the compact form of many).
    Status addContacts(const RecordArena &records);

    // Infrared folder.
    // Queues the item's contact for the next send.
    Status addItemToInfraredFolder(const ContactItem &item);
    // Writes every queued contact into the outbox (see
    // device::InfraredFolder::send), in queued order. `written` (when not
    // null) gets the paths of the files written. The queue empties on
    // success; after a failure it keeps the contacts not yet written (the
    // ones written before it are not sent again).
    Status sendToInfrared(QStringList *written = nullptr);
    // Receives every contact waiting in the inbox (see
    // device::InfraredFolder::receive); `report` tells what came in.
    Status receiveFromInfrared(device::ReceiveReport &report);

    void setItemEditors(ItemEditors editors) { m_editors = std::move(editors); }

private:
    Status notLoggedOn() const;

    device::Device *m_device = nullptr;       // set by a successful logon
    device::PimService *m_service = nullptr; // owned by the device
    ItemEditors m_editors;
};
