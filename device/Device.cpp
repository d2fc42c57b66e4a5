#include "device/Device.h"

#include "device/ContactsDatabase.h"
#include "device/InfraredFolder.h"
#include "device/PimService.h"

#include <QDir>

namespace device {

Device::Device(DataRoot root) : m_root(std::move(root)) {}

Device::~Device() = default;

Status Device::open()
{
    if (m_tried)
        return m_openStatus;
    m_tried = true;
    if (!QDir().mkpath(m_root.path()) || !QDir().mkpath(m_root.documentsDir())) {
        m_openStatus = Status::ioError(QStringLiteral("The data folder \"%1\" could not be created.").arg(m_root.path()));
        return m_openStatus;
    }
    m_openStatus = ContactsDatabase::open(m_root.databaseFile(), m_database,
                                          m_checkAfterOpen ? ContactsDatabase::IntegrityCheck::AfterOpen
                                                           : ContactsDatabase::IntegrityCheck::BeforeOpen,
                                          m_listFirst ? ContactsDatabase::RecordLoad::ListFirst
                                                      : ContactsDatabase::RecordLoad::Whole);
    if (m_openStatus) {
        m_pim = std::make_unique<PimService>(*m_database);
        m_infrared = std::make_unique<InfraredFolder>(m_root, *m_database);
    }
    return m_openStatus;
}

} // namespace device
