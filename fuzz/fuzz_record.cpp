// Fuzz target for stored contact records: any bytes the contacts database hands
// back decode without a crash through every read of ContactRecord, the reads
// agree with one another (and with the in-memory compact form of the same
// bytes), and writes on a damaged record leave a valid encoding that keeps
// every property read before the damage; many writes at once leave what the
// same writes leave one by one.

#include "FuzzCheck.h"

#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"
#include "data/RecordView.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// One decoded property, copied out of the record.
struct Property
{
    std::uint16_t ident;
    PropType type;
    QByteArray value;

    bool operator==(const Property &) const = default;
};

std::vector<Property> propertiesOf(const ContactRecord &record)
{
    std::vector<Property> properties;
    record.forEachProperty([&](const ContactRecord::PropertyView &view) {
        properties.push_back({view.ident, view.type, view.value.toByteArray()});
    });
    return properties;
}

// True when `encoded` is empty or a version byte followed by whole properties
// to its last byte: what every record holds once it has been written to.
bool isWholeEncoding(const QByteArray &encoded, const std::vector<Property> &properties)
{
    if (encoded.isEmpty())
        return properties.empty();
    qsizetype size = 1;
    for (const Property &property : properties)
        size += 2 + 1 + 4 + property.value.size();
    return encoded.at(0) == 1 && size == encoded.size();
}

const Property *firstOf(const std::vector<Property> &properties, std::uint16_t ident)
{
    const auto it = std::find_if(properties.begin(), properties.end(),
                                 [ident](const Property &property) { return property.ident == ident; });
    return it == properties.end() ? nullptr : &*it;
}

// The properties after a write of `written` over `before`: the first property of
// the ident takes the new value in place and later ones of the ident go, or the
// new property comes last when the ident was not there.
std::vector<Property> afterWrite(const std::vector<Property> &before, const Property &written)
{
    std::vector<Property> after;
    bool replaced = false;
    for (const Property &property : before) {
        if (property.ident != written.ident)
            after.push_back(property);
        else if (!replaced)
            after.push_back(written), replaced = true;
    }
    if (!replaced)
        after.push_back(written);
    return after;
}

std::vector<Property> afterRemove(const std::vector<Property> &before, std::uint16_t ident)
{
    std::vector<Property> after;
    std::copy_if(before.begin(), before.end(), std::back_inserter(after),
                 [ident](const Property &property) { return property.ident != ident; });
    return after;
}

// Every read of one ident agrees with the decoded properties.
void checkReads(const ContactRecord &record, const std::vector<Property> &properties, std::uint16_t ident)
{
    const Property *first = firstOf(properties, ident);
    FUZZ_CHECK(record.has(ident) == (first != nullptr));
    const auto view = record.find(ident);
    FUZZ_CHECK(view.has_value() == (first != nullptr));
    if (view)
        FUZZ_CHECK(view->ident == ident && view->type == first->type && view->value == first->value);

    const bool isText = first && first->type == PropType::Text;
    const QString text = record.text(ident);
    if (isText) {
        // A text is whole UTF-16 code units; an odd last byte is not part of it.
        FUZZ_CHECK(text.size() == first->value.size() / 2);
        ContactRecord again;
        again.setText(ident, text);
        FUZZ_CHECK(again.find(ident)->value == first->value.left(text.size() * 2));
    } else {
        FUZZ_CHECK(text.isEmpty());
    }
    QString appended = QStringLiteral("x");
    record.appendText(ident, appended);
    FUZZ_CHECK(appended == QStringLiteral("x") + text);
    if (view) {
        QString fromView = QStringLiteral("y");
        ContactRecord::appendText(*view, fromView);
        FUZZ_CHECK(fromView == QStringLiteral("y") + text);
    }

    const auto ticks = record.fileTime(ident);
    FUZZ_CHECK(ticks.has_value() == (first && first->type == PropType::FileTime && first->value.size() == 8));
    if (ticks) {
        ContactRecord again;
        again.setFileTime(ident, *ticks);
        FUZZ_CHECK(again.find(ident)->value == first->value);
    }

    const auto blob = record.blob(ident);
    FUZZ_CHECK(blob.has_value() == (first && first->type == PropType::Blob));
    if (blob)
        FUZZ_CHECK(*blob == first->value);
}

// The stored view preference decodes to indexes inside the group tables and a
// known telephone preference, and encoding and decoding settles at once.
void checkViewPreference(const QString &stored)
{
    const ViewPreference preference = decodeViewPreference(stored);
    for (FieldGroup group : AllFieldGroups) {
        const int index = preference.fieldIndex[static_cast<size_t>(group)];
        FUZZ_CHECK(index >= 0 && index < keyTable(group).size());
    }
    FUZZ_CHECK(preference.listPhone >= 0 && preference.listPhone <= 3);
    // The encoding ends at the first zero number, so one round may drop what
    // follows a zero; a second round changes nothing more.
    const ViewPreference kept = decodeViewPreference(encodeViewPreference(preference));
    FUZZ_CHECK(decodeViewPreference(encodeViewPreference(kept)) == kept);
    (void)isViewPreferenceUsable(stored);
}

std::int64_t readInt64(const std::uint8_t *data, std::size_t size, std::size_t at)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = (value << 8) | (at + i < size ? data[at + i] : 0x5A);
    return static_cast<std::int64_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Object ids are any 64-bit value the file holds.
    constexpr ObjectId oids[] = {1, 0, -1, std::numeric_limits<ObjectId>::min(),
                                 std::numeric_limits<ObjectId>::max()};
    const ObjectId oid = oids[size % std::size(oids)];
    const ContactRecord record(oid, bytes);
    FUZZ_CHECK(record.oid() == oid && record.encoded() == bytes);

    // The in-memory compact form reads as the bytes do and gives them back.
    RecordView::Encoding encoding = RecordView::Encoding::Stored;
    const QByteArray compactBytes = RecordView::compactForm(bytes, encoding);
    const RecordView compact(compactBytes, encoding);
    FUZZ_CHECK(compactBytes.size() <= bytes.size() && compact.storedForm() == bytes);
    for (const std::uint16_t ident : {PropId::LastName, PropId::Company, PropId::Note, PropId::Birthday})
        FUZZ_CHECK(compact.text(ident) == record.text(ident) && compact.blob(ident) == record.blob(ident)
                   && compact.fileTime(ident) == record.fileTime(ident));

    // Decoding keeps the whole properties before any damage and reads past none.
    const std::vector<Property> properties = propertiesOf(record);
    qsizetype decoded = 1;
    for (const Property &property : properties)
        decoded += 2 + 1 + 4 + property.value.size();
    FUZZ_CHECK(properties.empty() || (bytes.at(0) == 1 && decoded <= bytes.size()));
    for (const Property &property : properties)
        FUZZ_CHECK(property.type == PropType::Text || property.type == PropType::FileTime
                   || property.type == PropType::Blob);

    const QList<std::uint16_t> idents = record.idents();
    FUZZ_CHECK(static_cast<size_t>(idents.size()) == properties.size());
    FUZZ_CHECK(static_cast<size_t>(record.propertyCount()) == properties.size());
    for (size_t i = 0; i < properties.size(); ++i)
        FUZZ_CHECK(idents.at(static_cast<qsizetype>(i)) == properties[i].ident);

    // Idents to read: those the record holds (repeats included, as a damaged
    // record may hold an ident twice) and some the program reads that it may lack.
    std::vector<std::uint16_t> asked = {PropId::LastName, PropId::FirstName, PropId::Company, PropId::Note,
                                        PropId::Birthday, PropId::ViewPreference, 0, 0xFFFF};
    for (size_t i = 0; i < properties.size() && asked.size() < 64; ++i)
        asked.push_back(properties[i].ident);
    for (std::uint16_t ident : asked)
        checkReads(record, properties, ident);

    // The several-text read gives each slot what a single read gives.
    std::vector<QString> texts(asked.size(), QStringLiteral("stale"));
    record.texts(asked, texts.data());
    for (size_t i = 0; i < asked.size(); ++i)
        FUZZ_CHECK(texts[i] == record.text(asked[i]));

    checkViewPreference(record.text(PropId::ViewPreference));

    // Writes on a copy: the original keeps its bytes, the copy always holds a
    // whole encoding with the properties the writes leave.
    ContactRecord copy = record;
    std::vector<Property> expected = properties;
    const std::uint16_t held = properties.empty() ? PropId::LastName : properties[size % properties.size()].ident;

    const QString name = QString::fromUtf8(bytes.left(24));
    copy.setText(held, name);
    FUZZ_CHECK(copy.has(held) && copy.text(held) == name && copy.find(held)->value.size() == name.size() * 2);
    expected = afterWrite(expected, {held, PropType::Text, copy.find(held)->value.toByteArray()});
    FUZZ_CHECK(propertiesOf(copy) == expected);

    const std::int64_t ticks = readInt64(data, size, 1);
    copy.setFileTime(PropId::Birthday, ticks);
    FUZZ_CHECK(copy.fileTime(PropId::Birthday) == ticks);
    expected = afterWrite(expected, {PropId::Birthday, PropType::FileTime, copy.find(PropId::Birthday)->value.toByteArray()});
    FUZZ_CHECK(propertiesOf(copy) == expected);

    const QByteArray note = bytes.right(32);
    copy.setBlob(PropId::Note, note);
    FUZZ_CHECK(copy.blob(PropId::Note) == note);
    expected = afterWrite(expected, {PropId::Note, PropType::Blob, note});
    FUZZ_CHECK(propertiesOf(copy) == expected);

    const std::uint16_t removed = properties.empty() ? PropId::Company : properties.front().ident;
    copy.remove(removed);
    FUZZ_CHECK(!copy.has(removed));
    expected = afterRemove(expected, removed);
    FUZZ_CHECK(propertiesOf(copy) == expected);

    FUZZ_CHECK(isWholeEncoding(copy.encoded(), expected));
    FUZZ_CHECK(record.encoded() == bytes);

    // What the store would write back reads back the same.
    const ContactRecord reread(copy.oid(), copy.encoded());
    FUZZ_CHECK(propertiesOf(reread) == expected);

    // The record's properties written over the copy all at once (every other
    // one taken) leave what the same writes leave one by one.
    bool take = false;
    const auto everyOther = [&take](const ContactRecord::PropertyView &) { return take = !take; };
    ContactRecord atOnce = copy;
    atOnce.setAll(record, everyOther);
    take = false;
    for (Property property : properties) {
        if (!everyOther({property.ident, property.type, property.value}))
            continue;
        if (property.type == PropType::Text)
            property.value.truncate(property.value.size() / 2 * 2);
        expected = afterWrite(expected, property);
    }
    FUZZ_CHECK(propertiesOf(atOnce) == expected);
    FUZZ_CHECK(isWholeEncoding(atOnce.encoded(), expected));

    copy.setOid(-(oid / 2));
    FUZZ_CHECK(copy.oid() == -(oid / 2));
    copy.clear();
    FUZZ_CHECK(copy.oid() == 0 && copy.propertyCount() == 0 && copy.encoded().isEmpty());
    return 0;
}
