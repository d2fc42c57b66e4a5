#include "data/Parallel.h"

#include <system_error>
#include <thread>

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
    return std::clamp(std::thread::hardware_concurrency(), 1u, std::max(most, 1u));
}
