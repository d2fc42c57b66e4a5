#pragma once

#include "data/DataRoot.h"
#include "data/Status.h"

#include <future>
#include <memory>

namespace device {

class ContactsDatabase;
class InfraredFolder;
class PimService;

// This machine's stand-in for the handheld's services, for one data root: the
// contacts database and the personal-information service over the same file.
// The contact store and the personal-information access both reach the file
// through one Device, so they always see the same contacts in the same order.
class Device
{
public:
    explicit Device(DataRoot root);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    const DataRoot &root() const { return m_root; }

    // Opens the database file, creating the data root and the file when they are
    // missing. Idempotent: a second call returns the first call's outcome.
    // After openInBackground(), waits for that open and gives its outcome.
    Status open();
    // Starts the open of the database file on a thread of its own, so that
    // it runs while the program starts; open() takes its outcome. Nothing
    // when open() already ran. The flags below must be set before.
    void openInBackground();
    // Lets open() leave the integrity check of the contacts file to a second
    // connection that runs it while the program starts (see
    // ContactsDatabase::open); the program asks for this, tools and tests
    // keep the check before the open. Set before open().
    void checkIntegrityAfterOpen(bool after) { m_checkAfterOpen = after; }
    // Lets open() read and hold none of the contacts (see
    // ContactsDatabase::open, RecordLoad::None): for a command that only adds
    // contacts. Set before open().
    void readNoContacts(bool none) { m_readNone = none; }
    // Lets open() read only the contacts' list forms, the whole records
    // following on a thread (see ContactsDatabase::open, RecordLoad): what
    // the program's window asks for. Set before open().
    void readListFormsFirst(bool first) { m_listFirst = first; }
    bool isOpen() const { return m_database != nullptr; }
    // Null until open() has succeeded. Owned by the Device.
    ContactsDatabase *database() const { return m_database.get(); }
    PimService *pim() const { return m_pim.get(); }
    // The beam folders of the data root over the database; null until open()
    // has succeeded. Owned by the Device.
    InfraredFolder *infrared() const { return m_infrared.get(); }

private:
    // The open's work that may run on another thread: the folders and the
    // database.
    Status openDatabase();

    DataRoot m_root;
    bool m_tried = false;
    bool m_checkAfterOpen = false;
    bool m_readNone = false;
    bool m_listFirst = false;
    Status m_openStatus;
    std::future<Status> m_opening; // openInBackground()'s open, until open() takes it
    std::unique_ptr<ContactsDatabase> m_database;
    std::unique_ptr<PimService> m_pim;
    std::unique_ptr<InfraredFolder> m_infrared;
};

} // namespace device
