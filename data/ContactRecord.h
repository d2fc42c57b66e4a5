#pragma once

// One contact as the contacts database keeps it: an object id and a set of
// properties, each a 16-bit ident with a type and a value.
//
// The record holds its properties in their stored encoding and decodes a value
// only when it is asked for, so reading a record out of the store costs no more
// than sharing its bytes. Encoding (all numbers little-endian):
//   byte 0: format version (1)
//   then, per property: ident (2 bytes), type (1 byte: 1 text, 2 file time,
//   3 blob), value length in bytes (4 bytes), value (text: UTF-16LE code
//   units; file time: 8-byte signed count of 100 ns ticks since 1601; blob: the
//   bytes as they are).
// Damaged bytes never crash a reader: decoding stops at the first property whose
// header or value does not fit, and everything before it stays readable.

#include "data/FieldCatalogue.h"
#include "data/RecordView.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// A contact's object id: the row id of its record, any 64-bit value the file
// holds (hand-edited files may hold negative ids or ids beyond 32 bits).
using ObjectId = std::int64_t;

class ContactRecord
{
public:
    // A property; its value is valid while the record is unchanged.
    using PropertyView = RecordView::Property;

    ContactRecord() = default;
    // A record over stored bytes, kept exactly; `encoded` may be empty (no
    // properties).
    ContactRecord(ObjectId oid, QByteArray encoded);

    ObjectId oid() const { return m_oid; }
    void setOid(ObjectId oid) { m_oid = oid; }
    // The stored form, always a valid encoding of the properties set so far.
    const QByteArray &encoded() const { return m_encoded; }
    // A view of the properties, valid while the record is unchanged.
    RecordView view() const { return RecordView(m_encoded); }

    // The property of `ident`, or nothing when the record lacks it.
    std::optional<PropertyView> find(std::uint16_t ident) const;
    bool has(std::uint16_t ident) const { return find(ident).has_value(); }
    // Idents of every property, in stored order.
    QList<std::uint16_t> idents() const;
    int propertyCount() const { return idents().size(); }

    // The text value; empty when the record lacks it or it is not a text.
    QString text(std::uint16_t ident) const;
    // Calls `visit` for every property, in stored order.
    void forEachProperty(const std::function<void(const PropertyView &)> &visit) const;
    // Appends a text property's value to `out` (nothing for another type).
    static void appendText(const PropertyView &property, QString &out);
    // Appends the text value to `out` (nothing when absent or not a text).
    void appendText(std::uint16_t ident, QString &out) const;
    // Reads several texts in one pass: out[i] becomes the text of idents[i]
    // (empty when absent or not a text). `out` holds idents.size() strings;
    // at most 64 idents.
    void texts(std::span<const std::uint16_t> idents, QString *out) const;
    // The file time value; nothing when absent or not a file time.
    std::optional<std::int64_t> fileTime(std::uint16_t ident) const;
    // The blob value; nothing when absent or not a blob.
    std::optional<QByteArray> blob(std::uint16_t ident) const;

    // Writes give an existing property of the ident its new value and type, in
    // place; otherwise they append a new property. Empty texts are stored too.
    void setText(std::uint16_t ident, const QString &value);
    void setFileTime(std::uint16_t ident, std::int64_t ticks);
    void setBlob(std::uint16_t ident, const QByteArray &value);
    // Every property of `writes` that `take` accepts written as by the setters
    // above, one after another, but in one pass over the record: the cost
    // grows with the sizes, not with their product, however many properties
    // `writes` holds. An ident written more than once takes its last value,
    // at the place of its first.
    void setAll(const ContactRecord &writes, const std::function<bool(const PropertyView &)> &take);
    void remove(std::uint16_t ident);
    // No properties and no object id.
    void clear();

private:
    void put(std::uint16_t ident, PropType type, QByteArrayView value);

    ObjectId m_oid = 0;
    QByteArray m_encoded;
};
