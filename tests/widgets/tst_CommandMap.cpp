/*
 * Pins down how CommandMap connects, reports and runs commands, with a fresh map in each test so
 * that no connection carries over.
 */
#include "widgets/CommandMap.h"

#include <QTest>

class TestCommandMap : public QObject
{
    Q_OBJECT

private slots:
    void commandWithoutHandlerIsDisabled();
    void updateHandlerSetsState();
    void firstConnectionWins();
};

void TestCommandMap::commandWithoutHandlerIsDisabled()
{
    CommandMap map;
    QVERIFY(!map.dispatch(7));
    QVERIFY(!map.state(7).enabled);
    // An empty handler is refused, and its update function cannot enable the command.
    QVERIFY(!map.on(7, CommandMap::Handler{}, [](CommandUi &ui) { ui.enable(); }));
    QVERIFY(!map.state(7).enabled);
}

void TestCommandMap::updateHandlerSetsState()
{
    CommandMap map;
    bool on = false;
    int runs = 0;
    map.on(5, [&] { ++runs; on = !on; }, [&](CommandUi &ui) { ui.setCheck(on); });
    QVERIFY(map.state(5).enabled);
    QVERIFY(map.state(5).checkSet);
    QVERIFY(!map.state(5).checked);
    QVERIFY(map.dispatch(5));
    QCOMPARE(runs, 1);
    // state() reflects the flag as the handler left it: one dispatch turned it from false to true.
    QVERIFY(map.state(5).checked);

    map.on(6, [] {}, [](CommandUi &ui) { ui.enable(false); });
    QVERIFY(!map.state(6).enabled);
    QVERIFY(!map.state(6).checkSet);
}

void TestCommandMap::firstConnectionWins()
{
    CommandMap map;
    QString ran;
    QVERIFY(map.on(9, [&] { ran = "view"; }));
    // The second on() returns false and leaves the first handler in place, so dispatch() runs
    // "view".
    QVERIFY(!map.on(9, [&] { ran = "frame"; }));
    map.dispatch(9);
    QCOMPARE(ran, QString("view"));
}

QTEST_GUILESS_MAIN(TestCommandMap)
#include "tst_CommandMap.moc"
