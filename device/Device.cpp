/*
 * Opens one data root's contacts database, either on the calling thread or on one started earlier,
 * and builds the two services on top of it. Both routes run openDatabase(); open() then collects
 * the outcome, keeps it for later calls and creates the services itself.
 */
#include "device/Device.h"

#include "device/ContactsDatabase.h"
#include "device/InfraredFolder.h"
#include "device/PimService.h"

#include <QDir>

namespace device {

Device::Device(DataRoot root) : m_root(std::move(root)) {}

Device::~Device()
{
    // The background open writes m_database through `this`, so it has to end before the members
    // go.
    if (m_opening.valid())
        m_opening.wait();
}

Status Device::open()
{
    // get() empties the future, so a later call takes the other branch and returns the stored
    // status.
    if (m_opening.valid()) {
        m_openStatus = m_opening.get();
    } else {
        if (m_tried)
            return m_openStatus;
        m_tried = true;
        m_openStatus = openDatabase();
    }
    if (m_openStatus && !m_pim) {
        m_pim = std::make_unique<PimService>(*m_database);
        m_infrared = std::make_unique<InfraredFolder>(m_root, *m_database);
    }
    return m_openStatus;
}

void Device::openInBackground()
{
    if (m_tried)
        return;
    m_tried = true;
    m_opening = std::async(std::launch::async, [this] { return openDatabase(); });
}

Status Device::openDatabase()
{
    if (!QDir().mkpath(m_root.path()) || !QDir().mkpath(m_root.documentsDir()))
        return Status::ioError(QStringLiteral("The data folder \"%1\" could not be created.").arg(m_root.path()));
    // m_readNone wins when both load flags are set.
    return ContactsDatabase::open(m_root.databaseFile(), m_database,
                                  m_checkAfterOpen ? ContactsDatabase::IntegrityCheck::AfterOpen
                                                   : ContactsDatabase::IntegrityCheck::BeforeOpen,
                                  m_readNone    ? ContactsDatabase::RecordLoad::None
                                  : m_listFirst ? ContactsDatabase::RecordLoad::ListFirst
                                                : ContactsDatabase::RecordLoad::Whole);
}

} // namespace device
