// Fuzz target for the vCard codec: any bytes read as cards and as contacts
// without a crash. The cards read, written as 3.0 and 4.0 and read again,
// reach a fixed point after one writing (what the writer makes reads back to
// exactly the same properties); the contacts read, written as 3.0 and 4.0 and
// read again, are the same contacts: every field and every kept property no
// field came from; read back and written again, exactly the same.

#include "FuzzCheck.h"

#include "data/ContactRecord.h"
#include "data/vcard/CardExtras.h"
#include "data/vcard/VCardCodec.h"
#include "data/vcard/VCardSyntax.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray writeCards(const QList<vcard::Card> &cards, vcard::Version version)
{
    vcard::CardWriter writer(version);
    for (const vcard::Card &card : cards) {
        writer.beginCard();
        for (const vcard::Property &p : card.properties)
            writer.add(p);
        writer.endCard();
    }
    return writer.takeBytes();
}

void checkWriterFixedPoint(const QList<vcard::Card> &cards, vcard::Version version)
{
    const vcard::ParsedCards once = vcard::parseCards(writeCards(cards, version));
    const QByteArray written = writeCards(once.cards, version);
    const vcard::ParsedCards twice = vcard::parseCards(written);
    FUZZ_CHECK(twice.cards.size() == once.cards.size());
    for (qsizetype i = 0; i < once.cards.size(); ++i) {
        FUZZ_CHECK(twice.cards[i].version == version);
        FUZZ_CHECK(twice.cards[i].properties == once.cards[i].properties);
    }
    FUZZ_CHECK(writeCards(twice.cards, version) == written);
}

// A contact as what a reader of it sees: its properties but the card extras
// (in any order, each with its type and bytes), then the kept properties in
// their order.
struct SeenContact
{
    std::vector<std::tuple<std::uint16_t, int, QByteArray>> properties;
    vcard::CardExtras extras;
    bool operator==(const SeenContact &) const = default;
};

SeenContact seen(const ContactRecord &record)
{
    SeenContact out;
    record.forEachProperty([&](const ContactRecord::PropertyView &p) {
        if (p.ident != PropId::CardExtras)
            out.properties.emplace_back(p.ident, int(p.type), p.value.toByteArray());
    });
    std::sort(out.properties.begin(), out.properties.end());
    out.extras = vcard::cardExtrasOf(record);
    return out;
}

// Prints what a reader sees of a contact, for the report of a failed check.
void print(const char *title, const SeenContact &contact)
{
    std::fprintf(stderr, "%s\n", title);
    for (const auto &[ident, type, value] : contact.properties)
        std::fprintf(stderr, "  %04x %d %s\n", ident, type, value.toHex().constData());
    for (const vcard::KeptProperty &kept : contact.extras.kept) {
        QString params;
        for (const vcard::Parameter &param : kept.property.params)
            params += u';' + param.name + u'=' + param.values.join(u'|');
        std::fprintf(stderr, "  kept in slot %d: %s.%s%s:%s data %s (%d claims)\n", int(kept.slot),
                     qPrintable(kept.property.group), qPrintable(kept.property.name), qPrintable(params),
                     qPrintable(kept.property.value), kept.property.data.toHex().constData(),
                     int(kept.claims.size()));
    }
}

// What a contact must keep through a card of another version: its
// properties and the kept properties no field came from (a field's own form
// is kept only while it is not what the writer writes for the card's
// version, so in the other version it may become the plain form).
SeenContact withoutFieldForms(SeenContact contact)
{
    contact.extras.kept.removeIf([](const vcard::KeptProperty &kept) { return kept.slot != vcard::Slot::None; });
    return contact;
}

void checkSame(const SeenContact &before, const SeenContact &after, size_t i, const QByteArray &written)
{
    if (!(before == after)) {
        std::fprintf(stderr, "Contact %zu, written:\n%s\n", i, written.constData());
        print("read first:", before);
        print("read again:", after);
    }
    FUZZ_CHECK(after == before);
}

void checkContactsRoundTrip(const std::vector<ContactRecord> &contacts, vcard::Version version)
{
    const QByteArray written = vcard::writeContacts(contacts, version);
    const vcard::ReadContacts again = vcard::readContacts(written);
    FUZZ_CHECK(again.contacts.size() == contacts.size());
    // Written again, what was read back reads back exactly so.
    const QByteArray rewritten = vcard::writeContacts(again.contacts, version);
    const vcard::ReadContacts thrice = vcard::readContacts(rewritten);
    FUZZ_CHECK(thrice.contacts.size() == contacts.size());
    for (size_t i = 0; i < contacts.size(); ++i) {
        checkSame(withoutFieldForms(seen(contacts[i])), withoutFieldForms(seen(again.contacts[i])), i, written);
        checkSame(seen(again.contacts[i]), seen(thrice.contacts[i]), i, rewritten);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const vcard::ParsedCards parsed = vcard::parseCards(bytes);
    checkWriterFixedPoint(parsed.cards, vcard::Version::V30);
    checkWriterFixedPoint(parsed.cards, vcard::Version::V40);

    const vcard::ReadContacts read = vcard::readContacts(bytes);
    checkContactsRoundTrip(read.contacts, vcard::Version::V30);
    checkContactsRoundTrip(read.contacts, vcard::Version::V40);
    return 0;
}
