/*
 * Builds the search dialog from a template and moves values between its widgets and the public
 * members through updateData(). Members go to the widgets at construction and again at each show
 * the program asks for, so a caller may set them before exec(). Within this class they are filled
 * from the widgets only in accept().
 */
#include "filters/ui/CSearchDlg.h"

#include "widgets/DialogTemplate.h"
#include "res/ids.h"
#include "res/templates/SearchTemplate.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

CSearchDlg::CSearchDlg(QWidget *parent) : QDialog(parent)
{
    setDialogBackground(this, backgroundColour());
    const DialogControls controls = buildDialog(this, Templates::Search);

    m_text = controls.get<QLineEdit>(Ids::IDC_SEARCH_TEXT);
    // Same order as IncludeGroup, since one index serves both m_groups and includeGroups.
    const std::array<int, GroupCount> groupIds{Ids::IDC_INCLUDE_COMPNAME, Ids::IDC_INCLUDE_TEL,
                                               Ids::IDC_INCLUDE_MOBILE,   Ids::IDC_INCLUDE_ADDRESS,
                                               Ids::IDC_INCLUDE_WEB,      Ids::IDC_INCLUDE_MISC};
    for (std::size_t i = 0; i < groupIds.size(); ++i)
        m_groups[i] = controls.get<QCheckBox>(groupIds[i]);

    connect(controls.get<QPushButton>(Ids::IDOK), &QPushButton::clicked, this, &CSearchDlg::accept);
    connect(controls.get<QPushButton>(Ids::IDCANCEL), &QPushButton::clicked, this, &CSearchDlg::reject);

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
    // setText() would move the cursor and drop the undo history even for an equal text.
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
    // Must come first: QDialog::accept() emits the signals whose handlers may read the members.
    updateData(true);
    QDialog::accept();
}

void CSearchDlg::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as a restore after minimising; reloading
    // then would overwrite typing not yet stored.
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
