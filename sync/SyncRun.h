#pragma once

// One sync of some accounts on a thread of its own, for the window: the
// window's thread stays free to paint and to take the user's input while the
// requests and the store's writes run here. The thread opens the contacts
// file of the data root for itself (a device of its own, never the window's
// connection from another thread), so to the window its writes are another
// writer's, which the window's look at the file brings into the list.
//
// The accounts are synced one after the other with syncAccount, all under
// one SyncControl: cancel() ends the request in progress and skips the
// accounts not yet begun; what was stored stays (see sync/SyncEngine.h).
// Start it with start(); the signal finished() tells that it ended.

#include "data/DataRoot.h"
#include "sync/SyncAccounts.h"
#include "sync/SyncReport.h"

#include <QString>
#include <QThread>

#include <cstdint>
#include <mutex>
#include <vector>

namespace carddav {

class SyncRun final : public QThread
{
    Q_OBJECT

public:
    // One account to sync, by its id, and its password. The password is
    // found before (the secret store is asked on the application's thread,
    // see sync/Credentials.h), so a stop never waits on the store.
    struct Job
    {
        std::int64_t account = 0;
        QString password;
    };

    // Where the sync is: the account (accountLabel) and its progress.
    struct Where
    {
        QString account;
        SyncProgress progress;
    };

    // The sync of `jobs`, in their order, on the contacts file of `root`. An
    // account removed before its turn is left out.
    SyncRun(DataRoot root, std::vector<Job> jobs, QObject *parent = nullptr);
    // Stops the sync and waits for it when it still runs.
    ~SyncRun() override;

    // Stops it: the request in progress ends, the accounts not yet begun are
    // skipped, what was stored stays. Any thread, any time.
    void cancel() { m_control.cancel(); }
    bool isCancelled() const { return m_control.isCancelled(); }

    // Where the sync is now, from any thread. Reading it lets the next
    // change send progressed() again.
    Where where();

    // What it did; whole once finished() was sent.
    SyncOutcome outcome() const;

signals:
    // Where the sync is has changed; sent on the sync's thread, once until
    // where() was read, so a fast sync never floods the window.
    void progressed();

protected:
    void run() override;

private:
    void report(const QString &account, const SyncProgress &progress);
    void syncOne(device::ContactsDatabase &database, const device::SyncAccount &account, Job &job);

    const DataRoot m_root;
    std::vector<Job> m_jobs; // their passwords are dropped as they are used
    SyncControl m_control;

    mutable std::mutex m_mutex; // guards what follows
    Where m_where;
    bool m_told = false; // progressed() sent and where() not read since
    SyncOutcome m_outcome;
};

} // namespace carddav
