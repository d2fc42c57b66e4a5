/*
 * Runs a modal colour picker: colour patches that report taps, number boxes whose held arrows
 * speed up, and the dialog that ties them together. Swatch taps, the reset button and each fresh
 * showing go through showColour, which sets the boxes and the preview at once. User edits travel
 * the other way, from the boxes through valuesChanged to the preview. The m_ready flag keeps the
 * two directions apart, and accept settles any half-typed text before it packs the result.
 * CSetupDlg uses ColourSwatch for its own colour patches too.
 */
#include "settings/ui/CSelectColorDlg.h"

#include "settings/ColorRef.h"
#include "widgets/DetailFont.h"
#include "widgets/DialogTemplate.h"
#include "res/ids.h"
#include "res/templates/SelectColorTemplate.h"
#include "res/texts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>

namespace {

// Colours are packed with blue in the high byte and red in the low one, so 0x00EFD692 becomes
// QColor(146, 214, 239).
QColor qColourOf(quint32 colour)
{
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

// Both ends count as swatches. The constructor also uses the distance from the first id as an
// index into SelectColorSwatches, so the ids must stay consecutive and in that table's order.
bool isSwatch(int id)
{
    return id >= Ids::IDC_COLOR_SWATCH_FIRST && id <= Ids::IDC_COLOR_SWATCH_LAST;
}

} // namespace

ColourSwatch::ColourSwatch(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ColourSwatch::setColour(quint32 colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, qColourOf(colour));
    // A plain box frame is drawn in the WindowText colour, so fixing it to black keeps the border
    // independent of the patch colour.
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    update();
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    // The button must come up inside the patch, so dragging off it before letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        emit tapped();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void ColourSwatch::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An ignored Return would travel on to the dialog, where it can press the default button
        // and close the window instead of choosing the colour.
        event->accept();
        emit tapped();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ColourSwatch::focusInEvent(QFocusEvent *event)
{
    setLineWidth(2);
    QLabel::focusInEvent(event);
}

void ColourSwatch::focusOutEvent(QFocusEvent *event)
{
    setLineWidth(1);
    QLabel::focusOutEvent(event);
}

ColourSpinBox::ColourSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(0, 255);
    setWrapping(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setGroupSeparatorShown(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Qt's own acceleration would change the step size by its own rule; the
    // held-arrow steps of stepBy replace it.
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void ColourSpinBox::stepBy(int steps)
{
    // Without a running timer, as for a wheel turn, the step stays 1. The size multiplies the
    // steps asked for: Page Up asks for 10, so held for 3 seconds it moves by 100.
    const int size = m_held.isValid() ? CSelectColorDlg::stepAfter(m_held.elapsed()) : 1;
    QSpinBox::stepBy(steps * size);
}

QValidator::State ColourSpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state == QValidator::Invalid && hasFocus()) {
        bool isNumber = false;
        const int value = text.trimmed().toInt(&isNumber);
        // Typing 6 after 25 gives 256, which is refused with a message, while a refused letter is
        // no number and stays silent. The signal is queued because validate runs in the middle of
        // the box's own text handling.
        if (isNumber && (value < minimum() || value > maximum()))
            QMetaObject::invokeMethod(const_cast<ColourSpinBox *>(this), &ColourSpinBox::rangeRefused,
                                      Qt::QueuedConnection);
    }
    return state;
}

void ColourSpinBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool arrow =
        key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // Auto-repeat presses must not restart the timer, or the held time would never reach the 2
    // seconds that the larger step needs.
    if (arrow && !event->isAutoRepeat())
        m_held.start();
    QSpinBox::keyPressEvent(event);
}

void ColourSpinBox::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        m_held.invalidate();
    QSpinBox::keyReleaseEvent(event);
}

void ColourSpinBox::mousePressEvent(QMouseEvent *event)
{
    m_held.start();
    QSpinBox::mousePressEvent(event);
}

void ColourSpinBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_held.invalidate();
    QSpinBox::mouseReleaseEvent(event);
}

int CSelectColorDlg::stepAfter(qint64 heldMs)
{
    // The three steps of the acceleration: 1 from 1 second held (and before
    // it, as a single press), 5 from 2 seconds, 10 from 3 seconds.
    if (heldMs < 2000)
        return 1;
    // The limits belong to the faster step: 1999 ms still gives 1, 2000 gives 5, 2999 gives 5 and
    // 3000 gives 10.
    if (heldMs < 3000)
        return 5;
    return 10;
}

CSelectColorDlg::CSelectColorDlg(QWidget *parent) : QDialog(parent)
{
    setDialogBackground(this, backgroundColour());
    setFont(detailFont(QFont::Normal));
    const ControlFactory makeWidget = [](const Templates::Control &row, QWidget *owner) -> QWidget * {
        if (isSwatch(row.id) || row.id == Ids::IDC_CURRENT_COLOR)
            return new ColourSwatch(owner);
        if (row.kind == Templates::Kind::Edit)
            return new ColourSpinBox(owner);
        // Rows that are neither swatch nor edit field get no special widget here and are left to
        // buildDialog.
        return nullptr;
    };
    const DialogControls controls = buildDialog(this, Templates::SelectColor, makeWidget);

    for (int id = Ids::IDC_COLOR_SWATCH_FIRST; id <= Ids::IDC_COLOR_SWATCH_LAST; ++id) {
        auto *swatch = controls.get<ColourSwatch>(id);
        const quint32 colour = Templates::SelectColorSwatches[id - Ids::IDC_COLOR_SWATCH_FIRST];
        swatch->setColour(colour);
        swatch->setAccessibleName(QStringLiteral("%1 %2, %3, %4")
                                      .arg(Texts::SwatchName)
                                      .arg(redOf(colour))
                                      .arg(greenOf(colour))
                                      .arg(blueOf(colour)));
        // The colour is captured by value, since the loop variable is gone by the time of a tap. A
        // tap only shows the colour; chosenColour waits for OK.
        connect(swatch, &ColourSwatch::tapped, this, [this, colour] { showColour(colour); });
    }

    // The current colour shows; it takes no taps and no focus.
    m_current = controls.get<ColourSwatch>(Ids::IDC_CURRENT_COLOR);
    m_current->setFocusPolicy(Qt::NoFocus);
    m_current->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_red = controls.get<ColourSpinBox>(Ids::IDC_COLOR_RED);
    m_green = controls.get<ColourSpinBox>(Ids::IDC_COLOR_GREEN);
    m_blue = controls.get<ColourSpinBox>(Ids::IDC_COLOR_BLUE);
    for (ColourSpinBox *box : {m_red, m_green, m_blue}) {
        // This signal also fires when the program calls setValue, which is why valuesChanged
        // checks m_ready.
        connect(box, &QSpinBox::valueChanged, this, &CSelectColorDlg::valuesChanged);
        connect(box, &ColourSpinBox::rangeRefused, this, [this, box] { showRangeMessage(box); });
    }

    connect(controls.get<QPushButton>(Ids::IDC_COLOR_RESET), &QPushButton::clicked, this,
            [this] { showColour(initialColour); });
}

void CSelectColorDlg::showEvent(QShowEvent *event)
{
    // A shown call (show(), exec()) starts afresh from initialColour; a window
    // restored by the window system keeps what the user set.
    if (!event->spontaneous())
        initialise();
    QDialog::showEvent(event);
}

void CSelectColorDlg::initialise()
{
    m_ready = false;
    showColour(initialColour);
    m_ready = true;
}

// Puts `colour`'s bytes into red, green and blue and the spin boxes, and
// paints the current colour with it.
void CSelectColorDlg::showColour(quint32 colour)
{
    const bool wasReady = m_ready;
    // With the flag on, changing white to black would fail: setting the red box to 0 would run
    // readValues, which puts green and blue back to 255 before their boxes are set.
    m_ready = false;
    red = redOf(colour);
    green = greenOf(colour);
    blue = blueOf(colour);
    m_red->setValue(red);
    m_green->setValue(green);
    m_blue->setValue(blue);
    m_current->setColour(colour);
    // Restoring the former state, rather than switching the flag on, lets initialise keep it off
    // until its own work is done.
    m_ready = wasReady;
}

// A value changed by the user: the current colour follows the three values.
void CSelectColorDlg::valuesChanged()
{
    if (!m_ready)
        return;
    readValues();
    m_current->setColour(colorRef(red, green, blue));
}

void CSelectColorDlg::readValues()
{
    red = m_red->value();
    green = m_green->value();
    blue = m_blue->value();
}

void CSelectColorDlg::showRangeMessage(ColourSpinBox *box)
{
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), Texts::ColorRangeMessage, box);
}

void CSelectColorDlg::accept()
{
    // Text being typed is settled first: a complete number is taken, anything
    // else goes back to the value the box held (and the current colour shows).
    for (ColourSpinBox *box : {m_red, m_green, m_blue})
        box->interpretText();
    readValues();
    // The result must be in place before the base class closes the dialog, because that ends
    // exec() and emits finished(), after which the opener reads it.
    chosenColour = colorRef(red, green, blue);
    QDialog::accept();
}
