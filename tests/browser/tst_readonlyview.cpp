// The program on contacts that can only be read: it says so once at start,
// in words that name the file, and shows every contact. On a file that fails
// the check of its every page, which runs once the list is shown: it says so
// and empties the list.

#include "support/UiSupport.h"

#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "support/ContactBuilder.h"
#include "support/Tmpfs.h"

#include "data/ContactStore.h"
#include "device/Device.h"

#include <QTest>

class TestReadOnlyView : public QObject
{
    Q_OBJECT

public:
    explicit TestReadOnlyView(bool canMount) : m_canMount(canMount) {}

private slots:
    void readOnlyContacts_areShownAndTheUserIsTold();
    void damagedContacts_areToldAndTakenAway();

private:
    bool m_canMount;
};

void TestReadOnlyView::readOnlyContacts_areShownAndTheUserIsTold()
{
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    // The program takes its data root when it is made: the disk is mounted
    // on that folder.
    TestProgram program;
    Tmpfs disk(4096, program.dataRoot().path());
    QVERIFY(disk.isMounted());
    {
        device::Device device(disk.root());
        ContactStore store;
        QVERIFY(store.open(device));
        ContactBuilder().last(QStringLiteral("Abel")).homeTel(QStringLiteral("555-0101")).addTo(store);
        ContactBuilder().last(QStringLiteral("Baker")).homeTel(QStringLiteral("555-0102")).addTo(store);
    }
    QVERIFY(disk.remountReadOnly());

    QVERIFY(program.start());
    CTelvaneView *view = program.app().view();
    const auto &asked = program.prompter().asked;
    QCOMPARE(view->rows().size(), size_t(2));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.at(0).text.contains(QLatin1String("opened it read-only"))
                 && asked.at(0).text.contains(disk.root().databaseFile()),
             qPrintable(asked.at(0).text));
}

void TestReadOnlyView::damagedContacts_areToldAndTakenAway()
{
    TestProgram program;
    {
        device::Device device(program.dataRoot().root());
        ContactStore store;
        QVERIFY(store.open(device));
        ContactBuilder().last(QStringLiteral("Abel")).homeTel(QStringLiteral("555-0101")).addTo(store);
    }
    QVERIFY(program.dataRoot().damageBeyondTheContacts());

    QVERIFY(program.start());
    CTelvaneView *view = program.app().view();
    const auto &asked = program.prompter().asked;
    QTRY_COMPARE(asked.size(), 1);
    QVERIFY2(asked.at(0).text.contains(QLatin1String("is damaged"))
                 && asked.at(0).text.contains(program.dataRoot().root().databaseFile()),
             qPrintable(asked.at(0).text));
    QCOMPARE(view->rows().size(), size_t(0));
    QCOMPARE(view->contactList()->count(), 0);
    QVERIFY(!view->store().isOpen());
}

int main(int argc, char **argv)
{
    const bool canMount = enterOwnMountNamespace();
    QApplication app(argc, argv);
    TestReadOnlyView test(canMount);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readonlyview.moc"
