#include "settings/ui/CSetupDlg.h"

#include "filters/ui/CMultiCatDlg.h"
#include "res/ids.h"
#include "res/templates/SetupTemplate.h"
#include "settings/ui/CSelectColorDlg.h"
#include "widgets/DetailFont.h"
#include "widgets/DialogTemplate.h"
#include "widgets/Prompter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace {

const QString Multi = QStringLiteral("MULTI");

bool isRadio(int id)
{
    switch (id) {
    case Ids::IDC_SETUP_SORT_COMPANY:
    case Ids::IDC_SETUP_SORT_NAME:
    case Ids::IDC_SETUP_SORT_DEFAULT:
    case Ids::IDC_SETUP_NAME_FIRST:
    case Ids::IDC_SETUP_NAME_LAST:
    case Ids::IDC_SETUP_VIEW_PAGE:
    case Ids::IDC_SETUP_VIEW_SELECT:
    case Ids::IDC_SETUP_FONT_NORMAL:
    case Ids::IDC_SETUP_FONT_BOLD:
    case Ids::IDC_SETUP_DATE_USA:
    case Ids::IDC_SETUP_DATE_EURO:
        return true;
    default:
        return false;
    }
}

bool isSwatch(int id)
{
    return id >= Ids::IDC_SETUP_LIST_BACK && id <= Ids::IDC_SETUP_VIEW_TEXT;
}

// The radio buttons `ids`, one group, each numbered by its place in `ids`.
QButtonGroup *radioGroup(QDialog *dialog, const DialogControls &controls, std::initializer_list<int> ids)
{
    auto *group = new QButtonGroup(dialog);
    int value = 0;
    for (int id : ids)
        group->addButton(controls.get<QRadioButton>(id), value++);
    return group;
}

} // namespace

CSetupDlg::CSetupDlg(Prompter &prompter, QWidget *parent) : QDialog(parent), m_prompter(prompter)
{
    setDialogBackground(this, backgroundColour());
    // The form's narrow font, so that every label and entry fits the
    // 240-pixel window.
    setFont(detailFont(QFont::Normal));
    const auto makeWidget = [](const Templates::Control &row, QWidget *parent) -> QWidget * {
        if (isRadio(row.id)) {
            auto *radio = new QRadioButton(row.text ? *row.text : QString(), parent);
            radio->setAutoFillBackground(false);
            return radio;
        }
        if (isSwatch(row.id))
            return new ColourSwatch(parent);
        return nullptr;
    };
    const DialogControls controls = buildDialog(this, Templates::Setup, makeWidget);

    m_sort = radioGroup(this, controls,
                        {Ids::IDC_SETUP_SORT_COMPANY, Ids::IDC_SETUP_SORT_NAME, Ids::IDC_SETUP_SORT_DEFAULT});
    m_nameOrder = radioGroup(this, controls, {Ids::IDC_SETUP_NAME_FIRST, Ids::IDC_SETUP_NAME_LAST});
    m_view = radioGroup(this, controls, {Ids::IDC_SETUP_VIEW_PAGE, Ids::IDC_SETUP_VIEW_SELECT});
    m_font = radioGroup(this, controls, {Ids::IDC_SETUP_FONT_NORMAL, Ids::IDC_SETUP_FONT_BOLD});
    m_date = radioGroup(this, controls, {Ids::IDC_SETUP_DATE_USA, Ids::IDC_SETUP_DATE_EURO});

    // The fixed lists, filled once in the order shown; their entries carry
    // their values, so a marked entry can carry a value the list lacks.
    const std::pair<SetupList, int> lists[] = {
        {SetupList::ListPhone, Ids::IDC_SETUP_LIST_PHONE}, {SetupList::CompName, Ids::IDC_SETUP_COMP_NAME},
        {SetupList::Tel, Ids::IDC_SETUP_TEL},              {SetupList::Mobile, Ids::IDC_SETUP_MOBILE},
        {SetupList::Address, Ids::IDC_SETUP_ADDRESS},      {SetupList::Web, Ids::IDC_SETUP_WEB},
        {SetupList::Misc, Ids::IDC_SETUP_MISC},            {SetupList::DefaultPage, Ids::IDC_SETUP_DEFAULT_PAGE},
    };
    for (const auto &[list, id] : lists) {
        auto *box = controls.get<QComboBox>(id);
        for (const QString &entry : setupEntries(list))
            box->addItem(entry, entry);
        m_lists.append({list, box});
    }
    m_filter = controls.get<QComboBox>(Ids::IDC_SETUP_FILTER);
    // Only the user's choice of an entry counts as a filter change; the
    // dialog's own selections do not open Multi Cat.
    connect(m_filter, &QComboBox::activated, this, &CSetupDlg::filterChosen);
    connect(controls.get<QPushButton>(Ids::IDC_SETUP_MULTI_CAT), &QPushButton::clicked, this, &CSetupDlg::multiCat);

    m_listBack = qobject_cast<ColourSwatch *>(controls.control(Ids::IDC_SETUP_LIST_BACK));
    m_viewBack = qobject_cast<ColourSwatch *>(controls.control(Ids::IDC_SETUP_VIEW_BACK));
    m_listText = qobject_cast<ColourSwatch *>(controls.control(Ids::IDC_SETUP_LIST_TEXT));
    m_viewText = qobject_cast<ColourSwatch *>(controls.control(Ids::IDC_SETUP_VIEW_TEXT));
    const std::pair<ColourSwatch *, ColorRef SetupChoices::*> swatches[] = {
        {m_listBack, &SetupChoices::listBackColour},
        {m_viewBack, &SetupChoices::viewBackColour},
        {m_listText, &SetupChoices::listTextColour},
        {m_viewText, &SetupChoices::viewTextColour},
    };
    for (const auto &[swatch, colour] : swatches) {
        connect(swatch, &ColourSwatch::tapped, this,
                [this, swatch = swatch, colour = colour] { pickColour(swatch, colour); });
    }
}

void CSetupDlg::showEvent(QShowEvent *event)
{
    // A shown call (show(), exec()) fills the controls afresh from `choices`;
    // a window restored by the window system keeps what the user chose.
    if (!event->spontaneous())
        initialise();
    QDialog::showEvent(event);
}

void CSetupDlg::initialise()
{
    m_edited = choices;

    checkButton(m_sort, m_edited.sortChoice);
    checkButton(m_nameOrder, m_edited.nameOrder);
    checkButton(m_view, m_edited.viewChoice);
    checkButton(m_font, m_edited.fontChoice);
    checkButton(m_date, m_edited.dateChoice);

    for (const ListControl &control : std::as_const(m_lists)) {
        // Drop a kept entry a former showing added.
        const int fixed = int(setupEntries(control.list).size());
        while (control.box->count() > fixed)
            control.box->removeItem(fixed);
        showValue(control.box, m_edited.text(control.list));
    }

    m_filter->clear();
    for (const QString &entry : setupFilterEntries(m_edited.categoryNames))
        m_filter->addItem(entry, entry);
    showValue(m_filter, m_edited.filterText);
    m_edited.previousFilter = m_edited.filterText;

    m_listBack->setColour(m_edited.listBackColour);
    m_viewBack->setColour(m_edited.viewBackColour);
    m_listText->setColour(m_edited.listTextColour);
    m_viewText->setColour(m_edited.viewTextColour);
}

void CSetupDlg::checkButton(QButtonGroup *group, int value)
{
    if (QAbstractButton *button = group->button(value)) {
        button->setChecked(true);
        return;
    }
    // No value applies (a sort mode the dialog does not offer): no button on.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

void CSetupDlg::showValue(QComboBox *box, const QString &value, int from)
{
    QStringList values;
    values.reserve(box->count());
    for (int i = 0; i < box->count(); ++i)
        values.append(box->itemData(i).toString());
    int index = setupEntryIndex(values, value, from);
    if (index < 0) {
        // The list no longer offers the value: show it marked, so the user
        // sees what OK keeps, rather than an empty box that would store
        // nothing.
        box->addItem(Texts::SetupKeptEntry.arg(value), value);
        index = box->count() - 1;
        box->setItemData(index, Texts::SetupKeptTip.arg(value), Qt::ToolTipRole);
    }
    box->setCurrentIndex(index);
}

QString CSetupDlg::valueOf(const QComboBox *box)
{
    return box->currentData().toString();
}

void CSetupDlg::readControls()
{
    m_edited.sortChoice = m_sort->checkedId();
    m_edited.nameOrder = m_nameOrder->checkedId();
    m_edited.viewChoice = m_view->checkedId();
    m_edited.fontChoice = m_font->checkedId();
    m_edited.dateChoice = m_date->checkedId();
    for (const ListControl &control : std::as_const(m_lists))
        m_edited.text(control.list) = valueOf(control.box);
    m_edited.filterText = valueOf(m_filter);
}

void CSetupDlg::filterChosen()
{
    readControls();
    if (m_edited.filterText == Multi) {
        multiCat();
        // "MULTI" with no categories chosen (Multi Cat cancelled) would filter
        // by nothing: the filter goes back to the one shown before.
        if (m_edited.filterText == Multi && m_edited.chosenCount == 0) {
            showValue(m_filter, m_edited.previousFilter, 1);
            m_edited.filterText = m_edited.previousFilter;
        }
    }
    m_edited.previousFilter = m_edited.filterText;
}

void CSetupDlg::multiCat()
{
    CMultiCatDlg dialog(this);
    dialog.categoryNames = m_edited.categoryNames;
    dialog.categoryCount = int(m_edited.categoryNames.size());
    dialog.selectionText = QStringLiteral("~");
    dialog.selectedNames = m_edited.chosenCategories;
    dialog.selectedCount = m_edited.chosenCount;
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;

    const int chosen = dialog.selectedCount;
    if (chosen >= 2) {
        m_edited.chosenCategories = dialog.selectedNames;
        m_edited.chosenCount = chosen;
        m_edited.filterText = Multi;
    } else if (chosen == 1) {
        m_edited.chosenCount = 0;
        m_edited.filterText = dialog.selectedNames.value(0);
    } else {
        m_edited.filterText = m_edited.previousFilter;
    }
    // From the second entry on, so that a category named like the first
    // entry is found as the category.
    showValue(m_filter, m_edited.filterText, 1);
}

void CSetupDlg::pickColour(ColourSwatch *swatch, ColorRef SetupChoices::*colour)
{
    CSelectColorDlg dialog(this);
    dialog.initialColour = m_edited.*colour;
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    m_edited.*colour = dialog.chosenColour;
    swatch->setColour(dialog.chosenColour);
}

void CSetupDlg::accept()
{
    readControls();
    if (m_edited.filterText != Multi)
        m_edited.chosenCount = 0;
    choices = m_edited;
    QDialog::accept();
}
