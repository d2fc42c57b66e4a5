#include "app/CAboutDlg.h"

#include "widgets/ControlIds.h"
#include "widgets/Icons.h"
#include "res/ids.h"
#include "res/texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Dialog and texts share one yellow palette; the texts fill no background of
// their own, so they stand transparent on the dialog's yellow.
QPalette yellowPalette(QPalette palette)
{
    palette.setColor(QPalette::Window, CAboutDlg::backgroundColour());
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

QLabel *makeText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setPalette(yellowPalette(label->palette()));
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setDialogId(this, Ids::IDD_ABOUTBOX);
    setWindowTitle(Texts::AboutCaption);
    setPalette(yellowPalette(palette()));
    setAutoFillBackground(true);

    auto *picture = new QLabel(this);
    picture->setPixmap(Icons::application(32));
    picture->setAutoFillBackground(false);
    picture->setAccessibleName(Texts::AppTitle);

    auto *version = makeText(Texts::AboutVersion, this);
    auto *copyright = makeText(Texts::AboutCopyright, this);

    auto *ok = new QPushButton(Texts::OkButton, this);
    setControlId(ok, Ids::IDOK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(copyright);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addWidget(ok, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
