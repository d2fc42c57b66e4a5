// The "Select Color" dialog driven as a user drives it: shown (not run in a
// nested loop), swatches tapped with the mouse or the keyboard, values typed
// or stepped with the arrow keys, then OK, Reset, Escape or the close button,
// and chosenColour read back. The current colour is checked in its painted
// pixels.

#include "support/UiSupport.h"

#include "res/ids.h"
#include "res/texts.h"
#include "settings/ColorRef.h"
#include "settings/ui/CSelectColorDlg.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>

namespace {

// Differs from each colour the tests open, tap or type, so finding it in chosenColour afterwards
// means that ending the dialog wrote nothing there.
constexpr quint32 Untouched = 0x00123456; // chosenColour before the dialog ends

// A dialog opened on `initial`, shown, active and ready for input.
struct ShownDialog
{
    // Owned by value: the spin box pointers below lead to controls found in this dialog and are
    // valid only as long as it lives.
    CSelectColorDlg dialog;
    QSpinBox *red = nullptr;
    QSpinBox *green = nullptr;
    QSpinBox *blue = nullptr;

    explicit ShownDialog(quint32 initial)
    {
        // Set before show(), because the tests expect the opening colour in the spin boxes and the
        // label as soon as the constructor returns.
        dialog.initialColour = initial;
        dialog.chosenColour = Untouched;
        dialog.show();
        dialog.activateWindow();
        red = controlAs<QSpinBox>(&dialog, Ids::IDC_COLOR_RED);
        green = controlAs<QSpinBox>(&dialog, Ids::IDC_COLOR_GREEN);
        blue = controlAs<QSpinBox>(&dialog, Ids::IDC_COLOR_BLUE);
    }

    // Red, green, blue, the order in which the tests write their expected lists.
    QList<int> values() const { return {red->value(), green->value(), blue->value()}; }

    // The colour painted at the middle of the current-colour label.
    QColor shownColour() const
    {
        // The cast is needed because dialog is const inside this const method; the lookup and the
        // grab leave the colour as it is.
        QWidget *label = findControl(const_cast<CSelectColorDlg *>(&dialog), Ids::IDC_CURRENT_COLOR);
        // grab() paints the label afresh into a pixmap, so the result does not wait for a pending
        // repaint. The size used next is the image's own, so the middle is also right on a scaled
        // display.
        const QImage image = label->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    // With no position given, mouseClick presses and releases at the centre of the widget.
    void tap(int swatchId) { QTest::mouseClick(findControl(&dialog, swatchId), Qt::LeftButton); }

    // Replaces the text of `box` by `text`, typed key by key.
    static void type(QSpinBox *box, const QString &text)
    {
        box->setFocus();
        // The first key then replaces the old value. Without the selection, a typed 0 would join
        // the digits of a 128 already there.
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    void ok() { QTest::mouseClick(controlAs<QPushButton>(&dialog, Ids::IDOK), Qt::LeftButton); }
};

QColor qColour(quint32 colour)
{
    // QColor's alpha defaults to 255, so the result compares equal to an opaque pixel from
    // shownColour().
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

} // namespace

// Qt Test runs each test slot once per row that the slot of the same name ending in _data adds.
// Tests that need a dialog build their own ShownDialog, so no row sees the state left by another.
class TestSelectColorDlg : public QObject
{
    Q_OBJECT

private slots:
    void colourValues_data();
    void colourValues();
    void stepGrowsWhileHeld_data();
    void stepGrowsWhileHeld();
    void okAtOnceReturnsOpeningColour_data();
    void okAtOnceReturnsOpeningColour();
    void swatchTapShowsAndReturnsItsColour_data();
    void swatchTapShowsAndReturnsItsColour();
    void editAfterSwatchRepaintsAndReturns();
    void resetShowsOpeningColour();
    void arrowsWrap_data();
    void arrowsWrap();
    void otherEndingsKeepOpenersColour_data();
    void otherEndingsKeepOpenersColour();
    void outOfRangeTypingIsRefused_data();
    void outOfRangeTypingIsRefused();
    void fitsTheScreenWidth();
};

void TestSelectColorDlg::colourValues_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<quint32>("colour");
    // 255 is 0xFF in the lowest byte, 128 is 0x80 in the next, and blue 0 leaves the third empty.
    QTest::newRow("red in the low byte") << 255 << 128 << 0 << quint32(0x000080FF);
    QTest::newRow("blue in the high byte") << 10 << 20 << 30 << quint32(0x001E140A);
    // 300 becomes 255, -1 becomes 0 and 256 becomes 255. Unclamped, 256 shifted into the blue
    // place would give 0x01000000: no blue, and a bit in the top byte.
    QTest::newRow("out of range is clamped, not spilled") << 300 << -1 << 256 << quint32(0x00FF00FF);
}

void TestSelectColorDlg::colourValues()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(quint32, colour);
    QCOMPARE(colorRef(r, g, b), colour);
    // The top byte is filled with ones to check that it does not leak into the red value.
    QCOMPARE(redOf(colour | 0xFF000000u), std::clamp(r, 0, 255));
    QCOMPARE(greenOf(colour), std::clamp(g, 0, 255));
    QCOMPARE(blueOf(colour), std::clamp(b, 0, 255));
}

void TestSelectColorDlg::stepGrowsWhileHeld_data()
{
    QTest::addColumn<qint64>("heldMs");
    QTest::addColumn<int>("step");

    // The rows stand on both sides of each threshold: 1999 still gives 1 and 2000 gives 5, 2999
    // still gives 5 and 3000 gives 10. The last row checks that the step stops growing.
    QTest::newRow("pressed") << qint64(0) << 1;
    QTest::newRow("held 1 s") << qint64(1000) << 1;
    QTest::newRow("just before 2 s") << qint64(1999) << 1;
    QTest::newRow("held 2 s") << qint64(2000) << 5;
    QTest::newRow("just before 3 s") << qint64(2999) << 5;
    QTest::newRow("held 3 s") << qint64(3000) << 10;
    QTest::newRow("held 10 min") << qint64(600000) << 10;
}

// Steps of 1 until the arrow has been held 2 seconds, of 5 from then, of 10
// from 3 seconds on.
void TestSelectColorDlg::stepGrowsWhileHeld()
{
    QFETCH(qint64, heldMs);
    QFETCH(int, step);
    // The held time is an argument, so no dialog, timer or real waiting is needed.
    QCOMPARE(CSelectColorDlg::stepAfter(heldMs), step);
}

void TestSelectColorDlg::okAtOnceReturnsOpeningColour_data()
{
    QTest::addColumn<quint32>("initial");
    QTest::newRow("white") << colorRef(255, 255, 255);
    // Three different channel values reveal a swapped order, which white cannot.
    QTest::newRow("no swatch's colour") << colorRef(1, 2, 3);
}

void TestSelectColorDlg::okAtOnceReturnsOpeningColour()
{
    QFETCH(quint32, initial);
    ShownDialog shown(initial);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(shown.values(), (QList<int>{redOf(initial), greenOf(initial), blueOf(initial)}));
    QCOMPARE(shown.shownColour(), qColour(initial));
    shown.ok();
    QCOMPARE(shown.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(shown.dialog.chosenColour, initial);
}

void TestSelectColorDlg::swatchTapShowsAndReturnsItsColour_data()
{
    QTest::addColumn<int>("swatch");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<quint32>("colour");
    QTest::newRow("7058 tapped") << 7058 << false << colorRef(255, 128, 128);
    QTest::newRow("7058 by Space") << 7058 << true << colorRef(255, 128, 128);
    QTest::newRow("7053 tapped") << 7053 << false << colorRef(10, 128, 0);
    QTest::newRow("7064 tapped") << 7064 << false << colorRef(128, 0, 64);
}

void TestSelectColorDlg::swatchTapShowsAndReturnsItsColour()
{
    QFETCH(int, swatch);
    QFETCH(bool, byKeyboard);
    QFETCH(quint32, colour);
    // Opened on black, which is no row's expected colour, so the values checked below must come
    // from the swatch.
    ShownDialog shown(colorRef(0, 0, 0));
    QWidget *patch = findControl(&shown.dialog, swatch);
    // The accessible name spells out the channels, such as "Colour 255, 128, 128" for 7058.
    QCOMPARE(patch->accessibleName(),
             QStringLiteral("Colour %1, %2, %3").arg(redOf(colour)).arg(greenOf(colour)).arg(blueOf(colour)));
    if (byKeyboard) {
        patch->setFocus();
        QTest::keyClick(patch, Qt::Key_Space);
    } else {
        shown.tap(swatch);
    }
    QCOMPARE(shown.values(), (QList<int>{redOf(colour), greenOf(colour), blueOf(colour)}));
    QCOMPARE(shown.shownColour(), qColour(colour));
    shown.ok();
    QCOMPARE(shown.dialog.chosenColour, colour);
}

void TestSelectColorDlg::editAfterSwatchRepaintsAndReturns()
{
    ShownDialog shown(colorRef(0, 0, 0));
    shown.tap(7041);
    ShownDialog::type(shown.green, QStringLiteral("0"));
    // Only green was typed and the dialog opened on black, so both 255s come from the swatch: an
    // edit changes its own channel and keeps the others.
    QCOMPARE(shown.values(), (QList<int>{255, 0, 255}));
    QCOMPARE(shown.shownColour(), QColor(255, 0, 255));
    shown.ok();
    QCOMPARE(shown.dialog.chosenColour, colorRef(255, 0, 255));
}

void TestSelectColorDlg::resetShowsOpeningColour()
{
    const quint32 initial = colorRef(48, 100, 161);
    ShownDialog shown(initial);
    shown.tap(7054);
    ShownDialog::type(shown.blue, QStringLiteral("77"));
    // Red 255 and green 0 are the swatch's, blue 77 is typed. All three differ from the opening
    // colour, so Reset has to restore each of them.
    QCOMPARE(shown.shownColour(), QColor(255, 0, 77));
    QTest::mouseClick(controlAs<QPushButton>(&shown.dialog, Ids::IDC_COLOR_RESET), Qt::LeftButton);
    QCOMPARE(shown.values(), (QList<int>{48, 100, 161}));
    QCOMPARE(shown.shownColour(), qColour(initial));
    shown.ok();
    QCOMPARE(shown.dialog.chosenColour, initial);
}

void TestSelectColorDlg::arrowsWrap_data()
{
    QTest::addColumn<quint32>("initial");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("red");
    // Stepping past either end wraps round instead of stopping: 255 goes up to 0, and 0 goes down
    // to 255. Green and blue stay at 9, so a wrap carries nothing into them.
    QTest::newRow("255 up") << colorRef(255, 9, 9) << int(Qt::Key_Up) << 0;
    QTest::newRow("0 down") << colorRef(0, 9, 9) << int(Qt::Key_Down) << 255;
    QTest::newRow("7 up") << colorRef(7, 9, 9) << int(Qt::Key_Up) << 8;
}

void TestSelectColorDlg::arrowsWrap()
{
    QFETCH(quint32, initial);
    QFETCH(int, key);
    QFETCH(int, red);
    ShownDialog shown(initial);
    shown.red->setFocus();
    QTest::keyClick(shown.red, Qt::Key(key));
    QCOMPARE(shown.red->value(), red);
    QCOMPARE(shown.shownColour(), QColor(red, 9, 9));
    shown.ok();
    QCOMPARE(shown.dialog.chosenColour, colorRef(red, 9, 9));
}

void TestSelectColorDlg::otherEndingsKeepOpenersColour_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Escape") << true;
    QTest::newRow("close button") << false;
}

void TestSelectColorDlg::otherEndingsKeepOpenersColour()
{
    QFETCH(bool, byEscape);
    ShownDialog shown(colorRef(255, 255, 255));
    // The tap and the typing move the dialog to 12, 128, 128, so there is an edited colour that
    // could wrongly be returned.
    shown.tap(7058);
    ShownDialog::type(shown.red, QStringLiteral("12"));
    if (byEscape)
        QTest::keyClick(&shown.dialog, Qt::Key_Escape);
    else
        shown.dialog.close();
    QCOMPARE(shown.dialog.result(), int(QDialog::Rejected));
    // Rejected is 0, which result() also gives for a dialog that has not ended yet; being hidden
    // shows that it did end.
    QVERIFY(!shown.dialog.isVisible());
    QCOMPARE(shown.dialog.chosenColour, Untouched);
}

void TestSelectColorDlg::outOfRangeTypingIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("refusals"); // one per digit refused
    // 3 and 30 are accepted, then the last 0 would make 300 and is refused, leaving 30.
    QTest::newRow("300") << QStringLiteral("300") << 30 << 1;
    QTest::newRow("256") << QStringLiteral("256") << 25 << 1;
    QTest::newRow("2555") << QStringLiteral("2555") << 255 << 1;
    // 99 is held, then each of the three further digits would make 999 and is refused on its own.
    QTest::newRow("99999") << QStringLiteral("99999") << 99 << 3;
}

void TestSelectColorDlg::outOfRangeTypingIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(int, held);
    QFETCH(int, refusals);
    ShownDialog shown(colorRef(1, 2, 3));
    // activateWindow() only requests activation; this runs the event loop until it has happened,
    // and fails the test on a timeout.
    QVERIFY(QTest::qWaitForWindowActive(&shown.dialog));
    // The signal is looked up by name at run time, since QSpinBox itself does not declare it. The
    // spy must be in place before typing, or the refusals would go uncounted.
    QSignalSpy refused(shown.green, SIGNAL(rangeRefused()));
    ShownDialog::type(shown.green, typed);
    QCoreApplication::processEvents();
    QCOMPARE(refused.count(), refusals);
    // text() is empty when no tooltip is visible, so this also checks that the message is on
    // screen.
    QCOMPARE(QToolTip::text(), Texts::ColorRangeMessage);
    QCOMPARE(shown.green->value(), held);
    // Checked apart from value(), because a box could hold a valid number while still displaying
    // the refused digits.
    QCOMPARE(shown.green->text(), QString::number(held));
    // What is shown is what OK returns.
    QCOMPARE(shown.shownColour(), QColor(1, held, 3));
    shown.ok();
    QCOMPARE(shown.dialog.chosenColour, colorRef(1, held, 3));
}

void TestSelectColorDlg::fitsTheScreenWidth()
{
    ShownDialog shown(colorRef(0, 0, 0));
    QVERIFY(shown.dialog.width() <= 240);
    const QRect area = shown.dialog.rect();
    // Direct children only: geometry() is relative to the parent, so a deeper widget's rectangle
    // could not be compared with the dialog's own.
    for (QWidget *child : shown.dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(area.contains(child->geometry()), qPrintable(child->accessibleName()));
    // Each text shows whole in its place.
    for (QLabel *label : shown.dialog.findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (!label->text().isEmpty())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
    }
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestSelectColorDlg)
#include "tst_selectcolordlg.moc"
