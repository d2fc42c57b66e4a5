#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// Runs `first` on this thread and `second` on a thread of its own at the same
// time, and returns when both are done; when no thread can be had, runs them
// one after the other here. The two must not touch the same data unguarded.
// For work over every contact that splits into two independent halves.
void runBoth(const std::function<void()> &first, const std::function<void()> &second);

// The number of threads worth giving work that splits into many independent
// parts: the processors there are, at most `most`, at least 1.
unsigned workerThreads(unsigned most);

// Runs work(part) for every part from 0 to parts - 1 at the same time: part 0
// on this thread, each other on a thread of its own; returns when all are
// done. A part no thread can be had for runs here, after the others started.
// The parts must not touch the same data unguarded. Costs a thread start for
// each part beyond the first, so the parts should be worth some microseconds.
void runParts(int parts, const std::function<void(int part)> &work);

// How many parts work over `items` entries is worth splitting into: 1 below
// `from` entries, else workerThreads(most).
int partsFor(std::size_t items, std::size_t from, int most);

// Runs `work(part)` for every part in [0, count) on `threads` threads of its
// own, and hands each part's result to `deliver(part, result)` on this thread
// in the order of the parts, each as soon as it and every part before it are
// done. At most twice as many parts as threads are worked on or wait ahead of
// the part to hand on next, so the results held stay bounded. `deliver`
// returns false to stop: no part is begun after that, the parts being worked
// on are finished and dropped. With one thread, or when no thread can be had,
// every part is worked on here, one after the other. `work` runs on several
// threads at once and must not touch shared data unguarded; `deliver` runs
// on this thread alone.
template<typename Result>
void runInOrder(std::size_t count, unsigned threads, const std::function<Result(std::size_t)> &work,
                const std::function<bool(std::size_t, Result &)> &deliver)
{
    const auto alone = [&](std::size_t from) {
        for (std::size_t part = from; part < count; ++part) {
            Result result = work(part);
            if (!deliver(part, result))
                return;
        }
    };
    if (threads <= 1 || count <= 1) {
        alone(0);
        return;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<Result>> results(count);
    std::size_t next = 0;   // the next part to begin
    std::size_t handed = 0; // the parts handed on
    bool stop = false;
    const std::size_t ahead = 2 * static_cast<std::size_t>(threads);
    const auto worker = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next >= count || next < handed + ahead; });
            if (stop || next >= count)
                return;
            const std::size_t part = next++;
            lock.unlock();
            Result result = work(part);
            lock.lock();
            results[part] = std::move(result);
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i)
            pool.emplace_back(worker);
    } catch (const std::system_error &) {
        // Fewer threads than asked for: those there are do the work.
    }
    if (pool.empty()) {
        alone(0);
        return;
    }
    for (std::size_t part = 0; part < count; ++part) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return results[part].has_value(); });
        Result result = std::move(*results[part]);
        results[part].reset();
        lock.unlock();
        const bool more = deliver(part, result);
        lock.lock();
        handed = part + 1;
        stop = !more;
        changed.notify_all();
        if (stop)
            break;
    }
    for (std::thread &thread : pool)
        thread.join();
}
