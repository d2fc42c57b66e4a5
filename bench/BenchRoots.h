#pragma once

// Data roots of synthetic contacts for benchmarks, built once per size and
// kind of data.

#include "bench/SyntheticContacts.h"
#include "data/DataRoot.h"
#include "device/Device.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

inline constexpr std::uint32_t BenchSeed = 7;

// Where a benchmark's contacts come from.
enum class BenchData {
    Demo,     // records made directly (syntheticContacts), as the demo data
    Imported, // vCards as other programs write them, through the import (syntheticCards)
};

// The name of benchmark `base` on `data`: `base` itself on the demo data,
// "base/imported" on imported cards (so "FullBuild/3000" and
// "FullBuild/imported/3000" once the size is added).
inline std::string benchName(const std::string &base, BenchData data)
{
    return data == BenchData::Imported ? base + "/imported" : base;
}

// A data root holding a store of `count` synthetic contacts of `data`, made on
// first use and removed with the object.
class PreparedRoot
{
public:
    explicit PreparedRoot(int count, BenchData data = BenchData::Demo) : m_count(count), m_data(data) {}

    // The root's path, or nothing when the store could not be built (status()
    // says why).
    std::optional<QString> path()
    {
        if (!m_dir) {
            m_dir = std::make_unique<QTemporaryDir>();
            device::Device device{DataRoot(m_dir->path())};
            if (!m_dir->isValid())
                m_status = Status::ioError(QStringLiteral("No temporary folder."));
            else if (m_data == BenchData::Imported)
                m_status = importCards(device, m_count, BenchSeed);
            else
                m_status = fillStore(device, m_count, BenchSeed);
        }
        if (!m_status)
            return std::nullopt;
        return m_dir->path();
    }
    const Status &status() const { return m_status; }

private:
    int m_count;
    BenchData m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    Status m_status;
};

// One prepared root per size and data, shared by every benchmark of a program.
using PreparedRoots = std::map<std::pair<int, BenchData>, std::unique_ptr<PreparedRoot>>;
inline PreparedRoot &preparedRoot(PreparedRoots &roots, int count, BenchData data = BenchData::Demo)
{
    auto &slot = roots[{count, data}];
    if (!slot)
        slot = std::make_unique<PreparedRoot>(count, data);
    return *slot;
}
