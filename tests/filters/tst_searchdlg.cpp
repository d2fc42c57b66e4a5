// The "Search For Text" dialog driven as a user drives it: shown (not run in a
// nested loop), text typed into its edit, check boxes ticked with the mouse,
// then OK or Cancel, and the members read back.

#include "support/UiSupport.h"

#include "filters/ui/CSearchDlg.h"
#include "res/ids.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// The check boxes in the order of includeGroups.
const QList<QPair<int, QString>> GroupBoxes{
    {Ids::IDC_INCLUDE_COMPNAME, "Company/Name"}, {Ids::IDC_INCLUDE_TEL, "Telephone"},
    {Ids::IDC_INCLUDE_MOBILE, "Mobile"},         {Ids::IDC_INCLUDE_ADDRESS, "Address"},
    {Ids::IDC_INCLUDE_WEB, "Web"},               {Ids::IDC_INCLUDE_MISC, "Misc"},
};

// Copies the flags into a QList so that a test can compare all six with a literal list in one
// check.
QList<int> groupsOf(const CSearchDlg &dialog)
{
    return QList<int>(dialog.includeGroups.begin(), dialog.includeGroups.end());
}

// Clicks the check box on its tick square, where a stylus would tap it.
void tap(QCheckBox *box)
{
    // Where the tick square lies depends on the widget's rectangle and the style in use, so the
    // option is filled from the box and the style is asked for the place instead of using fixed
    // pixels.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Takes a plain QWidget, so it needs nothing from CSearchDlg. If the button is missing, the
// failure is recorded and only this helper returns.
void clickButton(QWidget *dialog, int id)
{
    auto *button = controlAs<QPushButton>(dialog, id);
    QVERIFY2(button, qPrintable(QString::number(id)));
    QTest::mouseClick(button, Qt::LeftButton);
}

QLabel *labelWithText(QWidget *dialog, const QString &text)
{
    // The search includes nested children and compares the whole text; the first match wins.
    // Callers must check for the null returned when no label matches.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

} // namespace

// Every test makes its own dialog, because the typed text and ticks of one would otherwise spoil
// the starting state that the next relies on.
class TestSearchDlg : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyWithEveryGroupIncluded();
    void okTakesTextAndGroups_data();
    void okTakesTextAndGroups();
    void cancelRejectsAndKeepsTheMembers();
    void backgroundIsLightBlue();
};

void TestSearchDlg::startsEmptyWithEveryGroupIncluded()
{
    CSearchDlg dialog;
    dialog.show();
    QCOMPARE(findControl(&dialog, Ids::IDD_SEARCH), &dialog);
    QCOMPARE(dialog.windowTitle(), QString("Search For Text"));
    // As pixels, 157 units at 1.5 give 235.5, so 236, and 92 units at 1.625 give 149.5, so 150.
    QCOMPARE(dialog.size(), QSize(236, 150)); // 157 x 92 units
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!dialog.isFullScreen());

    auto *edit = controlAs<QLineEdit>(&dialog, Ids::IDC_SEARCH_TEXT);
    QVERIFY(edit);
    QVERIFY(edit->text().isEmpty());
    // Both the edit and the member behind it must start empty; checking one would not prove the
    // other.
    QVERIFY(dialog.searchText.isEmpty());
    for (const auto &[id, text] : GroupBoxes) {
        auto *box = controlAs<QCheckBox>(&dialog, id);
        QVERIFY2(box, qPrintable(text));
        QCOMPARE(box->text(), text);
        QVERIFY2(box->isChecked(), qPrintable(text));
        QVERIFY(dialog.rect().contains(box->geometry()));
    }
    // The flags are already 1 before any button is pressed, so they match the ticked boxes from
    // the start and do not depend on OK to be set.
    QCOMPARE(groupsOf(dialog), (QList<int>{1, 1, 1, 1, 1, 1}));
    for (const QString &text : QStringList{"Search Text:", "Anniversary/Birthday must be entered as :",
                                           "Mon - MM/ Day - DD/ Year - YYYY!!!", "Include:"})
        QVERIFY2(labelWithText(&dialog, text), qPrintable(text));
    for (int id : {Ids::IDOK, Ids::IDCANCEL}) {
        auto *button = controlAs<QPushButton>(&dialog, id);
        QVERIFY(button);
        QVERIFY(dialog.rect().contains(button->geometry()));
    }
}

void TestSearchDlg::okTakesTextAndGroups_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("untick");
    QTest::addColumn<QList<int>>("groups"); // Company/Name, Telephone, Mobile, Address, Web, Misc

    // Telephone is position 1 and Web position 4 in the flags, hence {1, 0, 1, 1, 0, 1}. The first
    // three rows together switch each of the six groups off once, so two boxes wired to each
    // other's flags would be noticed.
    QTest::newRow("telephone and web off") << "Smith" << QList<int>{Ids::IDC_INCLUDE_TEL, Ids::IDC_INCLUDE_WEB}
                                           << QList<int>{1, 0, 1, 1, 0, 1};
    QTest::newRow("company/name and misc off") << "12/25"
                                               << QList<int>{Ids::IDC_INCLUDE_COMPNAME, Ids::IDC_INCLUDE_MISC}
                                               << QList<int>{0, 1, 1, 1, 1, 0};
    QTest::newRow("mobile and address off") << "555-0101"
                                            << QList<int>{Ids::IDC_INCLUDE_MOBILE, Ids::IDC_INCLUDE_ADDRESS}
                                            << QList<int>{1, 1, 0, 0, 1, 1};
    // OK accepts an empty search text; the dialog does not insist on something being typed.
    QTest::newRow("nothing typed, all on") << "" << QList<int>{} << QList<int>{1, 1, 1, 1, 1, 1};
}

void TestSearchDlg::okTakesTextAndGroups()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, untick);
    QFETCH(QList<int>, groups);

    CSearchDlg dialog;
    dialog.show();
    QTest::keyClicks(controlAs<QLineEdit>(&dialog, Ids::IDC_SEARCH_TEXT), typed);
    // The boxes start ticked, so one tap on each listed box unticks it.
    for (int id : untick)
        tap(controlAs<QCheckBox>(&dialog, id));
    QCOMPARE(groupsOf(dialog), (QList<int>{1, 1, 1, 1, 1, 1})); // not taken before OK

    clickButton(&dialog, Ids::IDOK);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.searchText, typed);
    QCOMPARE(groupsOf(dialog), groups);
    // Reading by enumerator as well as by position ties the names to the order of the flags. In
    // the first row Telephone is 0 and Misc is 1, so a shifted enumeration would fail.
    QCOMPARE(dialog.includeGroups[CSearchDlg::Telephone], groups.at(1));
    QCOMPARE(dialog.includeGroups[CSearchDlg::Misc], groups.at(5));
}

void TestSearchDlg::cancelRejectsAndKeepsTheMembers()
{
    CSearchDlg dialog;
    dialog.show();
    // Both kinds of input are changed before Cancel, so the checks below prove that neither the
    // text nor the tick reached the members.
    QTest::keyClicks(controlAs<QLineEdit>(&dialog, Ids::IDC_SEARCH_TEXT), "Acme");
    tap(controlAs<QCheckBox>(&dialog, Ids::IDC_INCLUDE_WEB));

    clickButton(&dialog, Ids::IDCANCEL);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.searchText.isEmpty());
    QCOMPARE(groupsOf(dialog), (QList<int>{1, 1, 1, 1, 1, 1}));
}

void TestSearchDlg::backgroundIsLightBlue()
{
    CSearchDlg dialog;
    dialog.show();
    const QImage image = dialog.grab().toImage();
    const QColor blue(146, 214, 239);
    QCOMPARE(image.pixelColor(1, 1).rgb(), blue.rgb());
    // A second pixel near the bottom edge shows that the colour fills the full height and not just
    // the top of the dialog.
    QCOMPARE(image.pixelColor(1, image.height() - 2).rgb(), blue.rgb());
    for (const QString &text : QStringList{"Include:", "Mon - MM/ Day - DD/ Year - YYYY!!!"}) {
        QLabel *label = labelWithText(&dialog, text);
        QVERIFY2(label, qPrintable(text));
        // The letters take up part of each label, so more than half of its area must be blue
        // rather than all of it.
        QVERIFY2(shareOf(image, label->geometry(), blue) > 0.5, qPrintable(text));
    }
}

// These tests show widgets, so they need the QApplication that this macro sets up.
QTEST_MAIN(TestSearchDlg)
#include "tst_searchdlg.moc"
