#pragma once

#include "data/ContactRecord.h"
#include "data/Status.h"
#include "data/StoreChanges.h"

#include <optional>
#include <vector>

struct ContactChange;

namespace device {
class Device;
class ContactsDatabase;
}

// The program's layer over the contacts database: one open database, a cursor
// position in the database's own order, and the shared record that receives
// every read.
//
// Order of use: seek, readCurrent, then read values from currentRecord(); a
// writing command sets values on a record and rewrites or adds it.
class ContactStore
{
public:
    ContactStore() = default;
    ContactStore(const ContactStore &) = delete;
    ContactStore &operator=(const ContactStore &) = delete;

    // Opens the contacts database of `device` (opening the device's file when
    // that has not happened yet). `device` must outlive the store.
    Status open(device::Device &device);
    bool isOpen() const { return m_db != nullptr; }
    void close();
    // True when the file could only be opened for reading; every write then
    // fails with a ReadOnly status that says why.
    bool isReadOnly() const;
    // The sentence that tells the user the contacts are read-only; empty when
    // they are not (or the store is not open).
    QString readOnlyNotice() const;

    // Number of records now held.
    int recordCount() const;
    // Positions the cursor; false (cursor unchanged) when out of range.
    bool seekToPosition(int position);
    // Steps one record on; false when that passes the last record.
    bool seekNext();
    int position() const { return m_position; }

    // Reads the record at the cursor into the shared record, replacing what it
    // held: the whole record, card extras included (while the store holds it
    // in part, one indexed read of the file). Fails (shared record emptied)
    // when the cursor is on no record.
    Status readCurrent();
    ContactRecord &currentRecord() { return m_current; }
    // A look at the record at `position` without copying it: the fast way for
    // code that visits every contact. Valid until the contacts next change
    // (a write or refresh()) or the whole records are taken in; an empty view
    // when out of range or not open. While the store holds only the list
    // forms (the program's start, see device::ContactsDatabase::open) the
    // first call waits for the whole records; the view lacks the card
    // extras, which readCurrent() gives.
    RecordView recordAt(int position) const;
    // What the list, the sorts and the category filter read (data/ListForm.h):
    // the same as recordAt() for those properties, and never waits.
    RecordView listRecordAt(int position) const;
    // Starts reading the whole records when the store holds only the list
    // forms (nothing otherwise); takeWholeRecords() takes them in once read,
    // without waiting, positions and revision unchanged: true once the store
    // holds them.
    void startReadingWholeRecords();
    bool takeWholeRecords();
    // Starts loading the record at `position` into the processor's cache, for
    // a loop that will look at it soon; changes nothing.
    void prefetch(int position) const;
    // The step before prefetch(), a few records earlier: starts loading where
    // the record lies, so that prefetch() itself does not wait.
    void prefetchPlace(int position) const;
    const ContactRecord &currentRecord() const { return m_current; }

    // Replaces the stored record of `record.oid()` with `record`, whole.
    Status rewrite(const ContactRecord &record);
    // Changes the contact of `oid` by `change` alone, in one write: the record
    // is read as the file holds it inside the write's transaction (another
    // program's changes included), the change is applied to it and it is
    // written back, so every property the change does not name keeps its
    // stored value. A contact deleted meanwhile fails with NotFound and is
    // never made again. The shared record is left as it was.
    Status rewriteById(ObjectId oid, const ContactChange &change);
    // Stores `record` as a new record, which comes last; gives its object id.
    Status add(const ContactRecord &record, ObjectId &oid);
    // Removes the record with this object id.
    Status remove(ObjectId oid);
    // Position of a record, or -1 when no record has this object id.
    int positionOf(ObjectId oid) const;
    // Object id of the record at `position`; 0 when out of range.
    ObjectId oidAt(int position) const;
    // The outcome of the check of every page of the file, which may run after
    // the open (see device::ContactsDatabase::open): nothing while it runs,
    // then ok or the damage in words fit to show. Ok when not open.
    std::optional<Status> integrity() const;
    // The count of changes the contacts have taken in, whoever made them:
    // equal revisions mean the same contacts in the same order.
    std::uint64_t revision() const;
    // The count of times the contacts were read again because another
    // program had changed the file (a part of revision()).
    std::uint64_t outsideReads() const;
    // The changes made to the contacts from revision `from` to revision(), in
    // order, when this program's writes through this store's database made
    // them all and they were few; nothing otherwise (see
    // device::ContactsDatabase::changesSince). Costs nothing worth counting.
    std::optional<std::vector<StoreChange>> changesSince(std::uint64_t from) const;
    // Re-reads the contacts when another program changed the file since they
    // were last read; then revision() grows and positions may move (object ids
    // stay). When nothing changed this costs one query of the file's data
    // version. On failure the contacts held stay as they were.
    Status refresh();

private:
    Status notOpen() const;

    device::ContactsDatabase *m_db = nullptr; // owned by the device
    int m_position = 0;
    ContactRecord m_current;
};
