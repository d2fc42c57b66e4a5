/*
 * Checks the order, limit and stored form of a recent-file list. The table-driven test feeds paths
 * to a fresh list for each row and compares the whole result; the other two go through an INI file
 * in a temporary directory, one written by save() and one by hand.
 */
#include "app/RecentFileList.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestRecentFileList : public QObject
{
    Q_OBJECT

private slots:
    void add_data();
    void add();
    void saveAndLoadKeepTheList();
    void loadDropsRepeatsAndExtras();
};

void TestRecentFileList::add_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("newest first") << QStringList{"/d/a", "/d/b"} << QStringList{"/d/b", "/d/a"};
    QTest::newRow("four entries at most")
        << QStringList{"/d/a", "/d/b", "/d/c", "/d/d", "/d/e"} << QStringList{"/d/e", "/d/d", "/d/c", "/d/b"};
    QTest::newRow("again moves to the front")
        << QStringList{"/d/a", "/d/b", "/d/c", "/d/a"} << QStringList{"/d/a", "/d/c", "/d/b"};
    // Both later spellings reduce to /d/a, so three adds leave one entry.
    QTest::newRow("same file spelt otherwise")
        << QStringList{"/d/a", "/d/x/../a", "/d//a"} << QStringList{"/d/a"};
    QTest::newRow("empty path ignored") << QStringList{"/d/a", ""} << QStringList{"/d/a"};
}

void TestRecentFileList::add()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);

    RecentFileList list;
    for (const QString &path : added)
        list.add(path);
    QCOMPARE(list.files(), expected);
}

void TestRecentFileList::saveAndLoadKeepTheList()
{
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and writes its file while the directory still
    // exists.
    QSettings profile(dir.filePath("profile.ini"), QSettings::IniFormat);

    RecentFileList longer;
    for (const char *path : {"/d/a", "/d/b", "/d/c", "/d/d"})
        longer.add(path);
    longer.save(profile);
    RecentFileList shorter;
    shorter.add("/d/x");
    shorter.add("/d/y");
    shorter.save(profile); // must not leave the older third and fourth entries behind

    RecentFileList loaded;
    loaded.load(profile);
    // Stale third and fourth entries would show up here as /d/b and /d/a.
    QCOMPARE(loaded.files(), (QStringList{"/d/y", "/d/x"}));
}

void TestRecentFileList::loadDropsRepeatsAndExtras()
{
    QTemporaryDir dir;
    QSettings profile(dir.filePath("profile.ini"), QSettings::IniFormat);
    profile.beginGroup("Recent File List");
    // The repeat and the blank each use up a slot, so /d/c in File5 does not move up to replace
    // them.
    const QStringList stored{"/d/a", "/d/a", "", "/d/b", "/d/c", "/d/d"};
    for (int i = 0; i < stored.size(); ++i)
        profile.setValue(QStringLiteral("File%1").arg(i + 1), stored.at(i));
    // Until the group is closed, its prefix would also apply to the keys load() looks up.
    profile.endGroup();

    RecentFileList loaded;
    loaded.load(profile);
    // Only the four entries the list holds are read: File1 .. File4.
    QCOMPARE(loaded.files(), (QStringList{"/d/a", "/d/b"}));
}

QTEST_GUILESS_MAIN(TestRecentFileList)
#include "tst_RecentFileList.moc"
