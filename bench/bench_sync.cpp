// Sync benchmarks: the merge and the client's reading of answers without a
// server, and whole syncs with one.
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
//
// ParseMultistatus/N: the answer to an addressbook-multiget of N cards, as
// Radicale writes it (a default DAV: namespace, the card text escaped, one
// propstat per card with its ETag and address-data), read into values.
//
// PlaceHrefs/N: every href of that answer placed against the address book
// (percent-decoded segment by segment, the resource named), as each download
// does after reading.
//
// The syncs run against a real CardDAV server: Debian's Radicale on
// loopback, its storage on /dev/shm (where its fsyncs cost nothing), the
// address books seeded by writing the card files into their folders. Each
// card is what another client keeps on a server: UID, N, FN, ORG, two or
// three TEL, EMAIL, ADR, BDAY, CATEGORIES and a NOTE of three lines.
//
// SyncFirst/N (N = 1 000, 10 000): an empty data root with an account on a
// book of N cards, one whole sync: the sync-collection listing, the
// multigets, every contact stored with its link.
//
// SyncNoChange/10000: a sync of a data root already synced and kept open (as
// the window's periodic sync finds it) when nothing changed on either side.
//
// SyncOneChange/10000: one card changed on the server by a third client
// between runs, then a sync. SyncOneChangeHere/10000: one contact changed
// here, then a sync.
//
// Beside each, the floor: the same HTTP requests (verbs, headers, bodies, one
// at the server at a time as the sync makes them) made by a minimal client in
// the same iteration, each answer read whole and dropped, nothing parsed or
// stored. The counters say its mean time (floor_ms), the sync's time over
// the floor's (ratio), and the requests each made: the sync's counted once
// before the timed runs, through a relay that sees every request (the relay
// stays out of the timed runs).
//
// The server: one of the program's own, started at its first use; or, when
// TELVANE_BENCH_SERVER names the file `bench_sync --serve DIR` wrote, the
// server that process runs (bench/sync-compare does that, so that the other
// programs it runs sync the same books).

#include "bench/BenchMain.h"
#include "bench/BenchRoots.h"
#include "bench/SyntheticContacts.h"
#include "data/DataRoot.h"
#include "data/FieldCatalogue.h"
#include "data/vcard/VCardCodec.h"
#include "data/vcard/VCardSyntax.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "device/PimService.h"
#include "device/SyncLedger.h"
#include "support/DavTestClient.h"
#include "support/FaultProxy.h"
#include "support/RadicaleServer.h"
#include "sync/CardMerge.h"
#include "sync/DavClient.h"
#include "sync/DavXml.h"
#include "sync/SyncAccounts.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <cerrno>
#include <unistd.h>

namespace {

using carddav::DavRequest;
using carddav::SyncSummary;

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

// ---- whole syncs: the cards on the server ---------------------------------------------------

// An address book the benchmarks sync: its name on the server and how many
// cards it is seeded with.
struct SeededBook
{
    const char *name;
    int cards;
};
constexpr SeededBook FirstSmall{"first-1000", 1000};
constexpr SeededBook FirstLarge{"first-10000", 10000};
constexpr SeededBook Unchanged{"nochange-10000", 10000};
constexpr SeededBook Changing{"change-10000", 10000};
// Changed only by bench/sync-compare, between runs of the command line.
constexpr SeededBook CommandChanging{"command-change-10000", 10000};
constexpr SeededBook EveryBook[] = {FirstSmall, FirstLarge, Unchanged, Changing, CommandChanging};

// The card the one-change cases change, by its place in the book.
constexpr int ChangedCard = 4321;

QString uidOfCard(int index)
{
    return QStringLiteral("5eed%1-b0c4-4d1e-9a7f-%2")
        .arg(index, 4, 16, QChar(u'0'))
        .arg(quint64(index) * 2654435761u % 0xffffffffffffull, 12, 16, QChar(u'0'));
}

QString resourceOfCard(int index)
{
    return uidOfCard(index) + QStringLiteral(".vcf");
}

vcard::Property property(const QString &name, const QString &value, const QStringList &types = {})
{
    vcard::Property out;
    out.name = name;
    out.value = value;
    if (!types.isEmpty())
        out.params.append(vcard::Parameter{QStringLiteral("TYPE"), types});
    return out;
}

// The card number `index` of a book, as a third client (a phone) keeps it,
// from the synthetic contact `contact`; `revision` changes its note, as an
// edit elsewhere does.
QByteArray thirdClientCard(const ContactRecord &contact, int index, int revision = 0)
{
    const QString n = QString::number(index);
    const auto field = [&contact](std::uint16_t ident, const QString &fallback) {
        const QString value = contact.text(ident);
        return value.isEmpty() ? fallback : value;
    };
    const auto digits = [index](int modulo, int width) {
        return QStringLiteral("%1").arg(index % modulo, width, 10, QChar(u'0'));
    };
    const QString last = field(PropId::LastName, QStringLiteral("Lindqvist"));
    const QString first = field(PropId::FirstName, QStringLiteral("Ada"));
    const QStringList name{last, first, contact.text(PropId::MiddleName), contact.text(PropId::Title),
                           contact.text(PropId::Suffix)};
    const QStringList address{QString(),
                              QString(),
                              field(PropId::HomeStreet, n + QStringLiteral(" Main Street")),
                              field(PropId::HomeCity, QStringLiteral("Springfield")),
                              contact.text(PropId::HomeState),
                              field(PropId::HomePostalCode, digits(89999, 5)),
                              field(PropId::HomeCountry, QStringLiteral("United Kingdom"))};
    const QString categories = field(device::CategoriesPropertyIdent, QStringLiteral("Business"));
    const QString note = QStringLiteral("Met at the trade fair in spring; follow up on order %1.\n"
                                        "Prefers calls after 10 am, e-mail otherwise.\n"
                                        "Revision %2 of this note.")
                             .arg(n)
                             .arg(revision);

    vcard::CardWriter writer(vcard::Version::V30);
    writer.beginCard();
    writer.add(property(QStringLiteral("PRODID"), QStringLiteral("-//Example//Phone Contacts 4.2//EN")));
    writer.add(property(QStringLiteral("UID"), uidOfCard(index)));
    writer.add(property(QStringLiteral("N"), vcard::joinComponents(name)));
    writer.add(property(QStringLiteral("FN"), vcard::escapeText(first + u' ' + last)));
    writer.add(property(QStringLiteral("ORG"),
                        vcard::joinComponents({field(PropId::Company, QStringLiteral("Fourth Coffee")),
                                               field(PropId::Department, QStringLiteral("Sales"))})));
    const QString cell = field(PropId::MobileTel, QStringLiteral("+44 7700 9") + digits(100000, 5));
    writer.add(property(QStringLiteral("TEL"), cell, {QStringLiteral("CELL")}));
    const QString work = field(PropId::BusinessTel, QStringLiteral("+1 206 555 ") + digits(10000, 4));
    writer.add(property(QStringLiteral("TEL"), work, {QStringLiteral("WORK"), QStringLiteral("VOICE")}));
    if (index % 2 == 0) {
        const QString home = field(PropId::HomeTel, QStringLiteral("030 5550 ") + digits(100000, 5));
        writer.add(property(QStringLiteral("TEL"), home, {QStringLiteral("HOME")}));
    }
    writer.add(property(QStringLiteral("EMAIL"), field(PropId::Email1, QStringLiteral("contact%1@example.org").arg(n)),
                        {QStringLiteral("INTERNET")}));
    writer.add(property(QStringLiteral("ADR"), vcard::joinComponents(address), {QStringLiteral("HOME")}));
    writer.add(property(QStringLiteral("BDAY"), QStringLiteral("%1-%2-%3")
                                                    .arg(1940 + index % 65)
                                                    .arg(1 + index % 12, 2, 10, QChar(u'0'))
                                                    .arg(1 + index % 28, 2, 10, QChar(u'0'))));
    writer.add(property(QStringLiteral("CATEGORIES"),
                        vcard::joinList(categories.split(QStringLiteral(", "), Qt::SkipEmptyParts))));
    writer.add(property(QStringLiteral("NOTE"), vcard::escapeText(note)));
    writer.endCard();
    return writer.takeBytes();
}

QList<QPair<QString, QByteArray>> bookCards(int count)
{
    const std::vector<ContactRecord> contacts = syntheticContacts(count, BenchSeed);
    QList<QPair<QString, QByteArray>> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append({resourceOfCard(i), thirdClientCard(contacts[size_t(i)], i)});
    return out;
}

// The card ChangedCard at revision `revision`.
QByteArray changedCard(int revision)
{
    const std::vector<ContactRecord> contacts = syntheticContacts(ChangedCard + 1, BenchSeed);
    return thirdClientCard(contacts[ChangedCard], ChangedCard, revision);
}

// ---- requests as the sync makes them -------------------------------------------

DavRequest davRequest(const QByteArray &verb, const QUrl &url, const QByteArray &depth, const QByteArray &body)
{
    DavRequest request;
    request.verb = verb;
    request.url = url;
    request.body = body;
    request.contentType = QByteArrayLiteral("application/xml; charset=utf-8");
    request.headers.append({QByteArrayLiteral("Depth"), depth});
    return request;
}

DavRequest changesRequest(const QUrl &book, const QString &token)
{
    return davRequest("REPORT", book, "0", carddav::syncCollectionBody(token));
}

// The multigets of `indexes` in the sync's batches.
std::vector<DavRequest> multigetRequests(const QUrl &book, const std::vector<int> &indexes)
{
    std::vector<DavRequest> out;
    const QString path = book.path(QUrl::FullyEncoded);
    for (size_t from = 0; from < indexes.size(); from += carddav::SyncEngine::FetchBatch) {
        QStringList hrefs;
        for (size_t i = from; i < std::min(indexes.size(), from + carddav::SyncEngine::FetchBatch); ++i)
            hrefs.append(path + resourceOfCard(indexes[i]));
        out.push_back(davRequest("REPORT", book, "1", carddav::multigetBody(hrefs)));
    }
    return out;
}

std::vector<int> everyCard(int count)
{
    std::vector<int> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = i;
    return out;
}

// ---- the floor -----------------------------------------------------------------

// The least client that makes the sync's requests: Qt's network access with
// the headers the sync sends, every answer read whole and dropped.
class FloorClient final
{
public:
    FloorClient(const QString &user, const QString &password)
        : m_authorization("Basic " + (user + u':' + password).toUtf8().toBase64())
    {
    }
    FloorClient(const FloorClient &) = delete;
    FloorClient &operator=(const FloorClient &) = delete;

    // Makes `requests` one after the other, as the sync makes them. Fails
    // when one is not answered with a 2xx status (a 412 or 401 is cheaper
    // than the work it stands for).
    Status run(const std::vector<DavRequest> &requests)
    {
        for (const DavRequest &request : requests) {
            const std::unique_ptr<QNetworkReply> reply(send(request));
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            const QByteArray body = reply->readAll();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status >= 300)
                return Status::error(Status::Code::Network, QStringLiteral("The floor's %1 of %2 was answered %3.")
                                                                .arg(QString::fromLatin1(request.verb),
                                                                     request.url.toString())
                                                                .arg(status));
        }
        return Status::ok();
    }

private:
    QNetworkReply *send(const DavRequest &request)
    {
        QNetworkRequest out(request.url);
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        out.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        out.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        out.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Telvane/1.0"));
        out.setRawHeader("Authorization", m_authorization);
        if (!request.contentType.isEmpty())
            out.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
        for (const auto &[name, value] : std::as_const(request.headers))
            out.setRawHeader(name, value);
        return m_manager.sendCustomRequest(out, request.verb, request.body);
    }

    QNetworkAccessManager m_manager;
    QByteArray m_authorization;
};

// ---- the server ----------------------------------------------------------------

class BenchServer final
{
public:
    // The server of `attachedFile` (written by --serve) when it is not
    // empty, else one of our own, started at first use.
    explicit BenchServer(QString attachedFile) : m_attachedFile(std::move(attachedFile)) {}
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    // The address book `seeded` describes: on our own server made and seeded at its
    // first use (and its cards read once, so that the server's cache of
    // them is warm); on a server we were given, made by --serve.
    Status book(const SeededBook &seeded, QUrl &url)
    {
        if (Status status = start(); !status)
            return status;
        const QString name = QString::fromLatin1(seeded.name);
        if (const auto known = m_books.constFind(name); known != m_books.constEnd()) {
            url = *known;
            return Status::ok();
        }
        url = m_base.resolved(QUrl(m_user + u'/' + name + u'/'));
        if (m_own) {
            if (m_own->createAddressBook(name).isEmpty() || !m_own->seedCards(name, bookCards(seeded.cards)))
                return Status::ioError(QStringLiteral("The book %1 could not be made: %2")
                                           .arg(name, QString::fromLocal8Bit(m_own->log())));
            FloorClient reader(m_user, m_password);
            if (Status status = reader.run({changesRequest(url, QString())}); !status)
                return status;
            if (Status status = reader.run(multigetRequests(url, everyCard(seeded.cards))); !status)
                return status;
        } else {
            DavTestClient client(m_user, m_password);
            if (client.request("PROPFIND", url, QByteArray(), {{"Depth", "0"}}).status != 207)
                return Status::notFound(QStringLiteral("The server of %1 has no book %2.").arg(m_attachedFile, name));
        }
        m_books.insert(name, url);
        return Status::ok();
    }

    const QUrl &base() const { return m_base; }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }

private:
    Status start()
    {
        if (!m_base.isEmpty())
            return Status::ok();
        if (!m_attachedFile.isEmpty())
            return attach();
        m_own = std::make_unique<RadicaleServer>();
        QString why;
        RadicaleServer::Options options;
        options.memoryStorage = true;
        if (!m_own->start(why, options))
            return Status::error(Status::Code::NotFound, why);
        m_base = m_own->baseUrl();
        m_user = m_own->userName();
        m_password = m_own->password();
        return Status::ok();
    }

    // Reads the KEY=VALUE lines --serve wrote.
    Status attach()
    {
        QFile file(m_attachedFile);
        if (!file.open(QIODevice::ReadOnly))
            return Status::ioError(QStringLiteral("%1 could not be read: %2").arg(m_attachedFile, file.errorString()));
        QMap<QString, QString> values;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (const qsizetype at = line.indexOf('='); at > 0)
                values.insert(QString::fromUtf8(line.left(at)), QString::fromUtf8(line.mid(at + 1)));
        QFile secret(values.value(QStringLiteral("TELVANE_DAV_PASSWORD_FILE")));
        if (!secret.open(QIODevice::ReadOnly))
            return Status::ioError(
                QStringLiteral("The password of the server of %1 could not be read.").arg(m_attachedFile));
        m_password = QString::fromUtf8(secret.readAll().trimmed());
        m_user = values.value(QStringLiteral("TELVANE_DAV_USER"));
        m_base = QUrl(values.value(QStringLiteral("TELVANE_DAV_URL")));
        if (!m_base.isValid() || m_user.isEmpty())
            return Status::ioError(QStringLiteral("%1 names no server.").arg(m_attachedFile));
        return Status::ok();
    }

    QString m_attachedFile;
    std::unique_ptr<RadicaleServer> m_own;
    QUrl m_base;
    QString m_user;
    QString m_password;
    QMap<QString, QUrl> m_books;
};

// Counts the requests that reach the server through it.
class RequestCounter final
{
public:
    explicit RequestCounter(const QUrl &server) : m_proxy(quint16(server.port())) {}

    // `book` reached through the counter.
    Status through(const QUrl &book, QUrl &relayed)
    {
        if (!m_started && !(m_started = m_proxy.start()))
            return Status::ioError(QStringLiteral("The counting relay could not listen."));
        m_proxy.clearRequests();
        relayed = book;
        relayed.setPort(m_proxy.port());
        return Status::ok();
    }
    int requests() const { return int(m_proxy.requests().size()); }

private:
    FaultProxy m_proxy;
    bool m_started = false;
};

// ---- a data root that syncs ---------------------------------------------------

class SyncRoot final
{
public:
    // A root in a temporary folder of its own, or in `path` (made when missing).
    explicit SyncRoot(const QString &path = QString())
    {
        if (path.isEmpty()) {
            m_dir = std::make_unique<QTemporaryDir>();
            m_path = m_dir->path();
        } else {
            m_path = path;
        }
    }
    SyncRoot(const SyncRoot &) = delete;
    SyncRoot &operator=(const SyncRoot &) = delete;

    // Opens the contacts file and adds an account on `book`.
    Status open(const BenchServer &server, const QUrl &book)
    {
        m_device = std::make_unique<device::Device>(DataRoot(m_path));
        if (Status status = m_device->open(); !status)
            return status;
        carddav::ServerLogin login;
        login.url = book;
        login.userName = server.user();
        login.password = server.password();
        carddav::AddressBookInfo info;
        info.url = book;
        info.displayName = book.path().section(u'/', -2, -2);
        info.syncCollection = true;
        device::SyncAccount account;
        if (Status status = carddav::addAccount(database(), login, info, account); !status)
            return status;
        m_account = account.id;
        m_password = server.password();
        return Status::ok();
    }

    // One sync of the account; through `relayed` (the book at another
    // address) when given.
    Status sync(SyncSummary &summary, const QUrl &relayed = QUrl())
    {
        device::SyncAccount stored;
        if (Status status = account(stored); !status)
            return status;
        if (!relayed.isEmpty())
            stored.addressBookUrl = relayed.toString(QUrl::FullyEncoded);
        carddav::SyncControl control;
        return carddav::syncAccount(database(), stored, m_password, control, summary);
    }

    Status account(device::SyncAccount &out)
    {
        device::SyncLedger ledger(database());
        std::vector<device::SyncAccount> accounts;
        if (Status status = ledger.accounts(accounts); !status)
            return status;
        for (const device::SyncAccount &account : accounts)
            if (account.id == m_account) {
                out = account;
                return Status::ok();
            }
        return Status::notFound(QStringLiteral("The account is gone."));
    }

    device::ContactsDatabase &database() { return *m_device->database(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<device::Device> m_device;
    std::int64_t m_account = 0;
    QString m_password;
};

// ---- timing and figures --------------------------------------------------------

template<typename Work>
Status timed(double &seconds, Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    Status status = work();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
}

// One timed sync of `root`. Never inlined, so that a profiler can be told to
// look at the timed syncs alone (valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*timedSync*').
[[gnu::noinline]] Status timedSync(SyncRoot &root, SyncSummary &summary, double &seconds)
{
    return timed(seconds, [&] { return root.sync(summary); });
}

// The sync's and the floor's times of a case, summed over its iterations.
struct Figures
{
    double sync = 0;
    double floor = 0;

    void report(benchmark::State &state, int requests, size_t floorRequests) const
    {
        state.counters["floor_ms"] = benchmark::Counter(floor * 1000, benchmark::Counter::kAvgIterations);
        state.counters["ratio"] = floor > 0 ? sync / floor : 0;
        state.counters["requests"] = requests;
        state.counters["floor_requests"] = double(floorRequests);
    }
};

bool failed(benchmark::State &state, const Status &status)
{
    if (status)
        return false;
    state.SkipWithError(qPrintable(status.message()));
    return true;
}

bool failed(benchmark::State &state, bool wrong, const QString &why)
{
    if (!wrong)
        return false;
    state.SkipWithError(qPrintable(why));
    return true;
}

QString told(const SyncSummary &summary)
{
    return carddav::summaryText(summary) + u' ' + summary.problems.join(u' ');
}

// A root synced with the book `seeded` describes, kept open for the cases that change it.
struct SyncedRoot
{
    QUrl book;
    std::unique_ptr<SyncRoot> root;
};

Status syncedRoot(BenchServer &server, const SeededBook &seeded, SyncedRoot &out)
{
    if (out.root)
        return Status::ok();
    if (Status status = server.book(seeded, out.book); !status)
        return status;
    auto root = std::make_unique<SyncRoot>();
    if (Status status = root->open(server, out.book); !status)
        return status;
    SyncSummary summary;
    if (Status status = root->sync(summary); !status)
        return status;
    if (summary.down != seeded.cards)
        return Status::ioError(QStringLiteral("The first sync gave %1.").arg(told(summary)));
    out.root = std::move(root);
    return Status::ok();
}

// ---- the cases -----------------------------------------------------------------

void syncFirst(benchmark::State &state, BenchServer &server, const SeededBook &seeded)
{
    QUrl book;
    if (failed(state, server.book(seeded, book)))
        return;
    const std::vector<DavRequest> listing{changesRequest(book, QString())};
    const std::vector<DavRequest> multigets = multigetRequests(book, everyCard(seeded.cards));

    int requests = 0;
    {
        RequestCounter counter(server.base());
        QUrl relayed;
        SyncRoot root;
        SyncSummary summary;
        if (failed(state, counter.through(book, relayed)) || failed(state, root.open(server, book))
            || failed(state, root.sync(summary, relayed)))
            return;
        requests = counter.requests();
    }

    FloorClient floor(server.user(), server.password());
    Figures figures;
    for (auto _ : state) {
        SyncRoot root;
        if (failed(state, root.open(server, book)))
            return;
        SyncSummary summary;
        double seconds = 0;
        if (failed(state, timedSync(root, summary, seconds))
            || failed(state, summary.down != seeded.cards || !summary.problems.isEmpty(), told(summary)))
            return;
        state.SetIterationTime(seconds);
        figures.sync += seconds;
        double floorSeconds = 0;
        if (failed(state, timed(floorSeconds, [&] {
                Status status = floor.run(listing);
                return status ? floor.run(multigets) : status;
            })))
            return;
        figures.floor += floorSeconds;
    }
    figures.report(state, requests, listing.size() + multigets.size());
    state.counters["contacts"] = seeded.cards;
}

void syncNoChange(benchmark::State &state, BenchServer &server)
{
    SyncedRoot synced;
    if (failed(state, syncedRoot(server, Unchanged, synced)))
        return;
    SyncRoot &root = *synced.root;
    int requests = 0;
    device::SyncAccount account;
    {
        // One more sync settles whatever the first left to do.
        SyncSummary summary;
        RequestCounter counter(server.base());
        QUrl relayed;
        if (failed(state, root.sync(summary)) || failed(state, counter.through(synced.book, relayed))
            || failed(state, root.sync(summary, relayed)) || failed(state, root.account(account)))
            return;
        requests = counter.requests();
    }
    const std::vector<DavRequest> listing{changesRequest(synced.book, account.syncToken)};

    FloorClient floor(server.user(), server.password());
    Figures figures;
    for (auto _ : state) {
        SyncSummary summary;
        double seconds = 0;
        if (failed(state, timedSync(root, summary, seconds))
            || failed(state, summary.changedAnything() || !summary.problems.isEmpty(), told(summary)))
            return;
        state.SetIterationTime(seconds);
        figures.sync += seconds;
        double floorSeconds = 0;
        if (failed(state, timed(floorSeconds, [&] { return floor.run(listing); })))
            return;
        figures.floor += floorSeconds;
    }
    figures.report(state, requests, listing.size());
}

// The one-change cases share a synced root and its book.
struct ChangingBook
{
    SyncedRoot synced;
    int revision = 0;

    // A third client's change of the card ChangedCard.
    Status changeOnServer(const BenchServer &server)
    {
        DavTestClient client(server.user(), server.password());
        const QUrl card = synced.book.resolved(QUrl(resourceOfCard(ChangedCard)));
        const DavTestClient::Reply reply = client.put(card, changedCard(++revision));
        if (reply.status != 201 && reply.status != 204)
            return Status::ioError(QStringLiteral("The third client's change was answered %1.").arg(reply.status));
        return Status::ok();
    }

    // An edit here of the contact at `position`.
    Status changeHere(int position)
    {
        device::ContactsDatabase &db = synced.root->database();
        if (Status status = db.refresh(); !status)
            return status;
        const ObjectId oid = db.oidAt(position);
        ++revision;
        return db.rewriteWith(oid, [&](QByteArray &encoded) {
            ContactRecord record(oid, encoded);
            record.setText(PropId::MobileTel, QStringLiteral("+1 555 0100 %1").arg(revision));
            encoded = record.encoded();
            return Status::ok();
        });
    }
};

constexpr int EditedPosition = 1234;

enum class ChangedOn { Server, Here };

// The request that takes the change of a one-change sync across: the
// multiget of the card the server changed, or the PUT of the card the sync
// sent (the same bytes under the ETag the server gave them, which leave the
// server's card and its ETag as the sync agreed them).
Status carryingRequest(ChangedOn where, SyncRoot &root, const QUrl &book, std::int64_t account, DavRequest &out)
{
    if (where == ChangedOn::Server) {
        out = multigetRequests(book, {ChangedCard}).front();
        return Status::ok();
    }
    device::SyncLedger ledger(root.database());
    std::optional<device::SyncLink> link;
    if (Status status = ledger.linkOfContact(account, root.database().oidAt(EditedPosition), link); !status)
        return status;
    if (!link)
        return Status::notFound(QStringLiteral("The edited contact has no link."));
    out = DavRequest();
    out.verb = "PUT";
    out.url = book.resolved(QUrl(link->resource));
    out.body = link->base;
    out.contentType = QByteArrayLiteral("text/vcard; charset=utf-8");
    out.headers.append({QByteArrayLiteral("If-Match"), link->etag});
    return Status::ok();
}

void syncOneChange(benchmark::State &state, BenchServer &server, ChangingBook &changing, ChangedOn where)
{
    if (failed(state, syncedRoot(server, Changing, changing.synced)))
        return;
    SyncRoot &root = *changing.synced.root;
    const QUrl &book = changing.synced.book;
    const auto change = [&] {
        return where == ChangedOn::Server ? changing.changeOnServer(server) : changing.changeHere(EditedPosition);
    };
    const auto carried = [where](const SyncSummary &summary) {
        const int down = where == ChangedOn::Server ? 1 : 0;
        return summary.down == down && summary.up == 1 - down && summary.problems.isEmpty();
    };
    int requests = 0;
    {
        SyncSummary summary;
        RequestCounter counter(server.base());
        QUrl relayed;
        if (failed(state, root.sync(summary)) || failed(state, change())
            || failed(state, counter.through(book, relayed)) || failed(state, root.sync(summary, relayed)))
            return;
        requests = counter.requests();
    }

    FloorClient floor(server.user(), server.password());
    Figures figures;
    for (auto _ : state) {
        device::SyncAccount before;
        if (failed(state, root.account(before)) || failed(state, change()))
            return;
        SyncSummary summary;
        double seconds = 0;
        if (failed(state, timedSync(root, summary, seconds)) || failed(state, !carried(summary), told(summary)))
            return;
        state.SetIterationTime(seconds);
        figures.sync += seconds;
        const std::vector<DavRequest> listing{changesRequest(book, before.syncToken)};
        DavRequest carrying;
        if (failed(state, carryingRequest(where, root, book, before.id, carrying)))
            return;
        double floorSeconds = 0;
        if (failed(state, timed(floorSeconds, [&] {
                Status status = floor.run(listing);
                return status ? floor.run({carrying}) : status;
            })))
            return;
        figures.floor += floorSeconds;
    }
    figures.report(state, requests, 2);
}

// ---- --serve ---------------------------------------------------------------------

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
           && file.write(bytes) == bytes.size() && file.commit();
}

// Starts a server of our own, makes and seeds every book, and writes into
// `dir`: data roots with an account on a book and nothing synced yet
// (roots/first-1000, roots/first-10000, roots/nochange-10000,
// roots/command-change-10000), the password (password, for the owner alone),
// the card the command line's one-change runs change (change.vcf: its note
// says "Revision 0 of this note."), and last `server`, KEY=VALUE lines that say
// where the server is (TELVANE_BENCH_SERVER for a benchmark run). Then serves
// until its standard input ends (the program that started it closed it, or
// ended), and stops the server.
int serve(const QString &dir)
{
    QTextStream err(stderr);
    BenchServer server{QString()};
    QUrl book;
    for (const SeededBook &seeded : EveryBook) {
        if (Status status = server.book(seeded, book); !status) {
            err << "bench_sync: " << status.message() << '\n';
            return 1;
        }
    }
    for (const SeededBook &seeded : {FirstSmall, FirstLarge, Unchanged, CommandChanging}) {
        SyncRoot root(dir + QStringLiteral("/roots/") + QLatin1String(seeded.name));
        if (Status status = server.book(seeded, book); !status || !(status = root.open(server, book))) {
            err << "bench_sync: " << status.message() << '\n';
            return 1;
        }
    }
    const QString password = dir + QStringLiteral("/password");
    const QUrl changed = server.base().resolved(
        QUrl(server.user() + u'/' + QLatin1String(CommandChanging.name) + u'/' + resourceOfCard(ChangedCard)));
    const QByteArray lines = "TELVANE_DAV_URL=" + server.base().toEncoded() + "\nTELVANE_DAV_USER="
                             + server.user().toUtf8() + "\nTELVANE_DAV_PASSWORD_FILE=" + password.toUtf8()
                             + "\nTELVANE_DAV_CHANGE_CARD=" + changed.toEncoded() + '\n';
    if (!writeFile(password, server.password().toUtf8() + '\n')
        || !writeFile(dir + QStringLiteral("/change.vcf"), changedCard(0))
        || !writeFile(dir + QStringLiteral("/server"), lines)) {
        err << "bench_sync: the files of the server could not be written into " << dir << '\n';
        return 1;
    }
    err << "bench_sync: serving " << server.base().toString() << '\n';
    err.flush();
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR))
            return 0;
    }
}

} // namespace

BENCHMARK_CAPTURE(parseMultistatus, 1000, 1000)->Name("ParseMultistatus/1000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseMultistatus, 10000, 10000)->Name("ParseMultistatus/10000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(placeHrefs, 1000, 1000)->Name("PlaceHrefs/1000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(placeHrefs, 10000, 10000)->Name("PlaceHrefs/10000")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--serve")
        return serve(QString::fromLocal8Bit(argv[2]));

    benchmark::RegisterBenchmark("MergeContacts", mergeContacts)->Arg(1000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SameContact", sameContact)
        ->ArgNames({"", "reordered"})
        ->Args({10000, 0})
        ->Args({10000, 1})
        ->Unit(benchmark::kMillisecond);

    BenchServer server(qEnvironmentVariable("TELVANE_BENCH_SERVER"));
    ChangingBook changing;
    for (const SeededBook &seeded : {FirstSmall, FirstLarge}) {
        const std::string name = "SyncFirst/" + std::to_string(seeded.cards);
        benchmark::RegisterBenchmark(name.c_str(), [&server, seeded](benchmark::State &state) {
            syncFirst(state, server, seeded);
        })->Unit(benchmark::kMillisecond)->UseManualTime();
    }
    benchmark::RegisterBenchmark("SyncNoChange/10000", [&server](benchmark::State &state) {
        syncNoChange(state, server);
    })->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("SyncOneChange/10000", [&server, &changing](benchmark::State &state) {
        syncOneChange(state, server, changing, ChangedOn::Server);
    })->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("SyncOneChangeHere/10000", [&server, &changing](benchmark::State &state) {
        syncOneChange(state, server, changing, ChangedOn::Here);
    })->Unit(benchmark::kMillisecond)->UseManualTime();
    return runRegisteredBenchmarks(argc, argv);
}
