// The "Select Multi-Category" dialog driven as a user drives it: shown (not
// run in a nested loop), list rows and buttons clicked with the mouse, then OK
// or Cancel, and the members read back.

#include "support/UiSupport.h"

#include "filters/ui/CMultiCatDlg.h"
#include "res/ids.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

const QStringList FiveNames{"Personal", "Business", "Golf", "Family", "Travel"}; // listed: B, Fa, G, P, T

// A dialog over `names`, preselecting `selectionText`, shown and ready.
struct ShownDialog
{
    CMultiCatDlg dialog;
    // Stays null until the constructor has shown the dialog. The helpers below use it unchecked,
    // so the control has to exist before a test calls them; templateAndColours checks that it
    // does.
    QListWidget *list = nullptr;

    // The members are filled in before show() so that the list read afterwards reflects them. The
    // count passed on is the full number of names, so a test needing a different count sets up its
    // own CMultiCatDlg instead.
    ShownDialog(const QStringList &names, const QString &selectionText,
                const QStringList &selectedNames = {}, int selectedCount = 0)
    {
        dialog.categoryNames = names;
        dialog.categoryCount = int(names.size());
        dialog.selectionText = selectionText;
        dialog.selectedNames = selectedNames;
        dialog.selectedCount = selectedCount;
        dialog.show();
        list = controlAs<QListWidget>(&dialog, Ids::IDC_CATEGORY_LIST);
    }

    QStringList entries() const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }

    // The selected entries in list order.
    QStringList selected() const
    {
        QStringList texts;
        // Going row by row gives list order whatever order the entries were clicked in, so the
        // result compares directly with the sorted names the dialog hands back.
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected())
                texts << list->item(row)->text();
        }
        return texts;
    }

    // Clicks one entry through the real mouse path. A failed check here records the failure and
    // returns from this helper alone, so the calling test runs on to its own next check.
    void clickEntry(const QString &text)
    {
        // Case-sensitive matching keeps entries such as "Business" and "business" apart, and the
        // size check below refuses a missing or repeated text rather than clicking some other row.
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(found.size() == 1, qPrintable(text));
        // The scroll has to come before the click: a row outside the visible part has a rectangle
        // outside the viewport, and a click there would not land on it.
        list->scrollToItem(found.first());
        // visualItemRect() is in viewport coordinates, and the viewport is the widget that
        // receives an item view's mouse events, so the click goes there and not to the list
        // itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }

    // Looks the button up by resource id, so the tests do not depend on its caption. With no
    // position given, mouseClick presses and releases at the button's centre.
    void clickButton(int id)
    {
        auto *button = controlAs<QPushButton>(&dialog, id);
        QVERIFY2(button, qPrintable(QString::number(id)));
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and runs a slot ending in _data first to supply the
// rows that its partner reads with QFETCH. Each test builds a fresh dialog, so no selection
// carries over from one to the next.
class TestMultiCatDlg : public QObject
{
    Q_OBJECT

private slots:
    void templateAndColours();
    void listIsSortedAndSkipsEmptyNames_data();
    void listIsSortedAndSkipsEmptyNames();
    void preselection_data();
    void preselection();
    void okTakesTheClickedSelectionInListOrder_data();
    void okTakesTheClickedSelectionInListOrder();
    void cancelLeavesTheMembers();
    void reverseSelection_data();
    void reverseSelection();
    void resetSelectionClearsIt();
    void manyCategoriesAreAllListed();
};

void TestMultiCatDlg::templateAndColours()
{
    ShownDialog shown(FiveNames, QString());
    CMultiCatDlg &dialog = shown.dialog;
    QCOMPARE(findControl(&dialog, Ids::IDD_MULTICAT), &dialog);
    QCOMPARE(dialog.windowTitle(), QString("Select Multi-Category"));
    // The pixel size fits 1.5 pixels per unit across and 1.625 down, rounded: 107 units give
    // 160.5, so 161, and 90 units give 146.25, so 146.
    QCOMPARE(dialog.size(), QSize(161, 146)); // 107 x 90 units
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!dialog.isFullScreen());
    QVERIFY(shown.list);
    QCOMPARE(shown.list->accessibleName(), QString("Categories"));
    const QList<QPair<int, QString>> buttons{{Ids::IDC_REVERSE_SELECTION, "Reverse Selection"},
                                             {Ids::IDC_RESET_SELECTION, "Reset Selection"},
                                             {Ids::IDOK, "OK"},
                                             {Ids::IDCANCEL, "Cancel"}};
    for (const auto &[id, text] : buttons) {
        auto *button = controlAs<QPushButton>(&dialog, id);
        QVERIFY2(button, qPrintable(text));
        QCOMPARE(button->text(), text);
        // The whole button rectangle must lie inside the dialog, so a button cut off at an edge
        // fails, not just one placed outside.
        QVERIFY(dialog.rect().contains(button->geometry()));
    }

    // Light yellow behind the dialog and behind its label.
    const QImage image = dialog.grab().toImage();
    const QColor yellow(255, 255, 150);
    // A pixel just inside the corner shows the bare background, clear of the controls. Comparing
    // rgb() values leaves out how each QColor is stored internally.
    QCOMPARE(image.pixelColor(1, 1).rgb(), yellow.rgb());
    QLabel *label = nullptr;
    // The label is found by its text, which also proves that the wording is right; the pointer
    // stays null if no label carries it.
    for (QLabel *candidate : dialog.findChildren<QLabel *>())
        if (candidate->text() == "Select Categories")
            label = candidate;
    QVERIFY(label);
    // The letters of the label are not yellow, so the check asks for more than half of its area
    // rather than for all of it.
    QVERIFY(shareOf(image, label->geometry(), yellow) > 0.5);
}

void TestMultiCatDlg::listIsSortedAndSkipsEmptyNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("listed");

    // Empty names sit in the middle and at the end, and one name appears in two spellings, so a
    // single list exercises skipping, sorting and ties.
    const QStringList names{"personal", "", "Business", "golf", "Family", "business", ""};
    // The order ignores case first, which puts "Family" before "golf". "Business" and "business"
    // are then equal, and the capital comes first.
    QTest::newRow("all, case-insensitive, ties by case")
        << names << 7 << QStringList{"Business", "business", "Family", "golf", "personal"};
    // The count covers names as passed in, before empty ones are dropped: the first three are
    // "personal", "" and "Business", which leaves two rows and not three.
    QTest::newRow("only the first count") << names << 3 << QStringList{"Business", "personal"};
    // A count of 10 over two names is limited to the two that exist, so the dialog must not read
    // past the end of the list.
    QTest::newRow("count beyond the names") << QStringList{"B", "A"} << 10 << QStringList{"A", "B"};
    // A negative count lists nothing, although there are names to show.
    QTest::newRow("negative count") << QStringList{"B", "A"} << -1 << QStringList{};
    QTest::newRow("only empty names") << QStringList{"", ""} << 2 << QStringList{};
}

void TestMultiCatDlg::listIsSortedAndSkipsEmptyNames()
{
    QFETCH(QStringList, names);
    QFETCH(int, count);
    QFETCH(QStringList, listed);

    // ShownDialog would set the count from the size of the list, and the rows here need the two to
    // differ, so the dialog is filled in by hand.
    CMultiCatDlg dialog;
    dialog.categoryNames = names;
    dialog.categoryCount = count;
    dialog.show();
    auto *list = controlAs<QListWidget>(&dialog, Ids::IDC_CATEGORY_LIST);
    QVERIFY(list);
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    QCOMPARE(texts, listed);
    // No selection text was given, so a filled list must still start with nothing selected.
    QVERIFY(list->selectedItems().isEmpty());
}

void TestMultiCatDlg::preselection_data()
{
    QTest::addColumn<QString>("selectionText");
    QTest::addColumn<QStringList>("selectedNames");
    QTest::addColumn<int>("selectedCount");
    QTest::addColumn<QStringList>("selected");

    // The text "~" stands for no category: it tells the dialog to take the preselection from
    // selectedNames. Any other text is itself read as the names to select.
    QTest::newRow("~ takes selectedNames") << "~" << QStringList{"Travel", "Business"} << 2
                                           << QStringList{"Business", "Travel"};
    // The count cuts selectedNames in the order passed in, not in list order: with a count of 1,
    // "Travel" is taken although "Business" is listed above it.
    QTest::newRow("~ takes only selectedCount of them") << "~" << QStringList{"Travel", "Business"} << 1
                                                        << QStringList{"Travel"};
    QTest::newRow("~ with a count beyond the names") << "~" << QStringList{"Golf"} << 5 << QStringList{"Golf"};
    // A text other than "~" overrides selectedNames, so "Travel" is ignored here.
    QTest::newRow("one name") << "Golf" << QStringList{"Travel"} << 1 << QStringList{"Golf"};
    QTest::newRow("comma list") << "Business, Personal" << QStringList{} << 0
                                << QStringList{"Business", "Personal"};
    // Blanks after a comma are skipped, and a name that is not in the list is dropped without
    // disturbing the others.
    QTest::newRow("comma list, blanks and an unlisted name") << "Travel,   Golf,Nowhere" << QStringList{} << 0
                                                             << QStringList{"Golf", "Travel"};
    QTest::newRow("name not listed") << "Nowhere" << QStringList{} << 0 << QStringList{};
    QTest::newRow("case must match") << "golf" << QStringList{} << 0 << QStringList{};
    // Blanks are skipped between the names of a comma list, but a text without a comma is compared
    // as it stands, so " Golf" does not find "Golf".
    QTest::newRow("one name with a blank in front") << " Golf" << QStringList{} << 0 << QStringList{};
    // Empty text means no preselection; it does not fall back to selectedNames the way "~" does.
    QTest::newRow("empty text") << "" << QStringList{"Golf"} << 1 << QStringList{};
}

void TestMultiCatDlg::preselection()
{
    QFETCH(QString, selectionText);
    QFETCH(QStringList, selectedNames);
    QFETCH(int, selectedCount);
    QFETCH(QStringList, selected);

    ShownDialog shown(FiveNames, selectionText, selectedNames, selectedCount);
    // The rows are checked before OK is pressed, so a wrong preselection shows up separately from
    // a wrong transfer to the members.
    QCOMPARE(shown.selected(), selected);

    shown.clickButton(Ids::IDOK);
    QCOMPARE(shown.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!shown.dialog.isVisible());
    QCOMPARE(shown.dialog.selectedNames, selected);
    // OK rewrites the count along with the names. The row that passes a count of 5 with the one
    // name "Golf" comes back with 1.
    QCOMPARE(shown.dialog.selectedCount, int(selected.size()));
}

void TestMultiCatDlg::okTakesTheClickedSelectionInListOrder_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("two, clicked against list order") << QStringList{"Travel", "Business"}
                                                     << QStringList{"Business", "Travel"};
    QTest::newRow("one") << QStringList{"Golf"} << QStringList{"Golf"};
    // Each click toggles its own row, so the second click on "Golf" undoes the first and OK
    // returns an empty selection.
    QTest::newRow("none: a second tap deselects") << QStringList{"Golf", "Golf"} << QStringList{};
    QTest::newRow("none clicked") << QStringList{} << QStringList{};
}

void TestMultiCatDlg::okTakesTheClickedSelectionInListOrder()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, selected);

    // Names passed in that are not selected must not survive the OK.
    ShownDialog shown(FiveNames, "Nowhere", {"Family", "Personal", "Golf"}, 3);
    // A click leaves the other rows selected, so several clicks add up without a modifier key.
    // "Nowhere" matches no entry, so the clicks start from an empty selection.
    for (const QString &text : clicks)
        shown.clickEntry(text);
    QCOMPARE(shown.selected(), selected);

    shown.clickButton(Ids::IDOK);
    QCOMPARE(shown.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(shown.dialog.selectedNames, selected);
    QCOMPARE(shown.dialog.selectedCount, int(selected.size()));
}

void TestMultiCatDlg::cancelLeavesTheMembers()
{
    const QStringList before{"Family", "Golf"};
    ShownDialog shown(FiveNames, "~", before, 2);
    // The selection goes from Family and Golf to those plus Travel, then to nothing, then to
    // Business alone. The list therefore differs from the members at Cancel, and any early write
    // to them would show below.
    shown.clickEntry("Travel");
    shown.clickButton(Ids::IDC_RESET_SELECTION);
    shown.clickEntry("Business");

    shown.clickButton(Ids::IDCANCEL);
    QCOMPARE(shown.dialog.result(), int(QDialog::Rejected));
    QVERIFY(!shown.dialog.isVisible());
    // The names and their count must still be the ones passed in; the working selection lives in
    // the list until OK.
    QCOMPARE(shown.dialog.selectedNames, before);
    QCOMPARE(shown.dialog.selectedCount, 2);
    QCOMPARE(shown.dialog.selectionText, QString("~"));
    QCOMPARE(shown.dialog.categoryNames, FiveNames);
}

void TestMultiCatDlg::reverseSelection_data()
{
    QTest::addColumn<QString>("selectionText");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("two of five") << "Business, Golf" << QStringList{"Family", "Personal", "Travel"};
    // With nothing selected, reversing does not select everything, as a plain inversion would; the
    // selection stays empty.
    QTest::newRow("none: nothing changes") << "" << QStringList{};
    QTest::newRow("all: none left") << "Business,Family,Golf,Personal,Travel" << QStringList{};
}

void TestMultiCatDlg::reverseSelection()
{
    QFETCH(QString, selectionText);
    QFETCH(QStringList, selected);

    ShownDialog shown(FiveNames, selectionText);
    // The reversed selection is checked in the list first and then through OK, because both have
    // to agree. Business and Golf out of five leave Family, Personal and Travel.
    shown.clickButton(Ids::IDC_REVERSE_SELECTION);
    QCOMPARE(shown.selected(), selected);

    shown.clickButton(Ids::IDOK);
    QCOMPARE(shown.dialog.selectedNames, selected);
    QCOMPARE(shown.dialog.selectedCount, int(selected.size()));
}

void TestMultiCatDlg::resetSelectionClearsIt()
{
    ShownDialog shown(FiveNames, "Business, Golf");
    shown.clickEntry("Travel");
    // Two entries were preselected and one was clicked, so the reset has both kinds to clear.
    QCOMPARE(shown.selected().size(), 3);

    shown.clickButton(Ids::IDC_RESET_SELECTION);
    QVERIFY(shown.selected().isEmpty());
    shown.clickButton(Ids::IDOK);
    QCOMPARE(shown.dialog.selectedCount, 0);
    QVERIFY(shown.dialog.selectedNames.isEmpty());
}

void TestMultiCatDlg::manyCategoriesAreAllListed()
{
    QStringList names;
    // The names are added from 500 down to 1, so the dialog has to sort them. Padding to three
    // digits makes text order equal number order; without it "Category 10" would come before
    // "Category 2".
    for (int i = 500; i >= 1; --i)
        names << QString("Category %1").arg(i, 3, 10, QChar('0'));
    ShownDialog shown(names, "Category 001, Category 250");
    QCOMPARE(shown.list->count(), 500);
    QCOMPARE(shown.list->item(0)->text(), QString("Category 001"));
    QCOMPARE(shown.list->item(499)->text(), QString("Category 500"));
    QCOMPARE(shown.selected(), (QStringList{"Category 001", "Category 250"}));

    // Tapping the last entry scrolls to it; reversing keeps the rows shown.
    shown.clickEntry("Category 500");
    const int top = shown.list->verticalScrollBar()->value();
    // The scroll position must have moved off zero; otherwise the comparison after the reversal
    // would hold even if the list had jumped back to the top.
    QVERIFY(top > 0);
    shown.clickButton(Ids::IDC_REVERSE_SELECTION);
    QCOMPARE(shown.list->verticalScrollBar()->value(), top);

    shown.clickButton(Ids::IDOK);
    // Entries 001, 250 and 500 were selected before the reversal, so 500 - 3 = 497 remain. As 001
    // and 500 were among them, the result now runs from 002 to 499.
    QCOMPARE(shown.dialog.selectedCount, 497);
    QCOMPARE(shown.dialog.selectedNames.size(), 497);
    QCOMPARE(shown.dialog.selectedNames.first(), QString("Category 002"));
    QCOMPARE(shown.dialog.selectedNames.last(), QString("Category 499"));
    QVERIFY(!shown.dialog.selectedNames.contains("Category 250"));
}

// QTEST_MAIN creates the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMultiCatDlg)
#include "tst_multicatdlg.moc"
