/*
 * Keeps a contact as one byte string and edits it by rebuilding that string. Reads go to a view
 * over the bytes; the three typed setters encode their value and pass it to put(), which copies
 * the old properties into a new buffer with the change worked in. setAll() does the same for many
 * properties in a single walk over the record. The views seen during a walk point into the old
 * bytes, so m_encoded is replaced only after the walk is over.
 */
#include "data/ContactRecord.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace {

constexpr char FormatVersion = 1;
// Ident, type and value length: a text of two code units takes 7 + 4 = 11 bytes.
constexpr qsizetype HeaderSize = 2 + 1 + 4;

// Walks the encoded properties (always the stored encoding, see the
// constructor). `visit` returns false to stop early.
template<typename Visit>
void walkProperties(const QByteArray &encoded, Visit visit)
{
    RecordView(encoded).visit([&visit](const ContactRecord::PropertyView &property) { return visit(property); });
}

void appendProperty(QByteArray &out, std::uint16_t ident, PropType type, QByteArrayView value)
{
    uchar header[HeaderSize];
    qToLittleEndian<quint16>(ident, header);
    header[2] = static_cast<uchar>(type);
    qToLittleEndian<quint32>(static_cast<quint32>(value.size()), header + 3);
    out.append(reinterpret_cast<const char *>(header), HeaderSize);
    out.append(value.data(), value.size());
}

} // namespace

ContactRecord::ContactRecord(ObjectId oid, QByteArray encoded) : m_oid(oid), m_encoded(std::move(encoded)) {}

std::optional<ContactRecord::PropertyView> ContactRecord::find(std::uint16_t ident) const
{
    return view().find(ident);
}

QList<std::uint16_t> ContactRecord::idents() const
{
    QList<std::uint16_t> result;
    view().visit([&](const PropertyView &property) {
        result.append(property.ident);
        return true;
    });
    return result;
}

QString ContactRecord::text(std::uint16_t ident) const { return view().text(ident); }

void ContactRecord::forEachProperty(const std::function<void(const PropertyView &)> &visit) const
{
    // `visit` cannot end the walk early: the wrapper answers true after each property.
    view().visit([&visit](const PropertyView &property) {
        visit(property);
        return true;
    });
}

void ContactRecord::appendText(const PropertyView &property, QString &out) { RecordView::appendText(property, out); }

void ContactRecord::appendText(std::uint16_t ident, QString &out) const { view().appendText(ident, out); }

void ContactRecord::texts(std::span<const std::uint16_t> idents, QString *out) const { view().texts(idents, out); }

std::optional<std::int64_t> ContactRecord::fileTime(std::uint16_t ident) const { return view().fileTime(ident); }

std::optional<QByteArray> ContactRecord::blob(std::uint16_t ident) const { return view().blob(ident); }

void ContactRecord::setText(std::uint16_t ident, const QString &value)
{
    // Two bytes per UTF-16 code unit, so a surrogate pair takes four. The loop below fills the
    // whole buffer, which is why it may start uninitialised.
    QByteArray bytes(value.size() * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    for (qsizetype i = 0; i < value.size(); ++i)
        qToLittleEndian<quint16>(value.at(i).unicode(), out + 2 * i);
    put(ident, PropType::Text, bytes);
}

void ContactRecord::setFileTime(std::uint16_t ident, std::int64_t ticks)
{
    uchar bytes[8];
    qToLittleEndian<qint64>(ticks, bytes);
    put(ident, PropType::FileTime, QByteArrayView(reinterpret_cast<const char *>(bytes), 8));
}

void ContactRecord::setBlob(std::uint16_t ident, const QByteArray &value) { put(ident, PropType::Blob, value); }

void ContactRecord::setAll(const ContactRecord &writes, const std::function<bool(const PropertyView &)> &take)
{
    // The last value of each ident written, in the order of first writes.
    QList<PropertyView> last;
    // Maps an ident to its index in `last`. The writes B=1, C=2, B=3 give last = [B=3, C=2], with
    // B at 0 and C at 1.
    QHash<std::uint16_t, qsizetype> at;
    walkProperties(writes.m_encoded, [&](const PropertyView &view) {
        if (!take(view))
            return true;
        PropertyView value = view;
        // Only the view is shortened, not the bytes in `writes`: a 5-byte text is written as its
        // first 4, two whole code units.
        if (value.type == PropType::Text && value.value.size() % 2 != 0)
            value.value.chop(1); // as setText stores the text it reads
        const auto found = at.constFind(view.ident);
        if (found == at.cend()) {
            at.insert(value.ident, last.size());
            last.append(value);
        } else {
            last[*found] = value;
        }
        return true;
    });
    // With nothing accepted the bytes stay untouched; an empty record does not even gain a version
    // byte.
    if (last.isEmpty())
        return;
    // A setter replaces the first property of its ident in place and drops
    // the others of that ident; the idents not held are appended.
    std::vector<bool> written(size_t(last.size()), false);
    QByteArray rebuilt(1, FormatVersion);
    rebuilt.reserve(m_encoded.size() + writes.m_encoded.size());
    // A record A, B, A with the writes B=3 and C=2 becomes A, B=3, A, C=2. Duplicates of an ident
    // that is not written stay, while a second B would be dropped because written[0] is already
    // set.
    walkProperties(m_encoded, [&](const PropertyView &view) {
        const auto found = at.constFind(view.ident);
        if (found == at.cend()) {
            appendProperty(rebuilt, view.ident, view.type, view.value);
        } else if (!written[size_t(*found)]) {
            const PropertyView &value = last.at(*found);
            appendProperty(rebuilt, value.ident, value.type, value.value);
            written[size_t(*found)] = true;
        }
        return true;
    });
    for (qsizetype k = 0; k < last.size(); ++k)
        if (!written[size_t(k)])
            appendProperty(rebuilt, last.at(k).ident, last.at(k).type, last.at(k).value);
    m_encoded = std::move(rebuilt);
}

// Drops each property of the ident, duplicates included. The bytes are rebuilt even when none
// matches, so an empty encoding becomes a lone version byte.
void ContactRecord::remove(std::uint16_t ident)
{
    QByteArray rebuilt(1, FormatVersion);
    walkProperties(m_encoded, [&](const PropertyView &view) {
        if (view.ident != ident)
            appendProperty(rebuilt, view.ident, view.type, view.value);
        return true;
    });
    m_encoded = rebuilt;
}

void ContactRecord::clear()
{
    m_oid = 0;
    // Leaves zero bytes, not a lone version byte; a later setter starts its new buffer with the
    // version itself.
    m_encoded.clear();
}

// The first property of the ident takes the new type and value where it stands and later ones are
// left out: putting A into A, B, A gives A, B. Without a match the property goes to the end.
// `value` may point into m_encoded, since its bytes are copied before m_encoded is replaced.
void ContactRecord::put(std::uint16_t ident, PropType type, QByteArrayView value)
{
    QByteArray rebuilt(1, FormatVersion);
    rebuilt.reserve(m_encoded.size() + value.size() + HeaderSize);
    bool replaced = false;
    walkProperties(m_encoded, [&](const PropertyView &view) {
        if (view.ident == ident && !replaced) {
            appendProperty(rebuilt, ident, type, value);
            replaced = true;
        } else if (view.ident != ident) {
            appendProperty(rebuilt, view.ident, view.type, view.value);
        }
        return true;
    });
    if (!replaced)
        appendProperty(rebuilt, ident, type, value);
    m_encoded = rebuilt;
}
