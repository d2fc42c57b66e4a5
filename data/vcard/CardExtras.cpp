/*
 * Turns the kept properties of a card into one binary blob and back, and stores that blob as a
 * property of a contact record. Writer emits little-endian numbers and length-prefixed strings;
 * Reader takes them back in the same order, with nothing in the blob to name the fields. A failed
 * read makes later ones fail too, so decoding can run on and check once at the end. Decoding is
 * all or nothing: a blob that does not fit exactly gives empty extras.
 */
#include "data/vcard/CardExtras.h"

#include <cstring>

namespace vcard {

namespace {

constexpr char Magic[4] = {'T', 'V', 'C', 'X'};
constexpr char FormatVersion = 1;

class Writer
{
public:
    explicit Writer(QByteArray &out) : m_out(out) {}
    void u8(std::uint8_t v) { m_out.append(char(v)); }
    void u16(std::uint16_t v)
    {
        m_out.append(char(v & 0xff));
        m_out.append(char(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out.append(char((v >> (8 * i)) & 0xff));
    }
    void bytes(QByteArrayView b)
    {
        // The prefix counts bytes, not characters: for a string it is the length of its UTF-8
        // form.
        u32(std::uint32_t(b.size()));
        m_out.append(b);
    }
    void string(const QString &s) { bytes(s.toUtf8()); }

private:
    QByteArray &m_out;
};

// Reads with bounds checks; any read past the end sets `failed` and gives zero
// or empty values from then on.
class Reader
{
public:
    explicit Reader(QByteArrayView in) : m_in(in) {}
    bool failed() const { return m_failed; }
    bool atEnd() const { return m_pos == m_in.size(); }

    std::uint8_t u8()
    {
        if (!need(1))
            return 0;
        return std::uint8_t(m_in[m_pos++]);
    }
    std::uint16_t u16()
    {
        if (!need(2))
            return 0;
        const auto *p = reinterpret_cast<const unsigned char *>(m_in.data() + m_pos);
        m_pos += 2;
        return std::uint16_t(p[0] | (p[1] << 8));
    }
    std::uint32_t u32()
    {
        if (!need(4))
            return 0;
        const auto *p = reinterpret_cast<const unsigned char *>(m_in.data() + m_pos);
        m_pos += 4;
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
               | (std::uint32_t(p[3]) << 24);
    }
    QByteArrayView bytes()
    {
        const std::uint32_t size = u32();
        // When the length itself could not be read, size is 0 but need() still refuses, because
        // the failure sticks. The view returned on success points into the blob, so a caller must
        // copy what it keeps.
        if (!need(size))
            return {};
        const QByteArrayView view = m_in.sliced(m_pos, size);
        m_pos += size;
        return view;
    }
    QString string() { return utf8Text(bytes()); }
    // A count of items each at least `minItemSize` bytes long: a count the
    // rest of the blob cannot hold fails at once (no huge reservations).
    std::uint32_t count(std::uint32_t value, qsizetype minItemSize)
    {
        // Arguments are evaluated before the call, so m_pos already lies past the count itself.
        // With 30 bytes left, a count of 2 items of at least 22 bytes needs 44 and fails; the
        // caller then gets 0 and skips its loop.
        if (qsizetype(value) * minItemSize > m_in.size() - m_pos)
            m_failed = true;
        return m_failed ? 0 : value;
    }

private:
    bool need(qsizetype size)
    {
        // Comparing with the bytes left, rather than adding size to m_pos, keeps a huge length
        // from overflowing the sum.
        if (m_failed || size < 0 || m_in.size() - m_pos < size) {
            m_failed = true;
            return false;
        }
        return true;
    }

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

} // namespace

QByteArray encodeCardExtras(const CardExtras &extras)
{
    QByteArray out;
    out.reserve(256);
    out.append(Magic, 4);
    out.append(FormatVersion);
    Writer w(out);
    // decodeCardExtras() must read exactly this sequence. A change of order or width here needs
    // the same change there, and a new FormatVersion so that blobs already written are not
    // misread.
    w.u32(std::uint32_t(extras.kept.size()));
    for (const KeptProperty &kept : extras.kept) {
        const Property &p = kept.property;
        w.u8(std::uint8_t(kept.slot));
        w.u8(p.binary ? 1 : 0);
        w.string(p.group);
        w.string(p.name);
        w.u16(std::uint16_t(p.params.size()));
        for (const Parameter &param : p.params) {
            w.string(param.name);
            w.u16(std::uint16_t(param.values.size()));
            for (const QString &value : param.values)
                w.string(value);
        }
        w.string(p.value);
        w.bytes(p.data);
        w.u16(std::uint16_t(kept.claims.size()));
        for (const FieldClaim &claim : kept.claims) {
            w.u16(claim.ident);
            w.string(claim.value);
        }
    }
    return out;
}

CardExtras decodeCardExtras(QByteArrayView blob)
{
    // Nine bytes are the magic (4), the version (1) and the count of kept properties (4), so an
    // encoding of no properties just passes.
    if (blob.size() < 9 || std::memcmp(blob.data(), Magic, 4) != 0 || blob[4] != FormatVersion)
        return {};
    Reader r(blob.sliced(5));
    CardExtras extras;
    // The smallest kept property: slot, flags, four empty strings or blobs
    // (group, name, value, data) and two zero counts. A larger bound would
    // refuse a blob holding only the smallest properties (an empty ORG:).
    const std::uint32_t count = r.count(r.u32(), 2 + 4 * 4 + 2 * 2);
    extras.kept.reserve(count);
    for (std::uint32_t i = 0; i < count && !r.failed(); ++i) {
        KeptProperty kept;
        const std::uint8_t slot = r.u8();
        // Checked before the cast, so that no number outside the known slots becomes a Slot.
        if (slot >= SlotCount)
            return {};
        kept.slot = Slot(slot);
        const std::uint8_t flags = r.u8();
        Property &p = kept.property;
        p.binary = (flags & 1) != 0;
        p.group = r.string();
        p.name = r.string();
        // A parameter takes at least 6 bytes: 4 for the length of its name and 2 for its count of
        // values. Each value below takes at least the 4 of its own length.
        const std::uint32_t paramCount = r.count(r.u16(), 6);
        for (std::uint32_t k = 0; k < paramCount && !r.failed(); ++k) {
            Parameter param;
            param.name = r.string();
            const std::uint32_t valueCount = r.count(r.u16(), 4);
            for (std::uint32_t v = 0; v < valueCount && !r.failed(); ++v)
                param.values.append(r.string());
            p.params.append(std::move(param));
        }
        p.value = r.string();
        p.data = r.bytes().toByteArray();
        // The smallest claim is a 2-byte ident and the 4-byte length of an empty value.
        const std::uint32_t claimCount = r.count(r.u16(), 6);
        for (std::uint32_t k = 0; k < claimCount && !r.failed(); ++k) {
            FieldClaim claim;
            claim.ident = r.u16();
            claim.value = r.string();
            kept.claims.append(std::move(claim));
        }
        extras.kept.append(std::move(kept));
    }
    // A property cut short may already have been appended with zero or empty fields, so the whole
    // result is dropped here. Bytes left over after the last property are refused as well.
    if (r.failed() || !r.atEnd())
        return {};
    return extras;
}

CardExtras cardExtrasOf(const ContactRecord &record)
{
    const auto view = record.find(PropId::CardExtras);
    if (!view || view->type != PropType::Blob)
        return {};
    return decodeCardExtras(view->value);
}

void setCardExtras(ContactRecord &record, const CardExtras &extras)
{
    // Empty extras are stored as no property at all, which cardExtrasOf() reads back as empty.
    if (extras.isEmpty())
        record.remove(PropId::CardExtras);
    else
        record.setBlob(PropId::CardExtras, encodeCardExtras(extras));
}

} // namespace vcard
