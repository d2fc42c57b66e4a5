// The program's fast start (the list built from the contacts' list forms,
// the whole records read later) shows what a start from the whole records
// shows: on imported cards, the same rows in the same order for every sort
// (contacts with equal names included), the same search hits and the same
// detail area, also when the search or the selection comes at once, before
// the whole records are in; a contact read for a command has its card
// extras.

#include "bench/SyntheticContacts.h"
#include "browser/BrowserSession.h"
#include "browser/BrowserState.h"
#include "data/vcard/VCardCodec.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "settings/AppSettings.h"
#include "support/TempDataRoot.h"

#include <QTest>

#include <optional>

namespace {

// `count` synthetic contacts written as cards, each with a few properties
// no field takes, read back as an import reads them; the first twenty once
// more, so that the sorts meet equal names.
std::vector<QByteArray> importedCards(int count)
{
    std::vector<ContactRecord> contacts = syntheticContacts(count, 11);
    contacts.insert(contacts.end(), contacts.begin(), contacts.begin() + 20);
    QByteArray cards = vcard::writeContacts(contacts);
    cards.replace("END:VCARD", "NICKNAME:Sunny\r\nIMPP:xmpp:someone@example.org\r\nX-ABLabel:_$!<Other>!$_\r\n"
                               "END:VCARD");
    std::vector<QByteArray> records;
    for (const ContactRecord &record : vcard::readContacts(cards).contacts)
        records.push_back(record.encoded());
    return records;
}

// What a session shows: every row with its contact, and for some rows the
// detail area's contact.
struct Shown
{
    QStringList rows;
    QStringList details;
    bool operator==(const Shown &) const = default;
};

QString describe(const CurrentContact &contact)
{
    QStringList parts{QString::number(contact.oid), contact.body, contact.categories, contact.viewPreference,
                      contact.birthday.toQDateTime().toString(Qt::ISODate), contact.anniversary.toQDateTime().toString(Qt::ISODate),
                      QString::fromLatin1(contact.noteBlob.toHex())};
    for (const PropertyInfo &info : contactProperties()) {
        if (info.type == PropType::Text)
            parts << contact.text(info.ident);
    }
    return parts.join(u'|');
}

Shown shownBy(BrowserSession &session)
{
    Shown shown;
    const RowList &rows = session.rows();
    for (size_t row = 0; row < rows.size(); ++row)
        shown.rows << rows.text(row) + u'#' + QString::number(rows.at(row).oid);
    for (size_t row = 0; row < rows.size(); row += std::max<size_t>(1, rows.size() / 25)) {
        if (!session.selectRow(static_cast<int>(row)))
            return Shown{{QStringLiteral("row %1 not selected").arg(row)}, {}};
        shown.details << describe(session.currentContact());
    }
    return shown;
}

// A session on `root` as the program opens it (`fast`) or from the whole
// records.
struct Session
{
    device::Device device;
    AppSettings settings;
    BrowserState state;
    std::optional<BrowserSession> session;

    Session(const DataRoot &root, bool fast) : device(root)
    {
        device.readListFormsFirst(fast);
        device.checkIntegrityAfterOpen(fast);
        session.emplace(settings, state, device);
        if (!session->open().isEmpty())
            session.reset();
    }
};

// Runs `what` on a session that starts fast and on one that starts from the
// whole records; both must show the same.
template<typename What>
void compareStarts(const DataRoot &root, What what)
{
    Shown whole;
    {
        Session slow(root, false);
        QVERIFY(slow.session);
        what(*slow.session);
        whole = shownBy(*slow.session);
    }
    Session fast(root, true);
    QVERIFY(fast.session);
    QVERIFY(!fast.session->store().takeWholeRecords());
    what(*fast.session);
    const Shown shown = shownBy(*fast.session);
    QCOMPARE(shown.rows.size(), whole.rows.size());
    QCOMPARE(shown.rows, whole.rows);
    QCOMPARE(shown.details, whole.details);
}

} // namespace

class FastStartTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sortedList_isTheWholeStartsList_data();
    void sortedList_isTheWholeStartsList();
    void searchAtOnce_findsWhatTheWholeRecordsHold();
    void commandAtOnce_readsTheWholeRecord();

private:
    std::optional<TempDataRoot> m_root;
};

void FastStartTest::initTestCase()
{
    m_root.emplace();
    device::Device device(m_root->root());
    QVERIFY(device.open());
    QVERIFY(device.database()->addMany(importedCards(3000)));
}

void FastStartTest::sortedList_isTheWholeStartsList_data()
{
    QTest::addColumn<SortMode>("mode");
    QTest::newRow("store order") << SortMode::Default;
    QTest::newRow("by company") << SortMode::Company;
    QTest::newRow("by name") << SortMode::Name;
}

void FastStartTest::sortedList_isTheWholeStartsList()
{
    QFETCH(SortMode, mode);
    compareStarts(m_root->root(), [mode](BrowserSession &session) { QVERIFY(session.sortBy(mode)); });
}

void FastStartTest::searchAtOnce_findsWhatTheWholeRecordsHold()
{
    // A text of the addresses and the notes, which no list form holds.
    compareStarts(m_root->root(), [](BrowserSession &session) {
        QVERIFY(session.sortBy(SortMode::Name));
        QVERIFY(session.startSearch(QStringLiteral("street"), {0, 0, 0, 1, 1, 1}));
        QVERIFY(!session.rows().empty());
        QVERIFY(session.rows().size() < 3020);
    });
}

void FastStartTest::commandAtOnce_readsTheWholeRecord()
{
    std::vector<QByteArray> whole;
    {
        device::Device device(m_root->root());
        QVERIFY(device.open());
        for (int i = 0; i < device.database()->count(); i += 97)
            whole.push_back(device.database()->storedAt(i));
    }
    Session fast(m_root->root(), true);
    QVERIFY(fast.session);
    ContactStore &store = fast.session->store();
    for (size_t i = 0; i < whole.size(); ++i) {
        QVERIFY(store.seekToPosition(static_cast<int>(i) * 97));
        QVERIFY(store.readCurrent());
        QVERIFY(store.currentRecord().has(PropId::CardExtras));
        QCOMPARE(store.currentRecord().encoded(), whole[i]);
    }
    QVERIFY(!store.takeWholeRecords());
    // Once the whole records are in, the card extras stay in the file and a
    // command still gets them.
    store.startReadingWholeRecords();
    QTRY_VERIFY(store.takeWholeRecords());
    QVERIFY(!store.recordAt(0).find(PropId::CardExtras));
    QVERIFY(store.seekToPosition(0));
    QVERIFY(store.readCurrent());
    QCOMPARE(store.currentRecord().encoded(), whole[0]);
}

QTEST_GUILESS_MAIN(FastStartTest)

#include "tst_faststart.moc"
