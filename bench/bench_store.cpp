// Store benchmarks.
//
// StartupScan/N: what the browser does at start for N contacts: open the data
// root's store (device and contact store) and read the last name, first name
// and company of every record through seek, readCurrent and text. The store
// file is built once per N, before the first timed run, in a temporary folder.

#include "bench/BenchRoots.h"
#include "data/ContactStore.h"
#include "data/DataRoot.h"
#include "data/FieldCatalogue.h"
#include "device/Device.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

void startupScan(benchmark::State &state, const std::shared_ptr<PreparedRoot> &prepared)
{
    const std::optional<QString> root = prepared->path();
    if (!root) {
        state.SkipWithError(qPrintable(prepared->status().message()));
        return;
    }
    for (auto _ : state) {
        device::Device device{DataRoot(*root)};
        ContactStore store;
        if (Status status = store.open(device); !status) {
            state.SkipWithError(qPrintable(status.message()));
            return;
        }
        const int count = store.recordCount();
        qsizetype characters = 0;
        for (int position = 0; position < count; ++position) {
            store.seekToPosition(position);
            if (Status status = store.readCurrent(); !status) {
                state.SkipWithError(qPrintable(status.message()));
                return;
            }
            const ContactRecord &record = store.currentRecord();
            const QString last = record.text(PropId::LastName);
            const QString first = record.text(PropId::FirstName);
            const QString company = record.text(PropId::Company);
            characters += last.size() + first.size() + company.size();
        }
        benchmark::DoNotOptimize(characters);
        state.counters["records"] = count;
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (const int count : {3000, 30000, 100000}) {
        auto prepared = std::make_shared<PreparedRoot>(count);
        const std::string name = "StartupScan/" + std::to_string(count);
        benchmark::RegisterBenchmark(name.c_str(), [prepared](benchmark::State &state) { startupScan(state, prepared); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
