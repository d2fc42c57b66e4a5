// vCard exchange benchmarks, at 3 000 and 30 000 synthetic contacts.
//
// ImportVcards/N: a file of N cards (written once by our own writer, so every
// field of the synthetic contacts is in it) waiting in the inbox of a fresh
// data root is received: the file read whole, its cards read into records,
// the records added to the store in one transaction, the file moved to
// Inbox/Received. Making the data root and opening its store are not timed.
//
// ReadVcards/N: the cards of that file read into records, nothing stored.
//
// FoldedHead/M: one card whose head is M MiB long, folded at 75 octets as
// our own writer folds a long parameter value, read into a contact. The time
// grows with M, not with its square.
//
// ExportVcards/N: every contact of a store of N contacts written as one vCard
// 3.0 file: each record copied out of the open store, the cards written, the
// file written through a temporary file and renamed.

#include "bench/BenchMain.h"
#include "bench/BenchRoots.h"
#include "data/vcard/VCardCodec.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "device/Files.h"
#include "device/InfraredFolder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void importVcards(benchmark::State &state, int count)
{
    const std::vector<ContactRecord> contacts = syntheticContacts(count, BenchSeed);
    const QByteArray file = vcard::writeContacts(contacts);
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        std::optional<device::Device> device;
        device.emplace(DataRoot(dir.path()));
        const DataRoot &root = device->root();
        QDir().mkpath(root.inboxDir());
        QFile out(root.inboxDir() + QStringLiteral("/contacts.vcf"));
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !device->open()) {
            state.SkipWithError("The data root could not be prepared.");
            return;
        }
        out.close();
        // The file was written a moment ago; a receive would let it settle first.
        device->infrared()->setSettleTime(std::chrono::milliseconds(0));
        state.ResumeTiming();

        device::ReceiveReport report;
        if (Status status = device->infrared()->receive(report); !status) {
            state.SkipWithError(qPrintable(status.message()));
            return;
        }
        added = report.contactsAdded;

        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
    state.counters["contacts"] = added;
    state.counters["MiB"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
}

// The cards alone read into records: ImportVcards less this is the store's
// and the files' share.
void readVcards(benchmark::State &state, int count)
{
    const QByteArray file = vcard::writeContacts(syntheticContacts(count, BenchSeed));
    for (auto _ : state) {
        const vcard::ReadContacts read = vcard::readContacts(file);
        benchmark::DoNotOptimize(read.contacts.size());
    }
}

void readFoldedHead(benchmark::State &state, int mebibytes)
{
    vcard::CardWriter writer(vcard::Version::V30);
    writer.beginCard();
    vcard::Property name;
    name.name = QStringLiteral("N");
    name.value = QStringLiteral("Doe;Jo;;;");
    writer.add(name);
    vcard::Property note;
    note.name = QStringLiteral("NOTE");
    note.params = {vcard::Parameter{QStringLiteral("X-LONG"), {QString(mebibytes * 1024 * 1024, u'a')}}};
    note.value = QStringLiteral("short");
    writer.add(note);
    writer.endCard();
    const QByteArray file = writer.takeBytes();
    for (auto _ : state) {
        const vcard::ReadContacts read = vcard::readContacts(file);
        if (read.contacts.size() != 1) {
            state.SkipWithError("The card was not read.");
            return;
        }
        benchmark::DoNotOptimize(read.contacts.size());
    }
    state.counters["MiB"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
}

void exportVcards(benchmark::State &state, const std::shared_ptr<PreparedRoot> &prepared)
{
    const std::optional<QString> root = prepared->path();
    if (!root) {
        state.SkipWithError(qPrintable(prepared->status().message()));
        return;
    }
    device::Device device{DataRoot(*root)};
    if (Status status = device.open(); !status) {
        state.SkipWithError(qPrintable(status.message()));
        return;
    }
    const device::ContactsDatabase &db = *device.database();
    const QString path = *root + QStringLiteral("/export.vcf");
    qsizetype bytes = 0;
    for (auto _ : state) {
        std::vector<ContactRecord> records;
        records.reserve(static_cast<size_t>(db.count()));
        for (int position = 0; position < db.count(); ++position)
            records.emplace_back(db.oidAt(position), db.storedAt(position));
        const QByteArray file = vcard::writeContacts(records);
        if (Status status = device::writeFileAtomically(path, file); !status) {
            state.SkipWithError(qPrintable(status.message()));
            return;
        }
        bytes = file.size();
    }
    state.counters["contacts"] = db.count();
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    for (const int count : {3000, 30000}) {
        const std::string import = "ImportVcards/" + std::to_string(count);
        benchmark::RegisterBenchmark(import.c_str(), [count](benchmark::State &state) { importVcards(state, count); })
            ->Unit(benchmark::kMillisecond);
        const std::string read = "ReadVcards/" + std::to_string(count);
        benchmark::RegisterBenchmark(read.c_str(), [count](benchmark::State &state) { readVcards(state, count); })
            ->Unit(benchmark::kMillisecond);
        auto prepared = std::make_shared<PreparedRoot>(count);
        const std::string exportName = "ExportVcards/" + std::to_string(count);
        benchmark::RegisterBenchmark(exportName.c_str(),
                                     [prepared](benchmark::State &state) { exportVcards(state, prepared); })
            ->Unit(benchmark::kMillisecond);
    }
    for (const int mebibytes : {1, 4, 16}) {
        const std::string name = "FoldedHead/" + std::to_string(mebibytes);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [mebibytes](benchmark::State &state) { readFoldedHead(state, mebibytes); })
            ->Unit(benchmark::kMillisecond);
    }
    return runRegisteredBenchmarks(argc, argv);
}
