#pragma once

// The window's syncs, one at a time: the Sync command's, shown in its
// progress dialog, and the ones the window starts by itself for the
// accounts that sync every N minutes or at start (sync/SyncSchedule), which
// run in the background, with no dialog, and only with a password the
// secret store keeps (they never ask). Never two at once: while one runs,
// another is refused (the command says so) or waits for the next look.
//
// Each sync runs on a thread of its own (carddav::SyncRun) over its own
// connection to the contacts file; the passwords are found before it starts,
// on the window's thread. When one ends, the list is brought in line with
// the store (the `refresh` given, the view's look at the file), and a
// background sync that failed says so in the same message the command would
// show; the same failures are not told again before a sync that did not fail.
//
// The runner goes with the window: a sync still running is stopped and
// waited for, at most StopWait; one that has not ended by then is left to
// end with the program (what it stored stays, as after any stop).

#include "sync/SyncRun.h"
#include "sync/SyncSchedule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Prompter;

namespace device {
class Device;
}

class SyncRunner final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds StopWait{10000};

    // `device` is the window's (its data root; its store, where the accounts
    // are read) and `prompter` the window's; both must outlive the runner.
    SyncRunner(device::Device &device, Prompter &prompter, std::function<void()> refresh);
    ~SyncRunner() override;
    SyncRunner(const SyncRunner &) = delete;
    SyncRunner &operator=(const SyncRunner &) = delete;

    device::Device &device() const { return m_device; }
    Prompter &prompter() const { return m_prompter; }
    bool isBusy() const { return m_run != nullptr; }

    // Runs `jobs` while `show` shows it: `show` gets the run, not yet
    // started, starts it and returns when the user has seen it end (the
    // progress dialog closes by itself). A run still going on then is stopped
    // and waited for. The list is brought in line with the store before the
    // outcome is given. Nothing while another sync runs.
    std::optional<carddav::SyncOutcome> runShown(std::vector<carddav::SyncRun::Job> jobs,
                                                 const std::function<void(carddav::SyncRun &)> &show);

    // While a Hold lives the runner starts no sync by itself: a command is
    // asking for passwords before its own sync.
    class Hold final
    {
    public:
        explicit Hold(SyncRunner &runner) : m_runner(runner) { ++m_runner.m_held; }
        ~Hold() { --m_runner.m_held; }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        SyncRunner &m_runner;
    };

    // The window's look, once a second: when no sync runs, starts one in the
    // background for the accounts due whose password the secret store keeps
    // (an account it keeps none for waits for its next turn). Reads the
    // accounts (one small query); asks the secret store only for an account
    // that is due.
    void tick();

private:
    qint64 now() const { return m_clock.elapsed(); }
    void backgroundEnded();
    // Tells a background sync's failures, unless they are the ones told last.
    void tellBackground(const carddav::SyncOutcome &outcome);
    // Every job's account was synced or tried now.
    void noteSynced(const std::vector<carddav::SyncRun::Job> &jobs);
    // Stops `run` and waits for it, at most StopWait; false when it still runs.
    static bool stop(carddav::SyncRun &run);

    device::Device &m_device;
    Prompter &m_prompter;
    std::function<void()> m_refresh;
    QElapsedTimer m_clock;
    carddav::SyncSchedule m_schedule{0};
    carddav::SyncRun *m_run = nullptr;                  // the one running, shown or in the background
    std::unique_ptr<carddav::SyncRun> m_background;     // owns a background run
    std::vector<carddav::SyncRun::Job> m_backgroundJobs;
    QStringList m_failedBefore; // the background sync's accounts that failed before it began
    QString m_lastTold;         // the background failures told last
    bool m_looking = false;     // tick() is asking the secret store
    int m_held = 0;             // Holds living
};
