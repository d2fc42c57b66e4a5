// Store benchmarks.
//
// StartupScan/N: what the program does with the store at start for N
// contacts: open the data root's device with the integrity check left to a
// second connection after the open (as the program asks), open the contact
// store over it, then look at the last name, first name and company of every
// record in place, through the views recordAt() gives (one visit per record
// that stops once the three are found; their code units are read where they
// lie, nothing is copied or widened). The check is still running, or just
// done, while the records are read, as in the program.
//
// StoreOpen/N: the open alone (device and contact store, check after the
// open), so the scan's own share is StartupScan minus StoreOpen.
//
// Both run on the demo data (StartupScan/N) and on imported vCards
// (StartupScan/imported/N). In both, closing the store is left out of the
// time: the device's database cuts a check still running short when it is
// destroyed, which happens with the timer paused. The store file is built once
// per N and data, before the first timed run, in a temporary folder.
//
// UpgradeOpen/N: the first open of a contacts file of version 1 (no sync
// state, no UIDs) holding N contacts, as the program makes it: the check of
// every page first (the open will change the file), then the upgrade in one
// transaction (the sync tables and triggers, a UID and a stamp for every
// contact), then the contacts read. The version-1 file is made once per N
// from the synthetic contacts (a version-2 store with the sync state taken
// out again) and copied into a fresh data root before each run, untimed.

#include "bench/BenchMain.h"
#include "bench/BenchRoots.h"
#include "data/ContactStore.h"
#include "data/DataRoot.h"
#include "data/FieldCatalogue.h"
#include "data/RecordView.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

// An open device and the contact store over it, destroyed together.
struct OpenStore
{
    explicit OpenStore(const QString &root) : device(DataRoot(root)) { device.checkIntegrityAfterOpen(true); }

    device::Device device;
    ContactStore store;
};

// Opens `slot` on `root`; false (the benchmark skipped with the reason) when
// the store did not open.
bool openStore(benchmark::State &state, const QString &root, std::optional<OpenStore> &slot)
{
    slot.emplace(root);
    if (Status status = slot->store.open(slot->device); !status) {
        state.SkipWithError(qPrintable(status.message()));
        return false;
    }
    return true;
}

// Destroys `slot` with the timer paused.
void closeUntimed(benchmark::State &state, std::optional<OpenStore> &slot)
{
    state.PauseTiming();
    slot.reset();
    state.ResumeTiming();
}

// The sum of the code units of the last name, first name and company of the
// record at `position`, read in place.
std::uint64_t scanNames(const ContactStore &store, int position)
{
    std::uint64_t sum = 0;
    bool seen[3] = {false, false, false};
    int missing = 3;
    store.recordAt(position).visit([&](const RecordView::Property &property) {
        int slot = -1;
        if (property.ident == PropId::LastName)
            slot = 0;
        else if (property.ident == PropId::FirstName)
            slot = 1;
        else if (property.ident == PropId::Company)
            slot = 2;
        if (slot < 0 || seen[slot])
            return true;
        // The first property of each name counts, as in the sort keys.
        seen[slot] = true;
        --missing;
        if (property.type != PropType::Text)
            return missing > 0;
        // A Latin-1 text holds one byte per code unit, a UTF-16LE one two;
        // either way every byte of the value is read once.
        for (const char byte : property.value)
            sum += static_cast<unsigned char>(byte);
        sum += static_cast<std::uint64_t>(property.textLength()) << 32;
        return missing > 0;
    });
    return sum;
}

// Opens the prepared store once per timed run; with `scan`, then looks at the
// three names of every record as the start does.
void openAndScan(benchmark::State &state, const std::shared_ptr<PreparedRoot> &prepared, bool scan)
{
    const std::optional<QString> root = prepared->path();
    if (!root) {
        state.SkipWithError(qPrintable(prepared->status().message()));
        return;
    }
    std::optional<OpenStore> open;
    int count = 0;
    for (auto _ : state) {
        if (!openStore(state, *root, open))
            return;
        const ContactStore &store = open->store;
        count = store.recordCount();
        std::uint64_t sum = 0;
        for (int position = 0; scan && position < count; ++position)
            sum += scanNames(store, position);
        benchmark::DoNotOptimize(sum);
        closeUntimed(state, open);
    }
    state.counters["records"] = count;
}

// A contacts file of version 1 holding the synthetic contacts, made on first
// use: a store of today's version, its sync state and UIDs taken out again.
class VersionOneFile
{
public:
    explicit VersionOneFile(int count) : m_store(count) {}

    // The file's path, or nothing when it could not be made (status() says why).
    std::optional<QString> path()
    {
        if (!m_made) {
            m_made = true;
            const std::optional<QString> root = m_store.path();
            m_status = root ? downgrade(DataRoot(*root).databaseFile()) : m_store.status();
            if (root)
                m_path = DataRoot(*root).databaseFile();
        }
        if (!m_status)
            return std::nullopt;
        return m_path;
    }
    const Status &status() const { return m_status; }

private:
    static Status downgrade(const QString &path)
    {
        sqlite3 *db = nullptr;
        Status status = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
                            ? device::execSql(db, "BEGIN;"
                                                  "DROP TRIGGER contacts_inserted; DROP TRIGGER contacts_updated;"
                                                  "DROP TRIGGER contacts_renumbered; DROP TRIGGER contacts_deleted;"
                                                  "DROP TRIGGER sync_account_deleted;"
                                                  "DROP TABLE sync_accounts; DROP TABLE sync_links;"
                                                  "DROP TABLE sync_tombstones; DROP TABLE sync_clock;"
                                                  "DROP TABLE contact_changes;")
                            : Status::ioError(QStringLiteral("The store could not be opened."));
        {
            device::Statement select(db, "SELECT oid, props FROM contacts");
            device::Statement update(db, "UPDATE contacts SET props = ? WHERE oid = ?");
            std::vector<ContactRecord> records;
            while (status && select.step() == SQLITE_ROW) {
                ContactRecord record(select.columnInt(0),
                                     QByteArray(static_cast<const char *>(sqlite3_column_blob(select.get(), 1)),
                                                sqlite3_column_bytes(select.get(), 1)));
                record.remove(PropId::Uid);
                records.push_back(std::move(record));
            }
            for (const ContactRecord &record : records) {
                update.bindBlob(1, record.encoded());
                update.bindInt(2, record.oid());
                if (!status || update.step() != SQLITE_DONE)
                    status = Status::ioError(QStringLiteral("The version-1 file could not be made."));
                sqlite3_reset(update.get());
            }
        }
        if (status)
            status = device::execSql(db, "PRAGMA user_version=1; COMMIT; VACUUM;");
        sqlite3_close(db);
        return status;
    }

    PreparedRoot m_store;
    bool m_made = false;
    QString m_path;
    Status m_status;
};

void upgradeOpen(benchmark::State &state, const std::shared_ptr<VersionOneFile> &file)
{
    const std::optional<QString> source = file->path();
    if (!source) {
        state.SkipWithError(qPrintable(file->status().message()));
        return;
    }
    std::optional<QTemporaryDir> root;
    std::optional<OpenStore> open;
    for (auto _ : state) {
        state.PauseTiming();
        root.emplace();
        if (!QFile::copy(*source, DataRoot(root->path()).databaseFile())) {
            state.SkipWithError("The version-1 file could not be copied.");
            return;
        }
        state.ResumeTiming();
        if (!openStore(state, root->path(), open))
            return;
        benchmark::DoNotOptimize(open->store.recordCount());
        state.PauseTiming();
        open.reset();
        root.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (const int count : {3000, 30000, 100000}) {
        const std::string size = '/' + std::to_string(count);
        for (const BenchData data : {BenchData::Demo, BenchData::Imported}) {
            auto prepared = std::make_shared<PreparedRoot>(count, data);
            benchmark::RegisterBenchmark((benchName("StartupScan", data) + size).c_str(),
                                         [prepared](benchmark::State &state) { openAndScan(state, prepared, true); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((benchName("StoreOpen", data) + size).c_str(),
                                         [prepared](benchmark::State &state) { openAndScan(state, prepared, false); })
                ->Unit(benchmark::kMillisecond);
        }
        auto versionOne = std::make_shared<VersionOneFile>(count);
        const std::string upgrade = "UpgradeOpen/" + std::to_string(count);
        benchmark::RegisterBenchmark(upgrade.c_str(), [versionOne](benchmark::State &state) { upgradeOpen(state, versionOne); })
            ->Unit(benchmark::kMillisecond);
    }
    return runRegisteredBenchmarks(argc, argv);
}
