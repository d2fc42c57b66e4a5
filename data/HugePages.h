#pragma once

#include <cstddef>

// Asks the system to back the large block [block, block + size) with huge
// pages where it offers them: filling tens of megabytes then costs a few dozen
// page faults instead of thousands, which a program that reads every contact
// at start feels. Only a hint: nothing changes where it is not honoured, and
// the parts of the block outside whole huge pages keep ordinary pages.
void preferHugePages(void *block, std::size_t size);

// Gives the memory of the whole pages within [block, block + size) back to
// the system: for a large buffer of one's own that is read from front to
// back and whose passed bytes are never read again (they would read as
// zeros), so that its memory shrinks as it is read. The buffer stays one's
// own, to free as ever.
void releasePages(const void *block, std::size_t size);
