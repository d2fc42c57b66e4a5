// What the window adds around each sync of its own.
//
// SyncRunOpen/N: a sync of no account run as the window runs one
// (carddav::SyncRun) over a data root of N contacts that the window holds
// open meanwhile: the thread started, its own device opened on the file
// (the check of every page before the open, the contacts read), nothing
// synced, the thread ended. Each sync in the window pays this before its
// requests; the requests and the store's writes are syncAccount's (see the
// figures of the sync itself).

#include "bench/BenchMain.h"
#include "bench/BenchRoots.h"
#include "device/Device.h"
#include "sync/SyncRun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

PreparedRoots roots;

void syncRunOpen(benchmark::State &state)
{
    PreparedRoot &prepared = preparedRoot(roots, int(state.range(0)));
    const std::optional<QString> root = prepared.path();
    if (!root) {
        state.SkipWithError(qPrintable(prepared.status().message()));
        return;
    }
    // The window's own connection, open all along.
    device::Device window{DataRoot(*root)};
    if (Status opened = window.open(); !opened) {
        state.SkipWithError(qPrintable(opened.message()));
        return;
    }
    for (auto _ : state) {
        carddav::SyncRun run(DataRoot(*root), {});
        run.start();
        run.wait();
        if (!run.outcome().failures.isEmpty()) {
            state.SkipWithError(qPrintable(run.outcome().failures.join(u' ')));
            return;
        }
    }
    state.counters["records"] = double(state.range(0));
}

} // namespace

BENCHMARK(syncRunOpen)->Name("SyncRunOpen")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return runRegisteredBenchmarks(argc, argv);
}
