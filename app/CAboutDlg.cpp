/*
 * Builds the About box from its template, with the picture in the first label and OK closing the
 * box.
 */
#include "app/CAboutDlg.h"

#include "widgets/DialogTemplate.h"
#include "widgets/Icons.h"
#include "res/ids.h"
#include "res/templates/AboutTemplate.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setDialogBackground(this, backgroundColour());
    // When the first widget is not a label, the box simply shows no picture.
    const DialogControls controls = buildDialog(this, Templates::About);

    // The picture is the template's first row.
    if (auto *picture = qobject_cast<QLabel *>(controls.widgets().value(0)))
        picture->setPixmap(Icons::application(32));
    connect(controls.get<QPushButton>(Ids::IDOK), &QPushButton::clicked, this, &QDialog::accept);
}
