// Sync benchmarks, at 1 000 and 10 000 cards.
//
// ParseMultistatus/N: the answer to an addressbook-multiget of N cards, as
// Radicale writes it (a default DAV: namespace, the card text escaped, one
// propstat per card with its ETag and address-data), read into values.
//
// PlaceHrefs/N: every href of that answer placed against the address book
// (percent-decoded segment by segment, the resource named), as each download
// does after reading.

#include "bench/BenchMain.h"
#include "bench/BenchRoots.h"
#include "data/vcard/VCardCodec.h"
#include "sync/DavXml.h"

#include <benchmark/benchmark.h>

#include <QUrl>

#include <span>

namespace {

const QUrl Book(QStringLiteral("http://127.0.0.1:5232/tester/contacts/"));

QByteArray multigetAnswer(int count)
{
    const std::vector<ContactRecord> contacts = syntheticContacts(count, BenchSeed);
    QByteArray xml = "<?xml version='1.0' encoding='utf-8'?>\n"
                     "<multistatus xmlns=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\">";
    for (int i = 0; i < count; ++i) {
        const QByteArray card = vcard::writeContacts(std::span(&contacts[size_t(i)], 1));
        const QByteArray name = QByteArray::number(0x5eed0000u + unsigned(i), 16) + "-4b1d-9c2e@telvane.vcf";
        xml += "<response><href>/tester/contacts/" + QByteArray(name).replace("@", "%40")
               + "</href><propstat><prop><getetag>\"" + QByteArray::number(qHash(card), 16)
               + "\"</getetag><CR:address-data>" + carddav::escapeXml(QString::fromUtf8(card)).toUtf8()
               + "</CR:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>";
    }
    xml += "</multistatus>";
    return xml;
}

void parseMultistatus(benchmark::State &state, int count)
{
    const QByteArray xml = multigetAnswer(count);
    qsizetype cards = 0;
    for (auto _ : state) {
        carddav::Multistatus answer;
        if (Status status = carddav::parseMultistatus(xml, answer); !status) {
            state.SkipWithError(qPrintable(status.message()));
            return;
        }
        cards = answer.responses.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["cards"] = double(cards);
    state.counters["MiB"] = double(xml.size()) / (1024 * 1024);
}

void placeHrefs(benchmark::State &state, int count)
{
    carddav::Multistatus answer;
    if (Status status = carddav::parseMultistatus(multigetAnswer(count), answer); !status) {
        state.SkipWithError(qPrintable(status.message()));
        return;
    }
    for (auto _ : state) {
        int members = 0;
        QString resource;
        for (const carddav::DavResponse &response : std::as_const(answer.responses))
            members += carddav::placeOfHref(Book, Book, response.href, resource) == carddav::HrefPlace::Member;
        if (members != count) {
            state.SkipWithError("An href was not placed in the address book.");
            return;
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(parseMultistatus, 1000, 1000)->Name("ParseMultistatus/1000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseMultistatus, 10000, 10000)->Name("ParseMultistatus/10000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(placeHrefs, 1000, 1000)->Name("PlaceHrefs/1000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(placeHrefs, 10000, 10000)->Name("PlaceHrefs/10000")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runRegisteredBenchmarks(argc, argv);
}
