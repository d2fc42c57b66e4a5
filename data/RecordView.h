#pragma once

// A read-only look at one contact's properties, over bytes someone else owns.
//
// Two encodings are read:
// - the stored encoding (format version 1, see data/ContactRecord.h): texts as
//   UTF-16LE code units;
// - the compact encoding the in-memory record arena keeps (format version
//   0x81): the same property layout, except that a text whose code units all
//   lie below 0x100 is held as one byte per unit (type 4, Latin-1). It halves
//   the memory of mostly Western address books and reads faster.
// A view is told which encoding it looks at; stored bytes are never taken for
// compact ones, whatever their first byte.
// Every reader gives the same values for both encodings of a record; damaged
// bytes never crash a reader: reading stops at the first property whose header
// or value does not fit, and everything before it stays readable.

#include "data/FieldCatalogue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

class RecordView
{
public:
    struct Property
    {
        std::uint16_t ident;
        PropType type;        // Text for both text forms
        QByteArrayView value; // valid while the viewed bytes are
        bool latin1 = false;  // a text held one byte per code unit

        // The number of code units of a text value.
        qsizetype textLength() const { return latin1 ? value.size() : value.size() / 2; }
    };

    static constexpr char StoredVersion = 1;
    static constexpr char CompactVersion = static_cast<char>(0x81);

    enum class Encoding { Stored, Compact };

    RecordView() = default;
    // Views `bytes` in `encoding`; the bytes must outlive the view.
    explicit RecordView(QByteArrayView bytes, Encoding encoding = Encoding::Stored)
        : m_bytes(bytes), m_compact(encoding == Encoding::Compact)
    {
    }

    QByteArrayView bytes() const { return m_bytes; }
    // True for the compact encoding of a whole record.
    bool isCompact() const { return m_compact && !m_bytes.isEmpty() && m_bytes.front() == CompactVersion; }

    // Calls `visit(const Property &)` for every property in order while it
    // returns true.
    template<typename Visit>
    void visit(Visit visit) const;

    // The first property of `ident`, or nothing.
    std::optional<Property> find(std::uint16_t ident) const;
    // The text value; empty when absent or not a text.
    QString text(std::uint16_t ident) const;
    // Appends a text property's value to `out` (nothing for another type).
    static void appendText(const Property &property, QString &out);
    void appendText(std::uint16_t ident, QString &out) const;
    // Reads several texts in one pass: out[i] becomes the text of idents[i]
    // (the first property of that ident; empty when absent or not a text).
    // `out` holds idents.size() strings; at most 64 idents. Strings keep their
    // capacity, so a caller reusing `out` allocates nothing once warm.
    void texts(std::span<const std::uint16_t> idents, QString *out) const;
    std::optional<std::int64_t> fileTime(std::uint16_t ident) const;
    std::optional<QByteArray> blob(std::uint16_t ident) const;

    // The stored encoding of the viewed record: the bytes themselves for a
    // stored record, the texts widened back to UTF-16LE for a compact one.
    QByteArray storedForm() const;
    // The compact encoding of stored bytes; bytes that are not a whole, valid
    // stored record (empty, damaged, another version, bytes after the last
    // property) are kept exactly as they are, and `compacted` says which.
    // Either way RecordView(result, encoding) reads as the stored bytes do and
    // its storedForm() gives them back.
    static QByteArray compactForm(QByteArrayView stored, Encoding &encoding);
    // Writes compactForm(stored) to `out`, which holds at least stored.size()
    // bytes; returns the number of bytes written.
    static qsizetype writeCompactForm(QByteArrayView stored, char *out, Encoding &encoding);
    // The same, leaving out every property of `leaveOut` from a record that is
    // made compact (stored bytes kept as they are keep it); `leftOut` tells
    // whether any was.
    static qsizetype writeCompactForm(QByteArrayView stored, char *out, Encoding &encoding,
                                      std::optional<std::uint16_t> leaveOut, bool &leftOut);

private:
    QByteArrayView m_bytes;
    bool m_compact = false;
};

namespace RecordViewDetail {
inline constexpr qsizetype HeaderSize = 2 + 1 + 4;
inline std::uint16_t readU16(const unsigned char *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t readU32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
} // namespace RecordViewDetail

template<typename Visit>
void RecordView::visit(Visit visit) const
{
    using namespace RecordViewDetail;
    if (m_bytes.isEmpty())
        return;
    const bool compact = m_compact;
    if (m_bytes.front() != (compact ? CompactVersion : StoredVersion))
        return;
    const int lastType = compact ? 4 : 3;
    const auto *data = reinterpret_cast<const unsigned char *>(m_bytes.data());
    const qsizetype size = m_bytes.size();
    qsizetype pos = 1;
    while (size - pos >= HeaderSize) {
        const std::uint16_t ident = readU16(data + pos);
        const int type = data[pos + 2];
        const std::uint32_t length = readU32(data + pos + 3);
        const qsizetype valueStart = pos + HeaderSize;
        if (length > static_cast<std::uint64_t>(size - valueStart) || type < 1 || type > lastType)
            return;
        const Property property{ident, type == 4 ? PropType::Text : static_cast<PropType>(type),
                                QByteArrayView(m_bytes.data() + valueStart, length), type == 4};
        if (!visit(property))
            return;
        pos = valueStart + static_cast<qsizetype>(length);
    }
}
