/*
 * Builds a contact's list form in one walk over its properties, copying the first of each ident in
 * Idents. The slot from slotOf is that ident's bit in a mask of those found, which drops repeats
 * and ends the walk once the mask is full.
 */
#include "data/ListForm.h"

#include "data/FieldCatalogue.h"

#include <QtEndian>

#include <array>

namespace {

constexpr std::array<std::uint16_t, 13> Idents = {
    PropId::FileAs,    PropId::HomeTel,        PropId::BusinessTel, PropId::MobileTel, PropId::Company,
    PropId::LastName,  PropId::FirstName,      PropId::MiddleName,  PropId::ViewPreference,
    PropId::Categories, PropId::Email1,        PropId::Email2,      PropId::Email3,
};

// The slot of `ident` in Idents, or -1.
int slotOf(std::uint16_t ident)
{
    for (size_t i = 0; i < Idents.size(); ++i) {
        if (Idents[i] == ident)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

std::span<const std::uint16_t> listFormIdents() { return Idents; }

QByteArray listFormOf(const RecordView &record)
{
    QByteArray out;
    out.reserve(256);
    out.append(RecordView::StoredVersion);
    // Thirteen idents give 0x1fff; the 32-bit shift allows at most 31.
    constexpr std::uint32_t All = (1u << Idents.size()) - 1;
    std::uint32_t found = 0;
    record.visit([&](const RecordView::Property &property) {
        const int slot = slotOf(property.ident);
        if (slot < 0 || (found & (1u << slot)))
            return true;
        found |= 1u << slot;
        // A text held one byte per unit goes back to two.
        const qsizetype length = property.latin1 ? 2 * property.value.size() : property.value.size();
        // Ident at byte 0, type at 2, length from 3, counted after widening: three Latin-1 letters
        // give 6.
        uchar header[RecordViewDetail::HeaderSize];
        qToLittleEndian<quint16>(property.ident, header);
        header[2] = static_cast<uchar>(property.type);
        qToLittleEndian<quint32>(static_cast<quint32>(length), header + 3);
        out.append(reinterpret_cast<const char *>(header), sizeof header);
        if (property.latin1) {
            // A Latin-1 byte equals its UTF-16 unit, so a zero high byte completes it.
            for (const char byte : property.value) {
                out.append(byte);
                out.append('\0');
            }
        } else {
            out.append(property.value.data(), property.value.size());
        }
        // A record lacking one of the idents is walked to its end.
        return found != All;
    });
    return out;
}
