/*
 * Syncs the jobs in order on the thread and keeps two things for the window behind one mutex: the
 * current position, replaced by each report, and the outcome, which grows after each account. An
 * account that fails is noted and the loop goes on to the next; a device that cannot be opened or
 * a cancel ends the run early.
 */
#include "sync/SyncRun.h"

#include "device/ContactsDatabase.h"
#include "device/Device.h"

#include <utility>

namespace carddav {

SyncRun::SyncRun(DataRoot root, std::vector<Job> jobs, QObject *parent)
    : QThread(parent), m_root(std::move(root)), m_jobs(std::move(jobs))
{
    m_control.progress = [this](const device::SyncAccount &account, const SyncProgress &progress) {
        report(accountLabel(account), progress);
    };
}

SyncRun::~SyncRun()
{
    // A QThread must not be destroyed while its thread runs, and run() works on the members, so
    // they have to outlast it.
    cancel();
    wait();
}

SyncRun::Where SyncRun::where()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_told = false;
    return m_where;
}

SyncOutcome SyncRun::outcome() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_outcome;
}

void SyncRun::report(const QString &account, const SyncProgress &progress)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_where = Where{account, progress};
        // Of three reports before the next where(), the first emits and the other two only replace
        // m_where, so the reader still gets the latest position.
        if (std::exchange(m_told, true))
            return;
    }
    // Emitted after the lock is released: a directly connected slot that calls where() would
    // otherwise deadlock on the mutex.
    emit progressed();
}

void SyncRun::run()
{
    device::Device device(m_root);
    if (const Status opened = device.open(); !opened) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_outcome.failures << opened.message();
        return;
    }
    const device::SyncLedger ledger(*device.database());
    for (Job &job : m_jobs) {
        if (m_control.isCancelled())
            break;
        device::SyncAccount account;
        const Status read = ledger.account(job.account, account);
        if (read)
            syncOne(*device.database(), account, job);
        else if (read.code() != Status::Code::NotFound) { // one removed meanwhile is left out
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_outcome.failures << read.message();
        }
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_outcome.cancelled = m_control.isCancelled();
}

void SyncRun::syncOne(device::ContactsDatabase &database, const device::SyncAccount &account, Job &job)
{
    QString password = std::exchange(job.password, QString());
    report(accountLabel(account), SyncProgress{});
    SyncSummary summary;
    const Status status = syncAccount(database, account, password, m_control, summary);
    password.clear();
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A cancelled account still adds its counts here, though below it is not listed as a failure.
    m_outcome.summary.add(summary);
    if (!status && status.code() != Status::Code::Cancelled)
        m_outcome.failures << accountFailure(account, status);
}

} // namespace carddav
