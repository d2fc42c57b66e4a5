#include "app/CAboutDlg.h"

#include "widgets/DialogTemplate.h"
#include "widgets/Icons.h"
#include "res/ids.h"
#include "res/templates/AboutTemplate.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Dialog and texts share one yellow palette; the texts fill no background of
// their own, so they stand transparent on the dialog's yellow.
QPalette yellowPalette(QPalette palette)
{
    palette.setColor(QPalette::Window, CAboutDlg::backgroundColour());
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setPalette(yellowPalette(palette()));
    setAutoFillBackground(true);
    const DialogControls controls = buildDialog(this, Templates::About);

    // The picture is the template's first row.
    if (auto *picture = qobject_cast<QLabel *>(controls.widgets().value(0)))
        picture->setPixmap(Icons::application(32));
    connect(controls.get<QPushButton>(Ids::IDOK), &QPushButton::clicked, this, &QDialog::accept);
}
