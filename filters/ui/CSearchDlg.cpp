#include "filters/ui/CSearchDlg.h"

#include "widgets/ControlIds.h"
#include "widgets/DialogUnits.h"
#include "res/ids.h"
#include "res/texts.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Dialog, texts and check boxes share one blue palette; none of them fills a
// background of its own, so they stand transparent on the dialog's blue.
QPalette bluePalette(QPalette palette)
{
    palette.setColor(QPalette::Window, CSearchDlg::backgroundColour());
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

QLabel *makeText(const QString &text, const QRect &place, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAutoFillBackground(false);
    label->setGeometry(place);
    return label;
}

} // namespace

// Template, 157 x 92 units (x, y, width, height):
//   "Search Text:"                                  4,  4,  44,  8
//   edit 1002                                      50,  2, 103, 12
//   "Anniversary/Birthday must be entered as :"     4, 17, 149,  8
//   "Mon - MM/ Day - DD/ Year - YYYY!!!"            4, 26, 149,  8
//   "Include:"                                      4, 37,  60,  8
//   check boxes, two columns of three, each 72 x 10:
//     1054 Company/Name  4, 47     1057 Address  80, 47
//     1055 Telephone     4, 58     1058 Web      80, 58
//     1056 Mobile        4, 69     1059 Misc     80, 69
//   OK 1                                           34, 80,  40, 11
//   Cancel 2                                       83, 80,  40, 11
CSearchDlg::CSearchDlg(QWidget *parent) : QDialog(parent)
{
    using DialogUnits::toPixels;

    setDialogId(this, Ids::IDD_SEARCH);
    setWindowTitle(Texts::SearchCaption);
    setPalette(bluePalette(palette()));
    setAutoFillBackground(true);
    setFixedSize(DialogUnits::toPixelsX(157), DialogUnits::toPixelsY(92));

    auto *textLabel = makeText(Texts::SearchTextLabel, toPixels(4, 4, 44, 8), this);
    m_text = placeControl(new QLineEdit(this), Ids::IDC_SEARCH_TEXT, toPixels(50, 2, 103, 12), Texts::SearchTextName);
    textLabel->setBuddy(m_text);

    makeText(Texts::SearchDateHint, toPixels(4, 17, 149, 8), this);
    makeText(Texts::SearchDateFormat, toPixels(4, 26, 149, 8), this);
    makeText(Texts::SearchInclude, toPixels(4, 37, 60, 8), this);

    struct Group
    {
        int id;
        const QString &text;
        int x;
        int y;
    };
    const std::array<Group, GroupCount> groups{{
        {Ids::IDC_INCLUDE_COMPNAME, Texts::IncludeCompanyName, 4, 47},
        {Ids::IDC_INCLUDE_TEL, Texts::IncludeTelephone, 4, 58},
        {Ids::IDC_INCLUDE_MOBILE, Texts::IncludeMobile, 4, 69},
        {Ids::IDC_INCLUDE_ADDRESS, Texts::IncludeAddress, 80, 47},
        {Ids::IDC_INCLUDE_WEB, Texts::IncludeWeb, 80, 58},
        {Ids::IDC_INCLUDE_MISC, Texts::IncludeMisc, 80, 69},
    }};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        auto *box = placeControl(new QCheckBox(groups[i].text, this), groups[i].id,
                                 toPixels(groups[i].x, groups[i].y, 72, 10), groups[i].text);
        box->setAutoFillBackground(false);
        m_groups[i] = box;
    }

    auto *ok = placeControl(new QPushButton(Texts::OkButton, this), Ids::IDOK, toPixels(34, 80, 40, 11),
                            Texts::OkButton);
    auto *cancel = placeControl(new QPushButton(Texts::CancelButton, this), Ids::IDCANCEL,
                                toPixels(83, 80, 40, 11), Texts::CancelButton);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSearchDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSearchDlg::reject);

    updateData(false);
}

void CSearchDlg::updateData(bool fromControls)
{
    if (fromControls) {
        searchText = m_text->text();
        for (std::size_t i = 0; i < m_groups.size(); ++i)
            includeGroups[i] = m_groups[i]->isChecked() ? 1 : 0;
        return;
    }
    if (m_text->text() != searchText)
        m_text->setText(searchText);
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const bool checked = includeGroups[i] != 0;
        if (m_groups[i]->isChecked() != checked)
            m_groups[i]->setChecked(checked);
    }
}

void CSearchDlg::accept()
{
    updateData(true);
    QDialog::accept();
}

void CSearchDlg::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        updateData(false);
        m_text->setFocus();
    }
    QDialog::showEvent(event);
    QGuiApplication::inputMethod()->show();
}

void CSearchDlg::hideEvent(QHideEvent *event)
{
    QGuiApplication::inputMethod()->hide();
    QDialog::hideEvent(event);
}
