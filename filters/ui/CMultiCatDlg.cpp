#include "filters/ui/CMultiCatDlg.h"

#include "widgets/DialogTemplate.h"
#include "filters/CategorySelection.h"
#include "res/ids.h"
#include "res/templates/MultiCatTemplate.h"

#include <QItemSelection>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>

CMultiCatDlg::CMultiCatDlg(QWidget *parent) : QDialog(parent)
{
    setDialogBackground(this, backgroundColour());
    const DialogControls controls = buildDialog(this, Templates::MultiCat);

    // Entries are put in sorted order by initialise() (case-insensitive, the
    // browser's category box order); Qt's own sorting would order by case.
    m_list = controls.get<QListWidget>(Ids::IDC_CATEGORY_LIST);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);

    connect(controls.get<QPushButton>(Ids::IDC_REVERSE_SELECTION), &QPushButton::clicked, this,
            &CMultiCatDlg::reverseSelection);
    connect(controls.get<QPushButton>(Ids::IDC_RESET_SELECTION), &QPushButton::clicked, this,
            &CMultiCatDlg::resetSelection);
    connect(controls.get<QPushButton>(Ids::IDOK), &QPushButton::clicked, this, &CMultiCatDlg::accept);
    connect(controls.get<QPushButton>(Ids::IDCANCEL), &QPushButton::clicked, this, &CMultiCatDlg::reject);
}

void CMultiCatDlg::showEvent(QShowEvent *event)
{
    // A shown call (show(), exec()) fills the list afresh from the members; a
    // window restored by the window system keeps what the user chose.
    if (!event->spontaneous())
        initialise();
    QDialog::showEvent(event);
}

void CMultiCatDlg::initialise()
{
    const QStringList entries = CategorySelection::listEntries(categoryNames, categoryCount);
    m_list->clear();
    m_list->addItems(entries);
    const QStringList names = CategorySelection::preselection(selectionText, selectedNames, selectedCount);
    selectRows(CategorySelection::rowsOf(entries, names));
    m_list->scrollToTop();
}

void CMultiCatDlg::reverseSelection()
{
    const int top = m_list->verticalScrollBar()->value();
    selectRows(CategorySelection::reversed(m_list->count(), selectedRows()));
    m_list->verticalScrollBar()->setValue(top);
}

void CMultiCatDlg::resetSelection()
{
    m_list->clearSelection();
}

void CMultiCatDlg::accept()
{
    const QList<int> rows = selectedRows();
    QStringList names;
    names.reserve(rows.size());
    for (int row : rows)
        names.append(m_list->item(row)->text());
    selectedCount = int(rows.size());
    selectedNames = names;
    QDialog::accept();
}

QList<int> CMultiCatDlg::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList indexes = m_list->selectionModel()->selectedIndexes();
    rows.reserve(indexes.size());
    for (const QModelIndex &index : indexes)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the list's selection by `rows` (ascending), one range per run of
// adjacent rows, so that large selections cost one model change.
void CMultiCatDlg::selectRows(const QList<int> &rows)
{
    QAbstractItemModel *model = m_list->model();
    QItemSelection selection;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype last = i;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        selection.select(model->index(rows.at(i), 0), model->index(rows.at(last), 0));
        i = last + 1;
    }
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}
