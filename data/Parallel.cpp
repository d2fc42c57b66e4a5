/*
 * Helpers that spread work over short-lived threads and give way to the calling thread when a
 * thread cannot be started. The calling thread takes a share itself and joins the helpers before
 * returning.
 */
#include "data/Parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

void runBoth(const std::function<void()> &first, const std::function<void()> &second)
{
    std::thread helper;
    try {
        helper = std::thread(second);
    } catch (const std::system_error &) {
        first();
        second();
        return;
    }
    first();
    helper.join();
}

unsigned workerThreads(unsigned most)
{
    // hardware_concurrency may report 0, which the lower bound turns into 1. With 8 processors,
    // most = 4 gives 4, and most = 0 gives 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, std::max(most, 1u));
}

void runParts(int parts, const std::function<void(int part)> &work)
{
    std::vector<std::thread> helpers;
    std::vector<int> unstarted;
    for (int part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(work, part);
        } catch (const std::system_error &) {
            unstarted.push_back(part);
        }
    }
    if (parts > 0)
        work(0);
    for (int part : unstarted)
        work(part);
    for (std::thread &helper : helpers)
        helper.join();
}

int partsFor(std::size_t items, std::size_t from, int most)
{
    if (items < from)
        return 1;
    return static_cast<int>(workerThreads(static_cast<unsigned>(std::max(most, 1))));
}
