#pragma once

// Data roots of synthetic contacts for benchmarks, built once per size.

#include "bench/SyntheticContacts.h"
#include "data/DataRoot.h"
#include "device/Device.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

inline constexpr std::uint32_t BenchSeed = 7;

// A data root holding a store of `count` synthetic contacts, made on first use
// and removed with the object.
class PreparedRoot
{
public:
    explicit PreparedRoot(int count) : m_count(count) {}

    // The root's path, or nothing when the store could not be built (status()
    // says why).
    std::optional<QString> path()
    {
        if (!m_dir) {
            m_dir = std::make_unique<QTemporaryDir>();
            device::Device device{DataRoot(m_dir->path())};
            m_status = m_dir->isValid() ? fillStore(device, m_count, BenchSeed)
                                        : Status::ioError(QStringLiteral("No temporary folder."));
        }
        if (!m_status)
            return std::nullopt;
        return m_dir->path();
    }
    const Status &status() const { return m_status; }

private:
    int m_count;
    std::unique_ptr<QTemporaryDir> m_dir;
    Status m_status;
};

// One prepared root per size, shared by every benchmark of a program.
inline PreparedRoot &preparedRoot(std::map<int, std::unique_ptr<PreparedRoot>> &roots, int count)
{
    auto &slot = roots[count];
    if (!slot)
        slot = std::make_unique<PreparedRoot>(count);
    return *slot;
}
