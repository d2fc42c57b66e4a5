#pragma once

// Realistic made-up contacts for benchmarks, demos and tests.
//
// The output depends only on (count, seed): the generator uses std::mt19937,
// whose sequence the language fixes, and its own distributions on top of it
// (the standard library's distributions differ between implementations), so
// the same call gives the same contacts on every platform.

#include "data/ContactRecord.h"
#include "data/Status.h"

#include <QByteArray>
#include <QString>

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

// `count` made-up contacts as one vCard 3.0 file (CRLF lines folded at 75
// octets), written as phones and other address books export them rather than
// as Telvane writes: each card has a PRODID of its exporter, a UID, N, FN,
// ORG, two or three TEL with TYPE lists such as CELL,VOICE, EMAIL with
// TYPE=INTERNET, ADR, BDAY, CATEGORIES and a NOTE of a few lines; now and then
// a company without a person, an empty ORG or number, no e-mail, address,
// birthday or note. About 500 bytes a card; 100 000 cards take about 0.6 s
// to make, in one buffer of their size. Deterministic in (count, seed) like
// syntheticContacts, but other contacts than it gives.
QByteArray syntheticCards(int count, std::uint32_t seed);

// syntheticCards(count, seed) written to the file `path` (atomically, see
// device::writeFileAtomically); refused when they would be more than the
// 64 MiB an import reads from one file (over 130 000 cards or so).
Status writeSyntheticCards(const QString &path, int count, std::uint32_t seed);

// Imports syntheticCards(count, seed) into the store of `device` as the
// command line's --import does (exchange::importFiles on a file of them, in a
// temporary folder): all are stored, after the contacts already there, or none
// (and none is asked for with count <= 0). Costs what such an import costs,
// and the file's making and writing.
Status importCards(device::Device &device, int count, std::uint32_t seed);
