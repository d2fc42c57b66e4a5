#include "data/ContactRecord.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr char FormatVersion = 1;
constexpr qsizetype HeaderSize = 2 + 1 + 4;

// Walks the encoded properties. `visit` returns false to stop early.
template<typename Visit>
void walkProperties(const QByteArray &encoded, Visit visit)
{
    if (encoded.isEmpty() || encoded.at(0) != FormatVersion)
        return;
    const auto *data = reinterpret_cast<const uchar *>(encoded.constData());
    const qsizetype size = encoded.size();
    qsizetype pos = 1;
    while (size - pos >= HeaderSize) {
        const std::uint16_t ident = qFromLittleEndian<quint16>(data + pos);
        const std::uint8_t type = data[pos + 2];
        const std::uint32_t length = qFromLittleEndian<quint32>(data + pos + 3);
        const qsizetype valueStart = pos + HeaderSize;
        if (length > static_cast<std::uint64_t>(size - valueStart) || type < 1 || type > 3)
            return;
        ContactRecord::PropertyView view{ident, static_cast<PropType>(type),
                                         QByteArrayView(encoded.constData() + valueStart, length)};
        if (!visit(view, pos, valueStart + static_cast<qsizetype>(length)))
            return;
        pos = valueStart + static_cast<qsizetype>(length);
    }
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

std::optional<ContactRecord::PropertyView> ContactRecord::find(std::uint16_t ident) const
{
    std::optional<PropertyView> found;
    walkProperties(m_encoded, [&](const PropertyView &view, qsizetype, qsizetype) {
        if (view.ident != ident)
            return true;
        found = view;
        return false;
    });
    return found;
}

QList<std::uint16_t> ContactRecord::idents() const
{
    QList<std::uint16_t> result;
    walkProperties(m_encoded, [&](const PropertyView &view, qsizetype, qsizetype) {
        result.append(view.ident);
        return true;
    });
    return result;
}

namespace {

// Appends UTF-16LE code units to `out`.
void appendUtf16Le(QByteArrayView value, QString &out)
{
    const qsizetype units = value.size() / 2;
    const qsizetype start = out.size();
    out.resize(start + units);
    const auto *bytes = reinterpret_cast<const uchar *>(value.data());
    char16_t *dest = reinterpret_cast<char16_t *>(out.data()) + start;
    for (qsizetype i = 0; i < units; ++i)
        dest[i] = qFromLittleEndian<quint16>(bytes + 2 * i);
}

QString decodeText(QByteArrayView value)
{
    QString result;
    appendUtf16Le(value, result);
    return result;
}

} // namespace

QString ContactRecord::text(std::uint16_t ident) const
{
    const auto view = find(ident);
    if (!view || view->type != PropType::Text)
        return {};
    return decodeText(view->value);
}

void ContactRecord::forEachProperty(const std::function<void(const PropertyView &)> &visit) const
{
    walkProperties(m_encoded, [&visit](const PropertyView &view, qsizetype, qsizetype) {
        visit(view);
        return true;
    });
}

void ContactRecord::appendText(const PropertyView &property, QString &out)
{
    if (property.type == PropType::Text)
        appendUtf16Le(property.value, out);
}

void ContactRecord::appendText(std::uint16_t ident, QString &out) const
{
    if (const auto view = find(ident))
        appendText(*view, out);
}

void ContactRecord::texts(std::span<const std::uint16_t> idents, QString *out) const
{
    std::uint64_t found = 0; // bit i: idents[i] was met
    for (size_t i = 0; i < idents.size(); ++i)
        out[i].clear();
    walkProperties(m_encoded, [&](const PropertyView &view, qsizetype, qsizetype) {
        for (size_t i = 0; i < idents.size(); ++i) {
            if (idents[i] == view.ident && !(found & (std::uint64_t(1) << i))) {
                found |= std::uint64_t(1) << i;
                if (view.type == PropType::Text)
                    out[i] = decodeText(view.value);
            }
        }
        return true;
    });
}

std::optional<std::int64_t> ContactRecord::fileTime(std::uint16_t ident) const
{
    const auto view = find(ident);
    if (!view || view->type != PropType::FileTime || view->value.size() != 8)
        return std::nullopt;
    return qFromLittleEndian<qint64>(view->value.data());
}

std::optional<QByteArray> ContactRecord::blob(std::uint16_t ident) const
{
    const auto view = find(ident);
    if (!view || view->type != PropType::Blob)
        return std::nullopt;
    return view->value.toByteArray();
}

void ContactRecord::setText(std::uint16_t ident, const QString &value)
{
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

void ContactRecord::remove(std::uint16_t ident)
{
    QByteArray rebuilt(1, FormatVersion);
    walkProperties(m_encoded, [&](const PropertyView &view, qsizetype, qsizetype) {
        if (view.ident != ident)
            appendProperty(rebuilt, view.ident, view.type, view.value);
        return true;
    });
    m_encoded = rebuilt;
}

void ContactRecord::clear()
{
    m_oid = 0;
    m_encoded.clear();
}

void ContactRecord::put(std::uint16_t ident, PropType type, QByteArrayView value)
{
    QByteArray rebuilt(1, FormatVersion);
    rebuilt.reserve(m_encoded.size() + value.size() + HeaderSize);
    bool replaced = false;
    walkProperties(m_encoded, [&](const PropertyView &view, qsizetype, qsizetype) {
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
