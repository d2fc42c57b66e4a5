// The contact store over the SQLite contacts database: values of every
// catalogue property survive add, rewrite, close and reopen; positions follow
// the database's order; object ids are never reused; damaged record bytes
// never crash a reader.

#include "bench/SyntheticContacts.h"
#include "data/ContactStore.h"
#include "data/RecordArena.h"
#include "data/FieldCatalogue.h"
#include "data/OleDate.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "support/ContactBuilder.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <sqlite3.h>

#include <random>

namespace {

// A value for every catalogue property that differs per ident and per variant,
// with text outside Latin-1, file times with a time of day and blobs holding
// zero bytes.
QString textValue(std::uint16_t ident, int variant)
{
    // The ident goes in as four hex digits, so ident 0x3a11 in variant 0 gives "Ünïcødé 3a11 ☺ 𝄞
    // v0". The last symbol lies outside the basic plane and takes two UTF-16 units, so a store
    // that handled only single units would be caught.
    return QStringLiteral("Ünïcødé %1 ☺ 𝄞 v%2").arg(ident, 4, 16, QLatin1Char('0')).arg(variant);
}
std::int64_t fileTimeValue(std::uint16_t ident, int variant)
{
    // Variant 0 falls in 1950 and variant 1 in 1970. Adding the ident keeps two file-time
    // properties of one record from sharing a value, so a mix-up between them shows.
    return calendarToFileTime({1950 + variant * 20, 2, 28, 13, 45, 30, 250}) + ident;
}
QByteArray blobValue(std::uint16_t ident, int variant)
{
    // The explicit length 3 keeps the bytes from the leading zero on; without it the literal would
    // end there and add nothing. Variant 1 repeats the bytes, so ident 12 gives 10 bytes in
    // variant 0 and 20 in variant 1, and a rewrite has to cope with a value that grows.
    QByteArray bytes = QByteArray("note ") + QByteArray::number(ident) + QByteArray("\0\x01\xff", 3);
    return bytes.repeated(variant + 1);
}

// Fills the record from the catalogue, so a property added there is covered without a change here.
// A property type without a case in the switch stays unset, and checkEveryProperty then fails on
// the count.
void setEveryProperty(ContactRecord &record, int variant)
{
    for (const PropertyInfo &info : contactProperties()) {
        switch (info.type) {
        case PropType::Text: record.setText(info.ident, textValue(info.ident, variant)); break;
        case PropType::FileTime: record.setFileTime(info.ident, fileTimeValue(info.ident, variant)); break;
        case PropType::Blob: record.setBlob(info.ident, blobValue(info.ident, variant)); break;
        }
    }
}

// Every catalogue property of `variant`, and the UID the store gave.
void checkEveryProperty(const ContactRecord &record, int variant)
{
    // The one extra property is the UID, which setEveryProperty does not set; the store adds it.
    QCOMPARE(record.propertyCount(), static_cast<int>(contactProperties().size()) + 1);
    QVERIFY(!record.text(PropId::Uid).isEmpty());
    for (const PropertyInfo &info : contactProperties()) {
        const auto found = record.find(info.ident);
        // The QtTest macros leave only this helper when they fail, not the test that called it.
        // Callers therefore ask QTest::currentTestFailed() afterwards.
        QVERIFY2(found, qPrintable(QString::number(info.ident, 16)));
        QCOMPARE(found->type, info.type);
        switch (info.type) {
        case PropType::Text: QCOMPARE(record.text(info.ident), textValue(info.ident, variant)); break;
        case PropType::FileTime: QCOMPARE(record.fileTime(info.ident), fileTimeValue(info.ident, variant)); break;
        case PropType::Blob: QCOMPARE(record.blob(info.ident), blobValue(info.ident, variant)); break;
        }
    }
}

// The record stored under `oid`, read as the browser reads it.
ContactRecord readBack(ContactStore &store, ObjectId oid)
{
    // Object ids and positions are different things: the id stays with the contact, while its
    // position moves when an earlier one is deleted. A contact that can't be found or read comes
    // back as an empty record, which fails the caller's comparison.
    const int position = store.positionOf(oid);
    if (position < 0 || !store.seekToPosition(position) || !store.readCurrent())
        return ContactRecord();
    return store.currentRecord();
}

QStringList lastNamesInOrder(ContactStore &store)
{
    QStringList names;
    // The loop has no count of its own: it ends when seekToPosition refuses the first position
    // past the last record. An unreadable record gives a one-entry list that matches no expected
    // order.
    for (int position = 0; store.seekToPosition(position); ++position) {
        if (!store.readCurrent())
            return {QStringLiteral("<unreadable>")};
        names << store.currentRecord().text(PropId::LastName);
    }
    return names;
}

} // namespace

// Each test that needs a store makes its own TempDataRoot, so no test sees another's contacts and
// they can run in any order. Where a value must outlive the store, an inner block closes store and
// device, and a second pair opened on the same root has to read it from the file.
class ContactStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void everyCatalogueProperty_survivesAddRewriteReopenAndDelete();
    void positions_followDatabaseOrder_afterDeletesAndAdds();
    void objectIds_areNeverReused();
    void emptyTexts_areStoredAsPresent();
    void megabyteText_survives();
    void damagedBytes_neverCrashAReader_data();
    void damagedBytes_neverCrashAReader();
    void everyPrefix_keepsTheWholePropertiesBeforeTheCut();
    void compactForm_readsAsStoredAndGivesTheBytesBack_data();
    void compactForm_readsAsStoredAndGivesTheBytesBack();
    void damagedStoredRecord_isReadWithoutCrash();
    void bulkAdd_storesEveryRecordInOrder();
    void nestedTransactions_commitOnlyWithTheOutermost();
};

void ContactStoreTest::everyCatalogueProperty_survivesAddRewriteReopenAndDelete()
{
    TempDataRoot root;
    ObjectId oid = 0;
    QString uid;
    {
        // The store is declared after its device and so is destroyed before it, here and in the
        // other tests.
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        ContactRecord record;
        setEveryProperty(record, 0);
        QVERIFY(store.add(record, oid));
        QVERIFY(oid != 0);
        checkEveryProperty(readBack(store, oid), 0);
        if (QTest::currentTestFailed())
            return;
        uid = readBack(store, oid).text(PropId::Uid);

        // A record that replaces the stored one whole, without a UID of its
        // own, keeps the stored UID.
        ContactRecord changed(oid, QByteArray());
        setEveryProperty(changed, 1);
        QVERIFY(store.rewrite(changed));
        checkEveryProperty(readBack(store, oid), 1);
        if (QTest::currentTestFailed())
            return;
        // setEveryProperty gave `changed` no UID, so an equal UID here can only have been carried
        // over from the stored record.
        QCOMPARE(readBack(store, oid).text(PropId::Uid), uid);
    }
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        QCOMPARE(store.recordCount(), 1);
        checkEveryProperty(readBack(store, oid), 1);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(readBack(store, oid).text(PropId::Uid), uid);
        QVERIFY(store.remove(oid));
        QCOMPARE(store.recordCount(), 0);
        QCOMPARE(store.positionOf(oid), -1);
        // Deleting a contact that is already gone is reported as NotFound, not passed over as a
        // success.
        QCOMPARE(store.remove(oid).code(), Status::Code::NotFound);
    }
    // A third opening shows that the deletion reached the file and not just the contacts in
    // memory.
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    QCOMPARE(store.recordCount(), 0);
}

void ContactStoreTest::positions_followDatabaseOrder_afterDeletesAndAdds()
{
    TempDataRoot root;
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        // Names in reverse alphabetical order: the store must not sort them.
        const ObjectId zed = ContactBuilder().last(QStringLiteral("Zed")).addTo(store);
        const ObjectId young = ContactBuilder().last(QStringLiteral("Young")).addTo(store);
        ContactBuilder().last(QStringLiteral("Xavier")).addTo(store);
        ContactBuilder().last(QStringLiteral("Walker")).addTo(store);
        QCOMPARE(lastNamesInOrder(store), QStringList({QStringLiteral("Zed"), QStringLiteral("Young"), QStringLiteral("Xavier"), QStringLiteral("Walker")}));

        // Young leaves from the middle and Adams is added afterwards. Adams must come last, not in
        // the gap, so after Zed goes the order is Xavier, Walker, Adams.
        QVERIFY(store.remove(young));
        ContactBuilder().last(QStringLiteral("Adams")).addTo(store);
        QVERIFY(store.remove(zed));
        QCOMPARE(lastNamesInOrder(store), QStringList({QStringLiteral("Xavier"), QStringLiteral("Walker"), QStringLiteral("Adams")}));

        // Position 1 is Walker. The new name Aalto would sort first, yet the rewritten contact has
        // to keep its place between Xavier and Adams.
        QVERIFY(store.seekToPosition(1));
        QVERIFY(store.readCurrent());
        ContactRecord walker = store.currentRecord();
        walker.setText(PropId::LastName, QStringLiteral("Aalto"));
        QVERIFY(store.rewrite(walker));
        QCOMPARE(lastNamesInOrder(store), QStringList({QStringLiteral("Xavier"), QStringLiteral("Aalto"), QStringLiteral("Adams")}));
    }
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    QCOMPARE(lastNamesInOrder(store), QStringList({QStringLiteral("Xavier"), QStringLiteral("Aalto"), QStringLiteral("Adams")}));
    // Three contacts take positions 0 to 2, so 3 is the first past the end. lastNamesInOrder
    // relies on that refusal to stop.
    QVERIFY(!store.seekToPosition(3));
    QVERIFY(!store.seekToPosition(-1));
}

void ContactStoreTest::objectIds_areNeverReused()
{
    TempDataRoot root;
    ObjectId last = 0;
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        ContactBuilder().last(QStringLiteral("First")).addTo(store);
        last = ContactBuilder().last(QStringLiteral("Second")).addTo(store);
        // The contact with the highest id is the one removed, since that is the case where
        // SQLite's plain row ids would hand out the same number again.
        QVERIFY(store.remove(last));
        const ObjectId again = ContactBuilder().last(QStringLiteral("Third")).addTo(store);
        QVERIFY(again > last);
        QVERIFY(store.remove(again));
        // Third is deleted as well, so when the file closes the highest id given belongs to no
        // contact. The next opening can't learn it from the remaining rows.
        last = again;
    }
    // Also across a close and reopen of the file.
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    const ObjectId afterReopen = ContactBuilder().last(QStringLiteral("Fourth")).addTo(store);
    QVERIFY(afterReopen > last);
    // Only First is left before this one, at position 0.
    QCOMPARE(store.positionOf(afterReopen), 1);
}

void ContactStoreTest::emptyTexts_areStoredAsPresent()
{
    TempDataRoot root;
    ObjectId oid = 0;
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        oid = ContactBuilder().last(QString()).company(QString()).viewPreference(QString()).addTo(store);
    }
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    const ContactRecord record = readBack(store, oid);
    // An empty text is a property of length 0, not a missing one. text() alone could not show the
    // difference, so the test looks at what find() returns; FirstName, never set, must be absent.
    for (const std::uint16_t ident : {PropId::LastName, PropId::Company, PropId::ViewPreference}) {
        const auto found = record.find(ident);
        QVERIFY(found);
        QCOMPARE(found->type, PropType::Text);
        QCOMPARE(found->value.size(), 0);
    }
    QVERIFY(!record.has(PropId::FirstName));
}

void ContactStoreTest::megabyteText_survives()
{
    TempDataRoot root;
    QString huge;
    huge.reserve(1 << 20);
    // The size counts UTF-16 units, so the text is at least 1,048,576 units, about 2 MB at two
    // bytes each. It ends on a whole line, slightly over the mark.
    for (int i = 0; huge.size() < (1 << 20); ++i)
        huge += QStringLiteral("Łine %1 ☺\n").arg(i);
    const QByteArray bigNote(1 << 20, '\x7f');
    ObjectId oid = 0;
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        oid = ContactBuilder().last(QStringLiteral("Small")).text(PropId::Children, huge).note(bigNote).addTo(store);
    }
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    const ContactRecord record = readBack(store, oid);
    QCOMPARE(record.text(PropId::Children), huge);
    QCOMPARE(record.blob(PropId::Note), bigNote);
    // A short text set before the two large values must come through beside them.
    QCOMPARE(record.text(PropId::LastName), QStringLiteral("Small"));
}

void ContactStoreTest::damagedBytes_neverCrashAReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The idents a reader must find, in order. The single entry -1 means that the row doesn't fix
    // them, and the test then checks only that reading and writing behave.
    QTest::addColumn<QList<int>>("readableIdents");

    ContactRecord good;
    good.setText(PropId::LastName, QStringLiteral("Smith"));
    good.setFileTime(PropId::Birthday, 0);
    const QByteArray valid = good.encoded();
    const QList<int> both{PropId::LastName, PropId::Birthday};

    auto withLength = [&](quint32 length) {
        QByteArray bytes = valid;
        // One version byte comes first, then each property: two bytes of ident, one of type, four
        // of length and the value. The first length is therefore at offset 4 and the first type at
        // offset 3.
        qToLittleEndian<quint32>(length, bytes.data() + 1 + 3); // the first property's length
        return bytes;
    };
    auto withType = [&](char type) {
        QByteArray bytes = valid;
        bytes[1 + 2] = type;
        return bytes;
    };

    QTest::newRow("empty") << QByteArray() << QList<int>{};
    QTest::newRow("version only") << QByteArray(1, '\x01') << QList<int>{};
    QTest::newRow("unknown version") << (QByteArray(1, '\x02') + valid.mid(1)) << QList<int>{};
    RecordView::Encoding encoding = RecordView::Encoding::Stored;
    QTest::newRow("stored bytes in the in-memory compact form")
        << RecordView::compactForm(valid, encoding) << QList<int>{};
    QTest::newRow("intact") << valid << both;
    QTest::newRow("trailing header fragment") << (valid + QByteArray("\x11\x3a\x01", 3)) << both;
    // Where Birthday begins is known only from the length before it. A first property that can't
    // be read therefore hides the second too, though its bytes are whole, and no ident is
    // expected.
    QTest::newRow("length past the end") << withLength(1000) << QList<int>{};
    // This length is -1 as a signed 32-bit number and wraps when added to a 32-bit offset, so a
    // bounds check done that way would let it pass.
    QTest::newRow("length 4 GB") << withLength(0xffffffffu) << QList<int>{};
    // Smith takes 10 bytes, two for each letter. With length 3 the value ends inside the "m", and
    // the next header would be read from the middle of the text.
    QTest::newRow("length splitting a text") << withLength(3) << QList<int>{-1};
    QTest::newRow("type 0") << withType(0) << QList<int>{};
    QTest::newRow("type 4") << withType(4) << QList<int>{};
    QTest::newRow("type 255") << withType('\xff') << QList<int>{};

    // The fixed seed gives the same garbage on every run, so a failing row can be repeated.
    // Lengths run from 0 to 299 bytes.
    std::mt19937 engine(1234);
    for (int row = 0; row < 8; ++row) {
        QByteArray garbage(static_cast<int>(engine() % 300), Qt::Uninitialized);
        for (char &c : garbage)
            c = static_cast<char>(engine());
        // Half of the rows start like a real record, so decoding gets going.
        if (row % 2 == 0 && !garbage.isEmpty())
            garbage[0] = '\x01';
        QTest::addRow("garbage %d", row) << garbage << QList<int>{-1};
    }
}

// Every read of a damaged record returns a sound value; what precedes the
// damage stays readable; writing to it gives a valid record again.
void ContactStoreTest::damagedBytes_neverCrashAReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, readableIdents);

    ContactRecord record(7, bytes);
    const QList<std::uint16_t> idents = record.idents();
    if (readableIdents != QList<int>{-1}) {
        QList<int> got;
        for (const std::uint16_t ident : idents)
            got << ident;
        QCOMPARE(got, readableIdents);
    }
    // The results are dropped on purpose: for damaged bytes the point is that each call returns.
    // Each property is read as all three types, so two of the three reads ask for a type other
    // than the catalogue's.
    for (const PropertyInfo &info : contactProperties()) {
        (void)record.text(info.ident);
        (void)record.fileTime(info.ident);
        (void)record.blob(info.ident);
    }
    for (const std::uint16_t ident : idents)
        QVERIFY(record.find(ident));

    record.setText(PropId::FirstName, QStringLiteral("Ann"));
    QCOMPARE(record.text(PropId::FirstName), QStringLiteral("Ann"));
    // Garbage may hold FirstName several times, and setText must leave exactly one. With five
    // idents, two of them FirstName, the count becomes 5 - 2 + 1 = 4. The sum also shows that
    // bytes behind the damage don't turn into properties after a write.
    QCOMPARE(record.propertyCount(), static_cast<int>(idents.size() - idents.count(PropId::FirstName) + 1));
    record.remove(PropId::FirstName);
    QVERIFY(!record.has(PropId::FirstName));
    // Writing to the record must leave its object id alone.
    QCOMPARE(record.oid(), ObjectId(7));
}

void ContactStoreTest::everyPrefix_keepsTheWholePropertiesBeforeTheCut()
{
    ContactRecord record;
    QList<qsizetype> ends; // the encoded size after each property
    record.setText(PropId::LastName, QStringLiteral("Ødegaard"));
    ends << record.encoded().size();
    record.setFileTime(PropId::Anniversary, calendarToFileTime({2001, 5, 6, 0, 0, 0, 0}));
    ends << record.encoded().size();
    record.setBlob(PropId::Note, QByteArray("text\0ink", 8));
    ends << record.encoded().size();
    record.setText(PropId::Company, QStringLiteral("Café"));
    ends << record.encoded().size();

    const QByteArray full = record.encoded();
    // Each length from no bytes to the full record is tried, so the cut falls once at every place
    // in the version byte, the headers and the values.
    for (qsizetype cut = 0; cut <= full.size(); ++cut) {
        const ContactRecord damaged(1, full.left(cut));
        int whole = 0;
        // Counts the properties that end at or before the cut. Ødegaard ends at 1 + 7 + 16 = 24
        // bytes, so a cut at 23 leaves no property and a cut at 24 leaves one.
        while (whole < ends.size() && ends[whole] <= cut)
            ++whole;
        QCOMPARE(damaged.propertyCount(), whole);
        QCOMPARE(damaged.text(PropId::LastName), whole >= 1 ? QStringLiteral("Ødegaard") : QString());
        QCOMPARE(damaged.blob(PropId::Note).has_value(), whole >= 3);
        QCOMPARE(damaged.text(PropId::Company), whole >= 4 ? QStringLiteral("Café") : QString());
    }
}

void ContactStoreTest::compactForm_readsAsStoredAndGivesTheBytesBack_data()
{
    // Takes over the columns and rows of the damaged-bytes test. The rows added below must fill
    // readableIdents too, although this test never fetches it.
    damagedBytes_neverCrashAReader_data();
    ContactRecord mixed;
    mixed.setText(PropId::LastName, QStringLiteral("Ødegaard"));         // Latin-1: one byte a unit
    mixed.setText(PropId::FirstName, QStringLiteral("Łukasz"));          // beyond Latin-1: kept wide
    mixed.setText(PropId::Company, QString());                            // empty
    mixed.setText(PropId::Spouse, QStringLiteral("\U0001F600 smile"));   // a surrogate pair
    mixed.setFileTime(PropId::Birthday, 1234567);
    mixed.setBlob(PropId::Note, QByteArray("typed\0ink", 9));
    mixed.setText(PropId::Children, QStringLiteral("Ann, Bob"));
    QTest::newRow("mixed texts") << mixed.encoded() << QList<int>{-1};
    QByteArray oddText = mixed.encoded();
    qToLittleEndian<quint32>(3, oddText.data() + 1 + 3); // "Ø" and half a unit, then garbage
    QTest::newRow("odd text length") << oddText << QList<int>{-1};
}

// The in-memory arena's compact form reads exactly as the stored bytes do, and
// gives back the very bytes it was made from, damaged or not.
void ContactStoreTest::compactForm_readsAsStoredAndGivesTheBytesBack()
{
    QFETCH(QByteArray, bytes);
    // compactForm reports in `encoding` which form it produced, and the view needs that value to
    // read the bytes.
    RecordView::Encoding encoding = RecordView::Encoding::Stored;
    const QByteArray compact = RecordView::compactForm(bytes, encoding);
    QVERIFY(compact.size() <= bytes.size());
    const RecordView view(compact, encoding);
    QCOMPARE(view.storedForm(), bytes);
    const ContactRecord stored(1, bytes);
    for (const PropertyInfo &info : contactProperties()) {
        QCOMPARE(view.text(info.ident), stored.text(info.ident));
        QCOMPARE(view.fileTime(info.ident), stored.fileTime(info.ident));
        QCOMPARE(view.blob(info.ident), stored.blob(info.ident));
    }
    // Stored bytes are never taken for compact ones, whatever their first byte.
    QCOMPARE(RecordView(compact).isCompact(), false);

    RecordArena arena;
    arena.append(bytes);
    arena.append(compact.isEmpty() ? QByteArray(1, '\x01') : bytes);
    // An unchanged record must encode to the very bytes it was made from, even damaged or empty
    // ones, or the last comparison would fail. Record 0 is replaced while record 1 still follows
    // it, then record 1 is erased, so both changes have to leave record 0 intact.
    arena.replace(0, stored.encoded());
    arena.erase(1);
    QCOMPARE(arena.size(), size_t(1));
    QCOMPARE(arena.at(0).storedForm(), bytes);
}

// Bytes written into the file by something else: the store opens and reads
// every record, damaged or not.
void ContactStoreTest::damagedStoredRecord_isReadWithoutCrash()
{
    TempDataRoot root;
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        ContactBuilder().last(QStringLiteral("Before")).addTo(store);
        ContactBuilder().last(QStringLiteral("Damaged")).addTo(store);
        ContactBuilder().last(QStringLiteral("After")).addTo(store);
    }
    {
        // The store is closed by now, and the bytes go in through SQLite directly, so none of the
        // store's own encoding touches them.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(root.root().databaseFile()).constData(), &db), SQLITE_OK);
        // Contact 2 is the second one added. Its only property claims a length of 0x7fffffff with
        // a single byte behind it.
        QCOMPARE(sqlite3_exec(db, "UPDATE contacts SET props = x'0111ff03ffffff7f41' WHERE oid = 2", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    // The damaged contact keeps its position and reads as one without a last name, so the contact
    // after it doesn't move up.
    QCOMPARE(lastNamesInOrder(store), QStringList({QStringLiteral("Before"), QString(), QStringLiteral("After")}));
}

void ContactStoreTest::bulkAdd_storesEveryRecordInOrder()
{
    TempDataRoot root;
    // Enough contacts that reading them back fills more than one of the
    // blocks the open reads ahead of making records compact (a file of more
    // than 8 MB).
    constexpr int Count = 20000;
    // The same count and second argument go to fillStore below, and the comparison needs both to
    // yield the same contacts in the same order.
    const std::vector<ContactRecord> expected = syntheticContacts(Count, 3);
    {
        device::Device device(root.root());
        ContactStore store;
        QVERIFY(store.open(device));
        ContactBuilder().last(QStringLiteral("Already there")).addTo(store);
        QVERIFY(fillStore(device, Count, 3));
        // fillStore writes through the device, not through this store, yet the store's count must
        // include the new contacts.
        QCOMPARE(store.recordCount(), Count + 1);
    }
    device::Device device(root.root());
    ContactStore store;
    QVERIFY(store.open(device));
    QCOMPARE(store.recordCount(), Count + 1);
    ObjectId previous = 0;
    QSet<QString> uids;
    for (int position = 0; position < store.recordCount(); ++position) {
        QVERIFY(store.seekToPosition(position));
        QVERIFY(store.readCurrent());
        QVERIFY(store.currentRecord().oid() > previous);
        previous = store.currentRecord().oid();
        // Each record as it was given, with a UID of its own in front.
        ContactRecord stored = store.currentRecord();
        uids.insert(stored.text(PropId::Uid));
        stored.remove(PropId::Uid);
        // Position 0 is the contact added before the bulk, so position 1 matches expected[0].
        if (position > 0)
            QCOMPARE(stored.encoded(), expected[static_cast<size_t>(position - 1)].encoded());
    }
    // A contact without a UID would have put an empty string into the set. With that taken out,
    // 20001 entries mean that each contact has a UID and no two share one.
    uids.remove(QString());
    QCOMPARE(uids.size(), Count + 1);
}

// A transaction begun inside another's work runs in it: only the outermost
// commits. An inner one that fails leaves nothing of its own and the outer
// work goes on; an outer one that fails takes every inner write with it, from
// the file and from the contacts in memory.
void ContactStoreTest::nestedTransactions_commitOnlyWithTheOutermost()
{
    TempDataRoot root;
    device::Device device(root.root());
    QVERIFY(device.open());
    device::ContactsDatabase &db = *device.database();
    const auto named = [](const char *name) { return ContactBuilder().last(QLatin1String(name)).record().encoded(); };
    // Reads the contacts held in memory, while `other` below asks the file through its own
    // connection and sees only what has been committed.
    const auto names = [&] {
        QStringList out;
        for (int i = 0; i < db.count(); ++i)
            out.append(db.recordAt(i).text(PropId::LastName));
        return out;
    };
    ObjectId kept = 0;
    QVERIFY(db.add(named("Kept"), kept));
    const sqltest::Connection other(root.root().databaseFile());

    // The lambda returns a Status, so the QtTest macros, which leave with a plain return, can't be
    // used inside it. What it sees is collected here and compared afterwards.
    QStringList seenInside;
    QVERIFY(db.transaction([&] {
        ObjectId oid = 0;
        if (Status status = db.add(named("Inner"), oid); !status)
            return status;
        seenInside.append(QString::number(other.number("SELECT count(*) FROM contacts")));
        // The callback refuses after the batch was handed over. Neither batch contact may remain,
        // its message comes back unchanged, and Inner, added earlier in the outer work, stays.
        const Status refused = db.addMany({named("Batch 1"), named("Batch 2")}, [] {
            return Status::error(Status::Code::InvalidArgument, QStringLiteral("Refused alongside."));
        });
        seenInside.append(refused.message());
        seenInside.append(names().join(u','));
        // No contact has this id. The failure is only recorded, not returned, so the outer work
        // still commits.
        seenInside.append(db.rewriteWith(kept + 1000, [](QByteArray &) { return Status::ok(); }).message());
        return db.rewrite(kept, named("Kept, changed"));
    }));
    // The leading "1" is Kept alone: Inner was already in memory, but the other connection could
    // not see it yet.
    QCOMPARE(seenInside, (QStringList{"1", "Refused alongside.", "Kept,Inner", "The contact was deleted meanwhile."}));
    QCOMPARE(names(), (QStringList{"Kept, changed", "Inner"}));
    QCOMPARE(other.number("SELECT count(*) FROM contacts"), 2LL);

    const Status failed = db.transaction([&] {
        ObjectId oid = 0;
        Status status = db.add(named("Gone"), oid);
        if (status)
            status = db.remove(kept);
        if (status)
            status = db.transaction([&] { return db.rewrite(oid, named("Gone, changed")); });
        // Cancelled is returned only if all three steps worked. A step that failed by itself keeps
        // its own status, so the check below would not mistake it for the intended stop.
        return status ? Status::error(Status::Code::Cancelled, QStringLiteral("Stopped.")) : status;
    });
    QCOMPARE(failed.code(), Status::Code::Cancelled);
    // Kept was removed inside the failed work and must be back at its old position, with the name
    // from the first transaction.
    QCOMPARE(names(), (QStringList{"Kept, changed", "Inner"}));
    QCOMPARE(other.rows("SELECT oid FROM contacts ORDER BY oid"),
             (QStringList{QString::number(kept), QString::number(kept + 1)}));
}

QTEST_GUILESS_MAIN(ContactStoreTest)
#include "tst_contactstore.moc"
