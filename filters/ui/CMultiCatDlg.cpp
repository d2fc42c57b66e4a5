#include "filters/ui/CMultiCatDlg.h"

#include "widgets/ControlIds.h"
#include "widgets/DialogUnits.h"
#include "filters/CategorySelection.h"
#include "res/ids.h"
#include "res/texts.h"

#include <QItemSelection>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>

namespace {

// Dialog and texts share one yellow palette; the texts fill no background of
// their own, so they stand transparent on the dialog's yellow.
QPalette yellowPalette(QPalette palette)
{
    palette.setColor(QPalette::Window, CMultiCatDlg::backgroundColour());
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

QPushButton *makeButton(const QString &text, int id, const QRect &place, QWidget *parent)
{
    auto *button = placeControl(new QPushButton(text, parent), id, place, text);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Template, 107 x 90 units (x, y, width, height):
//   "Select Categories"        4,  2, 99,  8
//   list 1000                  4, 11, 99, 38
//   "Reverse Selection" 1004   4, 51, 99, 11
//   "Reset Selection" 1005     4, 64, 99, 11
//   OK 1                       4, 77, 48, 11
//   Cancel 2                  55, 77, 48, 11
CMultiCatDlg::CMultiCatDlg(QWidget *parent) : QDialog(parent)
{
    using DialogUnits::toPixels;

    setDialogId(this, Ids::IDD_MULTICAT);
    setWindowTitle(Texts::MultiCatCaption);
    setPalette(yellowPalette(palette()));
    setAutoFillBackground(true);
    setFixedSize(DialogUnits::toPixelsX(107), DialogUnits::toPixelsY(90));

    auto *label = new QLabel(Texts::SelectCategories, this);
    label->setAutoFillBackground(false);
    label->setGeometry(toPixels(4, 2, 99, 8));

    // Entries are put in sorted order by initialise() (case-insensitive, the
    // browser's category box order); Qt's own sorting would order by case.
    m_list = placeControl(new QListWidget(this), Ids::IDC_CATEGORY_LIST, toPixels(4, 11, 99, 38),
                          Texts::CategoriesListName);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    label->setBuddy(m_list);

    auto *reverse = makeButton(Texts::ReverseSelection, Ids::IDC_REVERSE_SELECTION, toPixels(4, 51, 99, 11), this);
    auto *reset = makeButton(Texts::ResetSelection, Ids::IDC_RESET_SELECTION, toPixels(4, 64, 99, 11), this);
    auto *ok = makeButton(Texts::OkButton, Ids::IDOK, toPixels(4, 77, 48, 11), this);
    auto *cancel = makeButton(Texts::CancelButton, Ids::IDCANCEL, toPixels(55, 77, 48, 11), this);
    ok->setDefault(true);

    connect(reverse, &QPushButton::clicked, this, &CMultiCatDlg::reverseSelection);
    connect(reset, &QPushButton::clicked, this, &CMultiCatDlg::resetSelection);
    connect(ok, &QPushButton::clicked, this, &CMultiCatDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CMultiCatDlg::reject);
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
