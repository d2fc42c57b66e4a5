#include "data/RecordView.h"

#include <QtEndian>

#include <cstring>

using namespace RecordViewDetail;

namespace {

// Appends UTF-16LE code units to `out`.
void appendUtf16Le(QByteArrayView value, QString &out)
{
    const qsizetype units = value.size() / 2;
    const qsizetype start = out.size();
    out.resize(start + units);
    char16_t *dest = reinterpret_cast<char16_t *>(out.data()) + start;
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
    std::uint64_t found = 0; // bit i: idents[i] was met
    for (size_t i = 0; i < idents.size(); ++i)
        out[i].resize(0);
    visit([&](const Property &property) {
        for (size_t i = 0; i < idents.size(); ++i) {
            if (idents[i] == property.ident && !(found & (std::uint64_t(1) << i))) {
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
    return property->value.toByteArray();
}

QByteArray RecordView::storedForm() const
{
    if (!isCompact())
        return m_bytes.toByteArray();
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
        writeHeader(out, property.ident, static_cast<int>(property.type), static_cast<std::uint32_t>(length));
        out += HeaderSize;
        if (property.latin1) {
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

qsizetype RecordView::writeCompactForm(QByteArrayView stored, char *out)
{
    const RecordView view(stored);
    // Only a whole, valid stored record is made compact: its properties must
    // account for every byte.
    qsizetype walked = stored.isEmpty() || stored.front() != StoredVersion ? -1 : 1;
    if (walked > 0) {
        view.visit([&](const Property &property) {
            walked += HeaderSize + property.value.size();
            return true;
        });
    }
    if (walked != stored.size()) {
        std::memcpy(out, stored.data(), static_cast<size_t>(stored.size()));
        return stored.size();
    }
    char *const start = out;
    *out++ = CompactVersion;
    view.visit([&](const Property &property) {
        const auto *units = reinterpret_cast<const uchar *>(property.value.data());
        const qsizetype count = property.value.size() / 2;
        bool narrow = property.type == PropType::Text && property.value.size() % 2 == 0;
        for (qsizetype i = 0; narrow && i < count; ++i)
            narrow = units[2 * i + 1] == 0;
        if (narrow) {
            writeHeader(out, property.ident, 4, static_cast<std::uint32_t>(count));
            out += HeaderSize;
            for (qsizetype i = 0; i < count; ++i)
                *out++ = static_cast<char>(units[2 * i]);
        } else {
            writeHeader(out, property.ident, static_cast<int>(property.type),
                        static_cast<std::uint32_t>(property.value.size()));
            out += HeaderSize;
            std::memcpy(out, property.value.data(), static_cast<size_t>(property.value.size()));
            out += property.value.size();
        }
        return true;
    });
    return out - start;
}

QByteArray RecordView::compactForm(QByteArrayView stored)
{
    QByteArray compact(stored.size(), Qt::Uninitialized);
    compact.truncate(writeCompactForm(stored, compact.data()));
    return compact;
}
