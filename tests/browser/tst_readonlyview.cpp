// The program on contacts that can only be read: it says so once at start,
// in words that name the file, and shows every contact.

#include "support/UiSupport.h"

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

int main(int argc, char **argv)
{
    const bool canMount = enterOwnMountNamespace();
    QApplication app(argc, argv);
    TestReadOnlyView test(canMount);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readonlyview.moc"
