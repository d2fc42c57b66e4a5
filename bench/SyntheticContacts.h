#pragma once

// Realistic made-up contacts for benchmarks, demos and tests.
//
// The output depends only on (count, seed): the generator uses std::mt19937,
// whose sequence the language fixes, and its own distributions on top of it
// (the standard library's distributions differ between implementations), so
// the same call gives the same contacts on every platform.

#include "data/ContactRecord.h"
#include "data/Status.h"

#include <cstdint>
#include <vector>

namespace device {
class Device;
}

// `count` contacts (none when count <= 0). They have names with and without
// accents, some a middle name, title or suffix; most a company, some only a
// company; a file-as name ("Last, First", or the company); telephones in several
// formats, some empty; e-mail and web addresses; home and business addresses;
// a categories text (device::CategoriesPropertyIdent) of 0 to 3 names; on some
// a birthday, an anniversary and a note (typed text, a zero byte, drawing bytes).
// The records carry no object id.
std::vector<ContactRecord> syntheticContacts(int count, std::uint32_t seed);

// Adds syntheticContacts(count, seed) to the contacts database of `device`
// (opening it when needed) in one transaction: all are stored or none.
Status fillStore(device::Device &device, int count, std::uint32_t seed);
