/*
 * Runs one sync at a time and keeps m_run pointing at it, which is the sign for both runShown and
 * tick() that the place is taken. A shown sync is owned by runShown and lives through that call; a
 * background one is owned by m_background from tick() until backgroundEnded. Both end alike: m_run
 * is cleared, the accounts are noted as tried, and the view is refreshed.
 */
#include "sync/ui/SyncRunner.h"

#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "widgets/Prompter.h"

#include <QDeadlineTimer>

#include <algorithm>

SyncRunner::SyncRunner(device::Device &device, Prompter &prompter, std::function<void()> refresh)
    : m_device(device), m_prompter(prompter), m_refresh(std::move(refresh))
{
    // Schedule times are milliseconds since this point, matching the 0 that m_schedule is built
    // with.
    m_clock.start();
}

SyncRunner::~SyncRunner()
{
    if (m_background && !stop(*m_background)) {
        // Left to end with the program: it holds nothing of the window's.
        disconnect(m_background.get(), nullptr, this, nullptr);
        // Destroying a QThread that is still running aborts the program, so ownership is given up
        // instead.
        static_cast<void>(m_background.release());
    }
}

bool SyncRunner::stop(carddav::SyncRun &run)
{
    run.cancel();
    return run.wait(QDeadlineTimer(StopWait));
}

void SyncRunner::noteSynced(const std::vector<carddav::SyncRun::Job> &jobs)
{
    for (const carddav::SyncRun::Job &job : jobs)
        m_schedule.synced(job.account, now());
}

std::optional<carddav::SyncOutcome> SyncRunner::runShown(std::vector<carddav::SyncRun::Job> jobs,
                                                         const std::function<void(carddav::SyncRun &)> &show)
{
    if (m_run)
        return std::nullopt;
    // The jobs are moved into the run, so the account ids are copied first, without the passwords.
    std::vector<carddav::SyncRun::Job> noted;
    for (const carddav::SyncRun::Job &job : jobs)
        noted.push_back({job.account, QString()});
    auto run = std::make_unique<carddav::SyncRun>(m_device.root(), std::move(jobs));
    // Set before `show`, whose dialog runs an event loop in which tick() may be called.
    m_run = run.get();
    show(*run);
    if (!run->isFinished() && !stop(*run))
        static_cast<void>(run.release()); // left to end with the program, as above
    // Read through m_run, since `run` is null if it was released just above. A run that has not
    // finished is reported as cancelled.
    carddav::SyncOutcome outcome = m_run->outcome();
    if (!m_run->isFinished())
        outcome.cancelled = true;
    m_run = nullptr;
    noteSynced(noted);
    m_refresh();
    return outcome;
}

void SyncRunner::tick()
{
    device::ContactsDatabase *database = m_device.database();
    if (m_run || m_looking || m_held > 0 || !database)
        return;
    std::vector<device::SyncAccount> accounts;
    if (!device::SyncLedger(*database).accounts(accounts))
        return;
    const std::vector<std::int64_t> due = m_schedule.due(accounts, now());
    if (due.empty())
        return;
    // The secret store answers in a local loop that takes no user input; the
    // next look meanwhile finds this one under way.
    m_looking = true;
    m_backgroundJobs.clear();
    m_failedBefore.clear();
    std::vector<carddav::SyncRun::Job> jobs;
    for (const device::SyncAccount &account : accounts) {
        if (std::find(due.begin(), due.end(), account.id) == due.end())
            continue;
        // Noted for each due account, with or without a password; otherwise an account with no
        // kept password would stay due and be looked up again at every tick.
        m_backgroundJobs.push_back({account.id, QString()});
        QString password;
        // The empty prompt means nobody is asked. NotFound is passed over in silence, other
        // failures are collected for tellBackground.
        const Status kept = carddav::passwordOf(account, carddav::PasswordPrompt(), password);
        if (kept)
            jobs.push_back({account.id, std::move(password)});
        else if (kept.code() != Status::Code::NotFound)
            m_failedBefore << carddav::accountFailure(account, kept);
    }
    m_looking = false;
    if (jobs.empty()) {
        noteSynced(m_backgroundJobs);
        tellBackground(carddav::SyncOutcome{});
        return;
    }
    m_background = std::make_unique<carddav::SyncRun>(m_device.root(), std::move(jobs));
    m_run = m_background.get();
    // Connected before the start so that a very short run cannot end unseen.
    connect(m_run, &QThread::finished, this, &SyncRunner::backgroundEnded);
    m_run->start();
}

void SyncRunner::backgroundEnded()
{
    const std::unique_ptr<carddav::SyncRun> run = std::move(m_background);
    m_run = nullptr;
    // `finished` is emitted shortly before the thread has really ended, and `run` is destroyed on
    // return, so the end must be awaited.
    run->wait();
    noteSynced(m_backgroundJobs);
    m_refresh();
    tellBackground(run->outcome());
}

void SyncRunner::tellBackground(const carddav::SyncOutcome &outcome)
{
    carddav::SyncOutcome told = outcome;
    told.failures = m_failedBefore + told.failures;
    if (told.failures.isEmpty()) {
        m_lastTold.clear();
        return;
    }
    const QString failures = told.failures.join(u'\n');
    // Compared as text: failures "A" then "A" are told once, "A" then "B" twice, and "A", none,
    // "A" twice, because the clean sync clears m_lastTold.
    if (failures == m_lastTold)
        return;
    m_lastTold = failures;
    m_prompter.information(carddav::outcomeMessage(told));
}
