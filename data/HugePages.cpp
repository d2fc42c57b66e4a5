/*
 * Both functions round a block inward to page boundaries and hand madvise only the pages wholly
 * inside it, ignoring its result.
 */
#include "data/HugePages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

void preferHugePages(void *block, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t Huge = 2 * 1024 * 1024;
    // A 3 MiB block at address 1 MiB gives 2 MiB to 4 MiB: one huge page.
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(Huge - 1);
    if (end > start)
        static_cast<void>(madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE));
#else
    static_cast<void>(block);
    static_cast<void>(size);
#endif
}

void releasePages(const void *block, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounding outward would zero neighbouring bytes that share an edge page.
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(page - 1);
    if (end > start)
        static_cast<void>(madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED));
}
