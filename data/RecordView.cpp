/*
 * Looks up single properties in a record's bytes and converts whole records between the stored and
 * the compact encoding. The lookups all walk the record with visit(), so they share its checks and
 * stop at the same damaged property, and the first property of an ident wins. Going compact takes
 * one walk that narrows texts as it meets them; coming back takes two, one to size the result and
 * one to fill it.
 */
#include "data/RecordView.h"

#include <QtEndian>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace RecordViewDetail;

namespace {

// Appends UTF-16LE code units to `out`.
void appendUtf16Le(QByteArrayView value, QString &out)
{
    // An odd last byte is dropped: 5 bytes give 2 units.
    const qsizetype units = value.size() / 2;
    const qsizetype start = out.size();
    out.resize(start + units);
    char16_t *dest = reinterpret_cast<char16_t *>(out.data()) + start;
    if (units == 0)
        return;
    // The copy goes through bytes because a value follows a 7-byte header and may lie at an odd
    // address.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(dest, value.data(), static_cast<size_t>(units) * 2);
    } else {
        const auto *bytes = reinterpret_cast<const uchar *>(value.data());
        for (qsizetype i = 0; i < units; ++i)
            dest[i] = qFromLittleEndian<quint16>(bytes + 2 * i);
    }
}

void writeHeader(char *out, std::uint16_t ident, int type, std::uint32_t length)
{
    // Mirrors what visit() reads: ident at byte 0, type at byte 2, length at byte 3, with no
    // padding between them.
    auto *p = reinterpret_cast<uchar *>(out);
    qToLittleEndian<quint16>(ident, p);
    p[2] = static_cast<uchar>(type);
    qToLittleEndian<quint32>(length, p + 3);
}

} // namespace

std::optional<RecordView::Property> RecordView::find(std::uint16_t ident) const
{
    std::optional<Property> found;
    visit([&](const Property &property) {
        if (property.ident != ident)
            return true;
        // The copy still points into the viewed bytes; returning false ends the walk at the first
        // match.
        found = property;
        return false;
    });
    return found;
}

void RecordView::appendText(const Property &property, QString &out)
{
    if (property.type != PropType::Text)
        return;
    if (property.latin1)
        out.append(QLatin1StringView(property.value.data(), property.value.size()));
    else
        appendUtf16Le(property.value, out);
}

void RecordView::appendText(std::uint16_t ident, QString &out) const
{
    if (const auto property = find(ident))
        appendText(*property, out);
}

QString RecordView::text(std::uint16_t ident) const
{
    QString result;
    appendText(ident, result);
    return result;
}

void RecordView::texts(std::span<const std::uint16_t> idents, QString *out) const
{
    // One bit per ident, hence the limit of 64: a wider shift would be undefined.
    std::uint64_t found = 0; // bit i: idents[i] was met
    for (size_t i = 0; i < idents.size(); ++i)
        out[i].resize(0);
    visit([&](const Property &property) {
        for (size_t i = 0; i < idents.size(); ++i) {
            if (idents[i] == property.ident && !(found & (std::uint64_t(1) << i))) {
                // The bit is set whatever the type, so a first property that is not a text leaves
                // the string empty even if a text of the same ident follows. The inner loop runs
                // on, so an ident listed twice fills both strings.
                found |= std::uint64_t(1) << i;
                appendText(property, out[i]);
            }
        }
        return true;
    });
}

std::optional<std::int64_t> RecordView::fileTime(std::uint16_t ident) const
{
    const auto property = find(ident);
    if (!property || property->type != PropType::FileTime || property->value.size() != 8)
        return std::nullopt;
    return qFromLittleEndian<qint64>(property->value.data());
}

std::optional<QByteArray> RecordView::blob(std::uint16_t ident) const
{
    const auto property = find(ident);
    if (!property || property->type != PropType::Blob)
        return std::nullopt;
    // A deep copy, so the result outlives the viewed bytes.
    return property->value.toByteArray();
}

QByteArray RecordView::storedForm() const
{
    // Also taken by bytes viewed as compact whose first byte is not CompactVersion; they come back
    // untouched.
    if (!isCompact())
        return m_bytes.toByteArray();
    // Starts at 1 for the version byte. A Latin-1 text of 3 units then adds 7 + 6 bytes, against 7
    // + 3 in the compact form.
    qsizetype size = 1;
    visit([&](const Property &property) {
        size += HeaderSize + (property.latin1 ? 2 * property.value.size() : property.value.size());
        return true;
    });
    QByteArray stored(size, Qt::Uninitialized);
    char *out = stored.data();
    *out++ = StoredVersion;
    visit([&](const Property &property) {
        const qsizetype length = property.latin1 ? 2 * property.value.size() : property.value.size();
        // visit() reports type 4 as Text, so the one-byte type never reaches stored bytes.
        writeHeader(out, property.ident, static_cast<int>(property.type), static_cast<std::uint32_t>(length));
        out += HeaderSize;
        if (property.latin1) {
            // A Latin-1 byte is the low byte of its code unit; the zero high byte follows it in
            // little-endian order.
            for (const char unit : property.value) {
                *out++ = unit;
                *out++ = 0;
            }
        } else {
            std::memcpy(out, property.value.data(), static_cast<size_t>(length));
            out += length;
        }
        return true;
    });
    return stored;
}

namespace {

// Writes the low bytes of `count` UTF-16LE code units at `units` to `out` and
// tells whether every high byte was zero (so the bytes are the same text in
// Latin-1). Four units a step.
bool narrowUnits(const uchar *units, qsizetype count, char *out)
{
    // Collects the high bytes of all units and is tested once at the end. The output is therefore
    // written even when the answer is false, and the caller has to overwrite it.
    std::uint64_t high = 0;
    qsizetype i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Eight units a step: their high bytes gathered for the test, their low
    // bytes packed.
    __m128i highs = _mm_setzero_si128();
    const __m128i lowMask = _mm_set1_epi16(0x00FF);
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + 2 * i));
        highs = _mm_or_si128(highs, _mm_andnot_si128(lowMask, v));
        // The pack saturates, so the units are masked to 0..255 first. Only the low 8 bytes are
        // stored, which makes the second operand irrelevant.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(_mm_and_si128(v, lowMask), v));
    }
    // Each zero byte compares to 0xFF, so a mask of 0xFFFF means that no high byte was set.
    high = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(highs, _mm_setzero_si128())) != 0xFFFF);
#endif
    for (; i + 4 <= count; i += 4) {
        std::uint64_t v;
        std::memcpy(&v, units + 2 * i, 8);
        v = qFromLittleEndian(v);
        high |= v & 0xFF00FF00FF00FF00ull;
        // Moves the four low bytes together: units 0x41 0x42 0x43 0x44 load as 0x0044004300420041
        // and pack to 0x44434241.
        const std::uint32_t packed = static_cast<std::uint32_t>((v & 0xFF) | ((v >> 8) & 0xFF00)
                                                                | ((v >> 16) & 0xFF0000) | ((v >> 24) & 0xFF000000));
        qToLittleEndian(packed, out + i);
    }
    // The units left over: with SSE2, 13 units go as 8, then 4, then 1 here.
    for (; i < count; ++i) {
        high |= units[2 * i + 1];
        out[i] = static_cast<char>(units[2 * i]);
    }
    return high == 0;
}

} // namespace

qsizetype RecordView::writeCompactForm(QByteArrayView stored, char *out, Encoding &encoding)
{
    bool leftOut = false;
    return writeCompactForm(stored, out, encoding, std::nullopt, leftOut);
}

qsizetype RecordView::writeCompactForm(QByteArrayView stored, char *out, Encoding &encoding,
                                       std::optional<std::uint16_t> leaveOut, bool &leftOut)
{
    // Set before any return, so that the verbatim paths report stored bytes with nothing left out.
    encoding = Encoding::Stored;
    leftOut = false;
    // Only a whole, valid stored record is made compact: its properties must
    // account for every byte. The compact form is written as the record is
    // walked; when the walk ends short, the stored bytes replace it.
    const auto verbatim = [&] {
        if (!stored.isEmpty())
            std::memmove(out, stored.data(), static_cast<size_t>(stored.size()));
        return stored.size();
    };
    if (stored.isEmpty() || stored.front() != StoredVersion)
        return verbatim();
    char *const start = out;
    *out++ = CompactVersion;
    // Counts the bytes of the stored form, left-out properties included; otherwise leaving one out
    // would look like a damaged record.
    qsizetype walked = 1;
    bool skipped = false;
    RecordView(stored).visit([&](const Property &property) {
        walked += HeaderSize + property.value.size();
        if (leaveOut && property.ident == *leaveOut) {
            skipped = true;
            return true;
        }
        const auto *units = reinterpret_cast<const uchar *>(property.value.data());
        const qsizetype count = property.value.size() / 2;
        // A text of odd length keeps its bytes, since halving would lose the last one. narrowUnits
        // comes last because it writes to `out`; when it fails, the branch below writes over its
        // bytes. Neither branch writes more than the property took in `stored`, so stored.size()
        // bytes are enough.
        if (property.type == PropType::Text && property.value.size() % 2 == 0
            && narrowUnits(units, count, out + HeaderSize)) {
            writeHeader(out, property.ident, 4, static_cast<std::uint32_t>(count));
            out += HeaderSize + count;
        } else {
            writeHeader(out, property.ident, static_cast<int>(property.type),
                        static_cast<std::uint32_t>(property.value.size()));
            out += HeaderSize;
            std::memcpy(out, property.value.data(), static_cast<size_t>(property.value.size()));
            out += property.value.size();
        }
        return true;
    });
    // A damaged property or a tail too short for a header ends the walk early: 17 bytes holding
    // one property with a 4-byte value give 1 + 7 + 4 = 12, and the record is kept verbatim.
    if (walked != stored.size()) {
        out = start;
        return verbatim();
    }
    encoding = Encoding::Compact;
    // Reported only here, because a verbatim copy still holds the skipped property.
    leftOut = skipped;
    return out - start;
}

QByteArray RecordView::compactForm(QByteArrayView stored, Encoding &encoding)
{
    // The stored size is the upper bound for either outcome; the unused end is cut off afterwards.
    QByteArray compact(stored.size(), Qt::Uninitialized);
    compact.truncate(writeCompactForm(stored, compact.data(), encoding));
    return compact;
}
