// The shown form of a note in the detail box: where a long note is cut, and
// when a line is wrapped anywhere instead of at word boundaries.

#include "browser/DetailBoxText.h"

#include <QtTest>

class TestDetailBoxText : public QObject
{
    Q_OBJECT

private slots:
    void shownForm_data();
    void shownForm();
};

void TestDetailBoxText::shownForm_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("wrapAnywhere");

    const QString ellipsis{QChar(DetailBoxEllipsis)};
    const qsizetype maxRun = MaxUnbrokenRun;
    const QString run(maxRun, u'x');

    QTest::newRow("empty") << QString() << QString() << false;
    QTest::newRow("ordinary note") << QStringLiteral("Call after six.\nGate code 4711.")
                                   << QStringLiteral("Call after six.\nGate code 4711.") << false;

    // The length limit.
    QString words;
    while (words.size() < DetailBoxMaxLength + 10)
        words += QStringLiteral("word ");
    QTest::newRow("at the length limit") << words.left(DetailBoxMaxLength) << words.left(DetailBoxMaxLength) << false;
    QTest::newRow("one beyond it") << words.left(DetailBoxMaxLength + 1) << words.left(DetailBoxMaxLength) + ellipsis
                                   << false;
    // A surrogate pair across the cut is not split: the cut comes before it.
    QString pairAtCut = words.left(DetailBoxMaxLength - 1) + QStringLiteral("\U0001F600 more");
    QTest::newRow("surrogate pair across the cut")
        << pairAtCut << words.left(DetailBoxMaxLength - 1) + ellipsis << false;
    QString pairBeforeCut = words.left(DetailBoxMaxLength - 2) + QStringLiteral("\U0001F600 more");
    QTest::newRow("surrogate pair just before the cut")
        << pairBeforeCut << pairBeforeCut.left(DetailBoxMaxLength) + ellipsis << false;

    // The unbroken-run limit.
    QTest::newRow("run at the limit") << QStringLiteral("a ") + run + QStringLiteral(" b")
                                      << QStringLiteral("a ") + run + QStringLiteral(" b") << false;
    QTest::newRow("run one beyond it") << run + u'x' << run + u'x' << true;
    QTest::newRow("runs parted by a tab, CR and LF")
        << run + u'\t' + run + u'\r' + run + u'\n' + run << run + u'\t' + run + u'\r' + run + u'\n' + run << false;
    QTest::newRow("runs parted by a line separator")
        << run + QChar(0x2028) + run << run + QChar(0x2028) + run << false;
    // A no-break space joins what it stands between.
    const QString joined = run.left(maxRun / 2) + QChar(0x00A0) + run.left(maxRun / 2);
    QTest::newRow("run joined by a no-break space") << joined << joined << true;
    // A long note cut in the middle of a long run is shown wrapped anywhere;
    // the cut text is what is measured.
    QTest::newRow("unbroken note beyond the length limit")
        << QString(DetailBoxMaxLength * 4, u'z') << QString(DetailBoxMaxLength, u'z') + ellipsis << true;
    QTest::newRow("long run only after the cut")
        << words.left(DetailBoxMaxLength) + QString(maxRun * 2, u'z')
        << words.left(DetailBoxMaxLength) + ellipsis << false;
}

void TestDetailBoxText::shownForm()
{
    QFETCH(QString, note);
    QFETCH(QString, shown);
    QFETCH(bool, wrapAnywhere);

    const DetailBoxText text = detailBoxText(note);
    QCOMPARE(text.text.size(), shown.size());
    QVERIFY(text.text == shown);
    QCOMPARE(text.shortened, shown != note);
    QCOMPARE(text.wrapAnywhere, wrapAnywhere);
}

QTEST_GUILESS_MAIN(TestDetailBoxText)
#include "tst_detailboxtext.moc"
