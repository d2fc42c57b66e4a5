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
// ImportVcards/imported/N and ReadVcards/imported/N: the same on N cards as
// other programs write them (syntheticCards: TYPE lists, a PRODID of their
// own, notes of several lines), of which an import keeps more with each
// contact.
//
// FoldedHead/M: one card whose head is M MiB long, folded at 75 octets as
// our own writer folds a long parameter value, read into a contact. The time
// grows with M, not with its square.
//
// RecordProperties/N: one contact whose record holds N properties of another
// program (what X-TELVANE-RECORD carries), written as a 3.0 card and read
// back. The time grows with N, not with its square.
//
// Categories/N: one card with N categories read into a contact, and its
// categories text split into names as every list build does at the start.
//
// ExportVcards/N: every contact of a store of N contacts written as one vCard
// 3.0 file: each record copied out of the open store, the cards written, the
// file written through a temporary file and renamed.

#include "bench/BenchMain.h"
#include "bench/BenchRoots.h"
#include "browser/CategoryTokenizer.h"
#include "data/FieldCatalogue.h"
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

// The cards of ImportVcards/N and ReadVcards/N on `data`.
QByteArray benchCards(int count, BenchData data)
{
    return data == BenchData::Imported ? syntheticCards(count, BenchSeed)
                                       : vcard::writeContacts(syntheticContacts(count, BenchSeed));
}

void importVcards(benchmark::State &state, int count, BenchData data)
{
    const QByteArray file = benchCards(count, data);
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
void readVcards(benchmark::State &state, int count, BenchData data)
{
    const QByteArray file = benchCards(count, data);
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

void readRecordProperties(benchmark::State &state, int count)
{
    // Encoded at once: setting them one by one would itself take the square.
    QByteArray encoded(1, RecordView::StoredVersion);
    int made = 0;
    for (std::uint32_t ident = 0x4000; made < count && ident <= 0xffff; ++ident) {
        if (propertyInfo(std::uint16_t(ident)) || ident == PropId::Categories || ident == PropId::CardExtras)
            continue;
        const QString value = QStringLiteral("value %1").arg(ident);
        const char head[7] = {char(ident & 0xff), char(ident >> 8), char(PropType::Text), char((value.size() * 2) & 0xff),
                              char((value.size() * 2) >> 8), 0, 0};
        encoded.append(head, 7);
        for (const QChar c : value)
            encoded.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        ++made;
    }
    const ContactRecord others(0, encoded);
    ContactRecord contact;
    contact.setText(PropId::LastName, QStringLiteral("Doe"));
    contact.setAll(others, [](const ContactRecord::PropertyView &) { return true; });
    const QByteArray file = vcard::writeContacts(std::span(&contact, 1));
    for (auto _ : state) {
        const QByteArray again = vcard::writeContacts(std::span(&contact, 1));
        const vcard::ReadContacts read = vcard::readContacts(again);
        if (read.contacts.size() != 1 || read.contacts[0].encoded().size() < others.encoded().size()) {
            state.SkipWithError("The record did not come back.");
            return;
        }
        benchmark::DoNotOptimize(read.contacts.size());
    }
    state.counters["MiB"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
}

void readCategories(benchmark::State &state, int count)
{
    QString list;
    for (int k = 0; k < count; ++k)
        list += QStringLiteral("Group %1,").arg(k);
    list.chop(1);
    const QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jo;;;\r\nCATEGORIES:" + list.toUtf8()
                            + "\r\nEND:VCARD\r\n";
    for (auto _ : state) {
        const vcard::ReadContacts read = vcard::readContacts(file);
        if (read.contacts.size() != 1) {
            state.SkipWithError("The card was not read.");
            return;
        }
        CategoryCollector collector;
        QStringList names, editorNames;
        collector.collect(read.contacts[0].text(PropId::Categories), names, editorNames);
        if (names.size() != count) {
            state.SkipWithError("The categories were not all read.");
            return;
        }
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
        const std::string size = '/' + std::to_string(count);
        for (const BenchData data : {BenchData::Demo, BenchData::Imported}) {
            benchmark::RegisterBenchmark((benchName("ImportVcards", data) + size).c_str(),
                                         [count, data](benchmark::State &state) { importVcards(state, count, data); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((benchName("ReadVcards", data) + size).c_str(),
                                         [count, data](benchmark::State &state) { readVcards(state, count, data); })
                ->Unit(benchmark::kMillisecond);
        }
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
    for (const int count : {10000, 40000}) {
        const std::string name = "RecordProperties/" + std::to_string(count);
        benchmark::RegisterBenchmark(name.c_str(), [count](benchmark::State &state) { readRecordProperties(state, count); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Categories/100000", [](benchmark::State &state) { readCategories(state, 100000); })
        ->Unit(benchmark::kMillisecond);
    return runRegisteredBenchmarks(argc, argv);
}
