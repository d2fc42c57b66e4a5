#pragma once

// The personal-information service: the folders of contact items, appointments
// and tasks, kept in the contacts database's file. Its contact items are the
// contacts database's records themselves, in the same order: item i + 1 is the
// record at position i. A contact item's categories text is a property of the
// record (an ident the field catalogue does not use), and its body text is the
// typed-text part of the record's note.

#include "data/ContactRecord.h"
#include "data/OleDate.h"
#include "data/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace device {

class ContactsDatabase;

// The record property that keeps a contact item's categories text.
inline constexpr std::uint16_t CategoriesPropertyIdent = PropId::Categories;

struct AppointmentData
{
    std::int64_t id = 0; // 0 until first saved
    QString subject;
    QString location;
    OleDate start = OleDate::noDate();
    OleDate end = OleDate::noDate();
    QString body;

    bool operator==(const AppointmentData &) const = default;
};

struct TaskData
{
    std::int64_t id = 0; // 0 until first saved
    QString subject;
    OleDate startDate = OleDate::noDate();
    OleDate dueDate = OleDate::noDate();
    bool complete = false;
    OleDate dateCompleted = OleDate::noDate();
    int importance = 1; // 0 low, 1 normal, 2 high
    QString body;

    bool operator==(const TaskData &) const = default;
};

class PimService
{
public:
    // `database` must outlive the service.
    explicit PimService(ContactsDatabase &database) : m_db(database) {}

    // Contact items, 1-based; precondition 1 <= index <= contactCount().
    int contactCount() const;
    ObjectId contactOid(int index) const;
    QString contactCategories(int index) const;
    // The same, appended to `out`.
    void appendContactCategories(int index, QString &out) const;
    QString contactBody(int index) const;
    // 1-based index of the contact item with this object id, or 0.
    int contactIndexOf(ObjectId oid) const;
    Status saveContactCategories(ObjectId oid, const QString &categories);

    // Appointments and tasks, 1-based in the order they were first saved.
    // The number of appointments, read anew; fails when they cannot be read.
    Status appointmentCount(int &count);
    Status appointment(int index, AppointmentData &out);
    // Stores a new appointment (id 0, given its id) or replaces a stored one;
    // replacing one that is no longer stored fails with NotFound and stores
    // nothing.
    Status saveAppointment(AppointmentData &item);
    Status removeAppointment(int index);
    // Every appointment of the folder in collection order, read by one query
    // (the positions of the index-based calls follow the same order
    // afterwards). On failure `out` is left empty.
    Status allAppointments(std::vector<AppointmentData> &out);
    // The appointments whose subject begins with one of `prefixes` (exactly,
    // case and blanks as they are; the empty prefix takes every one), each
    // once, in collection order. Each prefix is a range of the subject index,
    // so the cost follows the number found, not the folder's size (a file
    // SQLite keeps in UTF-16, which Telvane never makes, is read whole). The
    // index-based positions stay as they were. On failure `out` is left
    // empty.
    Status appointmentsBeginningWith(const QStringList &prefixes, std::vector<AppointmentData> &out);
    // The appointment stored under `id`; NotFound when there is none (deleted
    // meanwhile, perhaps by another program).
    Status appointmentById(std::int64_t id, AppointmentData &out);
    // Deletes the appointment stored under `id`, wherever it now stands in the
    // folder; NotFound when there is none.
    Status removeAppointmentById(std::int64_t id);

    // The number of tasks, read anew; fails when they cannot be read.
    Status taskCount(int &count);
    Status task(int index, TaskData &out);
    Status saveTask(TaskData &item);
    Status removeTask(int index);
    // The same four for tasks.
    Status allTasks(std::vector<TaskData> &out);
    Status tasksBeginningWith(const QStringList &prefixes, std::vector<TaskData> &out);
    Status taskById(std::int64_t id, TaskData &out);
    Status removeTaskById(std::int64_t id);

    // The infrared folder's queue of contacts waiting to be sent.
    void queueForInfrared(ObjectId oid) { m_infraredQueue.append(oid); }
    const QList<ObjectId> &infraredQueue() const { return m_infraredQueue; }
    void clearInfraredQueue() { m_infraredQueue.clear(); }

private:
    // Ids of a table's rows in collection order, re-read by every count.
    Status reloadIds(const char *table, std::vector<std::int64_t> &ids);
    // Re-reads `ids` after a write; on failure empties them (read anew later).
    void afterWrite(const char *table, std::vector<std::int64_t> &ids);
    static Status idAt(const std::vector<std::int64_t> &ids, int index, std::int64_t &id);
    // Deletes item `index` (1-based) of `table` ("appointments" or "tasks",
    // whose ids `ids` holds) in one transaction, then re-reads the ids.
    Status removeItem(const char *table, std::vector<std::int64_t> &ids, int index, const QString &failure);
    // Deletes the row `id` of `table` in one transaction, then re-reads the
    // ids; NotFound (with `gone`) when no such row is stored.
    Status removeRow(const char *table, std::vector<std::int64_t> &ids, std::int64_t id, const QString &failure,
                     const QString &gone);

    ContactsDatabase &m_db;
    std::vector<std::int64_t> m_appointmentIds;
    std::vector<std::int64_t> m_taskIds;
    QList<ObjectId> m_infraredQueue;
};

} // namespace device
