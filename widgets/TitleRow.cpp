/*
 * Builds a caption and an OK button as children of the row and keeps both in step with the dialog.
 * An event filter on the dialog carries title changes into the caption, and each resize places the
 * two children by hand, since no layout manages them.
 */
#include "widgets/TitleRow.h"

#include "widgets/ControlIds.h"
#include "widgets/DialogUnits.h"
#include "res/ids.h"
#include "res/texts.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// The row is 14 dialog units high; its OK button is 24 x 11 units, like the
// templates' own buttons, with 2 units to the row's right edge.
constexpr int RowUnits = 14;
constexpr int ButtonWidthUnits = 24;
constexpr int ButtonHeightUnits = 11;
constexpr int MarginUnits = 2;

} // namespace

TitleRow::TitleRow(QDialog *dialog) : QWidget(dialog), m_dialog(dialog)
{
    setAutoFillBackground(false);

    m_caption = new QLabel(dialog->windowTitle(), this);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setAutoFillBackground(false);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_ok = new QPushButton(Texts::OkButton, this);
    setControlId(m_ok, Ids::IDOK);
    m_ok->setAccessibleName(Texts::OkButton);
    m_ok->setAutoDefault(false);
    m_ok->setDefault(true);
    // Connecting to the dialog's virtual accept() means an override in a subclass runs.
    connect(m_ok, &QPushButton::clicked, dialog, &QDialog::accept);

    dialog->installEventFilter(this);
}

int TitleRow::rowHeight()
{
    return DialogUnits::toPixelsY(RowUnits);
}

bool TitleRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog && event->type() == QEvent::WindowTitleChange)
        m_caption->setText(m_dialog->windowTitle());
    // The base class returns false, so the dialog still receives the title event itself.
    return QWidget::eventFilter(watched, event);
}

void TitleRow::resizeEvent(QResizeEvent *event)
{
    const int margin = DialogUnits::toPixelsX(MarginUnits);
    const int buttonWidth = DialogUnits::toPixelsX(ButtonWidthUnits);
    const int buttonHeight = DialogUnits::toPixelsY(ButtonHeightUnits);
    m_ok->setGeometry(width() - margin - buttonWidth, (height() - buttonHeight) / 2, buttonWidth, buttonHeight);
    // Needs the button placed first, as its x sets the caption's width. With a margin of 4 and the
    // button at x 148, the caption is 140 wide and ends at 144, one margin short of the button;
    // qMax keeps a very narrow row from giving a negative width.
    m_caption->setGeometry(margin, 0, qMax(0, m_ok->x() - 2 * margin), height());
    QWidget::resizeEvent(event);
}
