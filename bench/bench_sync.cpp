// Sync benchmarks of the merge, without a server.
//
// MergeContacts/N: N contacts changed on both sides merged against the cards
// last agreed, as one batch of a sync's down phase merges them. Each base is
// a synthetic contact's card, read, with kept properties of its own (a
// photo of 4 KiB, a grouped label, an unknown property); the version here has
// its mobile number edited as the editor edits a record; the server's card
// has the first name changed and one more unknown property.
//
// SameContact/N/reordered: N contacts compared with the cards the server
// holds of them, as an account's first sync does for each card whose UID a
// contact here has: equal contacts, their properties in the reader's order
// (reordered:0, the bytes compared at once) or in another (reordered:1, the
// properties sorted and compared).

#include "bench/BenchMain.h"
#include "bench/BenchRoots.h"
#include "data/vcard/VCardCodec.h"
#include "sync/CardMerge.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The contact a card reads as; an empty record when it gives none.
ContactRecord readBack(const ContactRecord &record, const QByteArray &extraLines = QByteArray())
{
    QByteArray card = vcard::writeContacts(std::span(&record, 1));
    card.insert(card.lastIndexOf("END:VCARD"), extraLines);
    vcard::ReadContacts read = vcard::readContacts(card);
    return read.contacts.size() == 1 ? std::move(read.contacts.front()) : ContactRecord();
}

struct Versions
{
    std::vector<ContactRecord> base, local, server;
};

Versions changedOnBothSides(int count)
{
    const QByteArray photo = QByteArray(4096, '\x5a').toBase64();
    const QByteArray extras = "PHOTO;ENCODING=b;TYPE=JPEG:" + photo + "\r\nitem1.X-ABLABEL:Desk\r\nX-FOO:bar\r\n";
    Versions v;
    for (const ContactRecord &contact : syntheticContacts(count, BenchSeed)) {
        v.base.push_back(readBack(contact, extras));
        ContactRecord local = v.base.back();
        local.setText(PropId::MobileTel, QStringLiteral("+44 7700 900123"));
        v.local.push_back(std::move(local));
        ContactRecord server = v.base.back();
        server.setText(PropId::FirstName, server.text(PropId::FirstName) + QStringLiteral("a"));
        v.server.push_back(readBack(server, "X-SERVER:added\r\n"));
    }
    return v;
}

void mergeContacts(benchmark::State &state)
{
    const int count = int(state.range(0));
    const Versions v = changedOnBothSides(count);
    int conflicts = 0;
    for (auto _ : state) {
        conflicts = 0;
        for (size_t k = 0; k < v.base.size(); ++k) {
            const carddav::MergeOutcome outcome = carddav::mergeContacts(&v.base[k], v.local[k], v.server[k]);
            conflicts += outcome.conflict ? 1 : 0;
            benchmark::DoNotOptimize(outcome.merged.encoded().data());
        }
    }
    if (conflicts != 0)
        state.SkipWithError("Changes of different properties gave a conflict.");
    state.SetItemsProcessed(state.iterations() * count);
}

void sameContact(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool reordered = state.range(1) != 0;
    std::vector<ContactRecord> here, there;
    for (const ContactRecord &contact : syntheticContacts(count, BenchSeed)) {
        there.push_back(readBack(contact));
        ContactRecord record;
        if (reordered) {
            // The same properties, the last first.
            const QList<std::uint16_t> idents = there.back().idents();
            for (qsizetype k = idents.size(); k > 0; --k)
                record.setAll(there.back(), [ident = idents.at(k - 1)](const ContactRecord::PropertyView &p) {
                    return p.ident == ident;
                });
        } else {
            record = ContactRecord(0, QByteArray(there.back().encoded().constData(), there.back().encoded().size()));
        }
        here.push_back(std::move(record));
    }
    int same = 0;
    for (auto _ : state) {
        same = 0;
        for (size_t k = 0; k < here.size(); ++k)
            same += carddav::sameContact(here[k], there[k]) ? 1 : 0;
        benchmark::DoNotOptimize(same);
    }
    if (same != count)
        state.SkipWithError("Equal contacts compared as different.");
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("MergeContacts", mergeContacts)->Arg(1000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SameContact", sameContact)
        ->ArgNames({"", "reordered"})
        ->Args({10000, 0})
        ->Args({10000, 1})
        ->Unit(benchmark::kMillisecond);
    return runRegisteredBenchmarks(argc, argv);
}
