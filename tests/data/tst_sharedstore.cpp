// Two programs on the same data root: each sees the other's writes, neither
// undoes them, and a write that cannot get through in time is reported.

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "support/ContactBuilder.h"
#include "support/TempDataRoot.h"

#include <QTest>

#include <sqlite3.h>

namespace {

// One running program: its own device (own connection to the file) and store.
struct Program
{
    explicit Program(const DataRoot &root) : device(root) {}
    bool open() { return static_cast<bool>(store.open(device)); }
    device::ContactsDatabase &database() { return *device.database(); }
    QString lastNameAt(int position)
    {
        return store.seekToPosition(position) && store.readCurrent() ? store.currentRecord().text(PropId::LastName)
                                                                     : QStringLiteral("<none>");
    }

    device::Device device;
    ContactStore store;
};

} // namespace

class SharedStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void writesThroughOne_areSeenByTheOther();
    void writeWhileTheOtherHoldsTheStore_isReportedBusy();
    void rewriteOfAContactTheOtherDeleted_isReported();
};

void SharedStoreTest::writesThroughOne_areSeenByTheOther()
{
    TempDataRoot root;
    Program first(root.root());
    Program second(root.root());
    QVERIFY(first.open());
    QVERIFY(second.open());

    const ObjectId ann = ContactBuilder().last(QStringLiteral("Ann")).addTo(first.store);
    QCOMPARE(second.store.recordCount(), 0); // not looked yet
    QVERIFY(second.database().refresh());
    QCOMPARE(second.store.recordCount(), 1);
    QCOMPARE(second.lastNameAt(0), QStringLiteral("Ann"));

    // A write through the second, which has not looked since, keeps the first's.
    const ObjectId bob = ContactBuilder().last(QStringLiteral("Bob")).addTo(second.store);
    QVERIFY(bob > ann);
    ContactRecord renamed = ContactBuilder().last(QStringLiteral("Anna")).record();
    renamed.setOid(ann);
    QVERIFY(second.store.rewrite(renamed));

    QVERIFY(first.database().refresh());
    QCOMPARE(first.store.recordCount(), 2);
    QCOMPARE(first.lastNameAt(0), QStringLiteral("Anna"));
    QCOMPARE(first.lastNameAt(1), QStringLiteral("Bob"));

    QVERIFY(first.store.remove(ann));
    QVERIFY(second.database().refresh());
    QCOMPARE(second.store.recordCount(), 1);
    QCOMPARE(second.lastNameAt(0), QStringLiteral("Bob"));
}

void SharedStoreTest::writeWhileTheOtherHoldsTheStore_isReportedBusy()
{
    TempDataRoot root;
    Program holder(root.root());
    Program waiter(root.root());
    QVERIFY(holder.open());
    QVERIFY(waiter.open());
    // The waiter gives up sooner than the usual five seconds, to keep the test short.
    sqlite3_busy_timeout(waiter.database().handle(), 200);

    Status blocked;
    ObjectId blockedOid = 0;
    const Status held = holder.database().transaction([&] {
        // The holder's write transaction is open here.
        blocked = waiter.store.add(ContactBuilder().last(QStringLiteral("Blocked")).record(), blockedOid);
        return Status::ok();
    });
    QVERIFY(held);
    QCOMPARE(blocked.code(), Status::Code::Busy);
    QVERIFY(!blocked.message().isEmpty());
    QCOMPARE(waiter.store.recordCount(), 0);

    // Once the holder is done, the same write goes through.
    QVERIFY(waiter.store.add(ContactBuilder().last(QStringLiteral("Later")).record(), blockedOid));
    QVERIFY(holder.database().refresh());
    QCOMPARE(holder.store.recordCount(), 1);
    QCOMPARE(holder.lastNameAt(0), QStringLiteral("Later"));
}

void SharedStoreTest::rewriteOfAContactTheOtherDeleted_isReported()
{
    TempDataRoot root;
    Program first(root.root());
    Program second(root.root());
    QVERIFY(first.open());
    const ObjectId ann = ContactBuilder().last(QStringLiteral("Ann")).addTo(first.store);
    QVERIFY(second.open());
    QCOMPARE(second.store.recordCount(), 1);
    QVERIFY(first.store.remove(ann));

    ContactRecord edited = ContactBuilder().last(QStringLiteral("Ann edited")).record();
    edited.setOid(ann);
    QCOMPARE(second.store.rewrite(edited).code(), Status::Code::NotFound);
    QCOMPARE(second.store.recordCount(), 0);
}

QTEST_GUILESS_MAIN(SharedStoreTest)
#include "tst_sharedstore.moc"
