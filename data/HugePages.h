#pragma once

#include <cstddef>

// Asks the system to back the large block [block, block + size) with huge
// pages where it offers them: filling tens of megabytes then costs a few dozen
// page faults instead of thousands, which a program that reads every contact
// at start feels. Only a hint: nothing changes where it is not honoured, and
// the parts of the block outside whole huge pages keep ordinary pages.
void preferHugePages(void *block, std::size_t size);
