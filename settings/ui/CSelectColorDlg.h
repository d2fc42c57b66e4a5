#pragma once

// "Select Color" (dialog template 7000): picks one colour from 24 fixed
// swatches or by its red, green and blue values (0 to 255, one spin box
// each). The opener sets initialColour, runs the dialog (exec(), or show() and
// wait for finished()), and after OK (result() == QDialog::Accepted) reads
// chosenColour. Any other ending (Escape, the window's close button) leaves
// chosenColour as it was.
//
// The values are taken from initialColour each time the dialog is shown, so
// initialColour must be set before show()/exec(). The spin boxes hold only
// values of 0 to 255 (a keystroke that would leave the range is refused, with
// a message at the box), and the current-colour label always shows exactly
// the colour OK returns.

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QSpinBox>

class QPushButton;

// A bordered patch of one colour that reports taps: a click, or Space or
// Return while it has the keyboard focus. A focused swatch draws a heavier
// border.
class ColourSwatch : public QLabel
{
    Q_OBJECT

public:
    explicit ColourSwatch(QWidget *parent = nullptr);

    // Fills the patch with `colour` (0x00BBGGRR).
    void setColour(quint32 colour);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// One colour value: 0 to 255, right-aligned, wrapping at either end, no group
// separator. An arrow held down (mouse or key) steps faster the longer it is
// held: see CSelectColorDlg::stepAfter.
class ColourSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit ColourSpinBox(QWidget *parent = nullptr);

    void stepBy(int steps) override;

signals:
    // The user typed a digit that would have taken the value out of 0..255;
    // the keystroke was refused. Emitted after the keystroke is handled.
    void rangeRefused();

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QElapsedTimer m_held; // valid while an arrow is held down
};

class CSelectColorDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSelectColorDlg(QWidget *parent = nullptr);

    // The dialog's background, and the background of its texts.
    static QColor backgroundColour() { return QColor(146, 214, 239); }

    // The step of an arrow held down for `heldMs` milliseconds: 1 for the
    // first two seconds, 5 from 2 seconds held, 10 from 3 seconds held. A
    // single press steps 1.
    static int stepAfter(qint64 heldMs);

    // In: the colour shown first and the one "Reset" returns to (0x00BBGGRR).
    quint32 initialColour = 0x00FFFFFF;
    // Out (after OK): the colour chosen. Untouched by any other ending.
    quint32 chosenColour = 0;
    // The values last read from the spin boxes.
    int red = 0;
    int green = 0;
    int blue = 0;

    // OK: reads the spin boxes into red, green and blue, sets chosenColour
    // from them and closes with Accepted.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initialise();
    void showColour(quint32 colour);
    void valuesChanged();
    void readValues();
    void showRangeMessage(ColourSpinBox *box);

    // Children, owned by this dialog.
    ColourSpinBox *m_red = nullptr;
    ColourSpinBox *m_green = nullptr;
    ColourSpinBox *m_blue = nullptr;
    ColourSwatch *m_current = nullptr;
    // Off while the dialog sets the values itself; value changes are then
    // not taken as the user's edits.
    bool m_ready = false;
};
