/*
 * Shows contacts as a two-column list and reports the user's selections and holds by signal. The
 * model reads its rows through one pointer, either to the caller's RowList or to its own, and the
 * delegate paints each row's two texts on either side of the list's tab stop. Giving the model new
 * rows resets the view, while giving it the same list at the same length only repaints. Selections
 * made from code run under a flag that keeps the user signal quiet.
 */
#include "browser/ui/CContactListBox.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QGesture>
#include <QGuiApplication>
#include <QMouseEvent>

#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Blank pixels kept between the end of the name column and the tab stop.
constexpr int NameColumnGap = 3;

// Paints a row's name at the left and its telephone at the tab stop.
class RowDelegate : public QStyledItemDelegate
{
public:
    // The list becomes the delegate's QObject parent and so deletes it; the cast is needed because
    // a parent must be non-const, while painting only reads from the list.
    explicit RowDelegate(const CContactListBox *list) : QStyledItemDelegate(const_cast<CContactListBox *>(list)), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        // The view paints its rows with one painter, so the pen and font set here must be undone
        // before the next row.
        painter->save();
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        painter->setFont(option.font);
        // drawText clips to the rectangle it is given.
        painter->drawText(nameColumnRect(option.rect, m_list->tabStopPixels()),
                          Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          index.data(ContactListModel::NameRole).toString());
        painter->drawText(phoneColumnRect(option.rect, m_list->tabStopPixels()),
                          Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          index.data(ContactListModel::TelephoneRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), CContactListBox::ItemHeight);
    }

private:
    const CContactListBox *m_list;
};

} // namespace

void CContactListBox::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // The call names QAbstractItemView and not the direct base QListView, whose own version would
    // lay the list out again.
    if (topLeft == bottomRight) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Many rows: the rows shown are painted anew (the item view would find
    // each changed row's place first), and a screen reader is told.
    viewport()->update();
#if QT_CONFIG(accessibility)
    // The base version, passed over here, would have sent this event itself. The columns are 0
    // because the list has a single model column.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setLastRow(bottomRight.row());
        event.setFirstColumn(0);
        event.setLastColumn(0);
        QAccessible::updateAccessibility(&event);
    }
#endif
}

QRect nameColumnRect(const QRect &row, int tabStopPixels)
{
    // With a row from 0 to 199 and the tab stop at 138, the name covers pixels 2 to 134, pixels
    // 135 to 137 stay blank and the telephone starts at 138. QRect's right edge is inclusive,
    // hence the extra 1.
    QRect name = row.adjusted(2, 0, 0, 0);
    name.setRight(std::min(row.right(), row.left() + tabStopPixels - 1 - NameColumnGap));
    return name;
}

QRect phoneColumnRect(const QRect &row, int tabStopPixels)
{
    QRect phone = row;
    phone.setLeft(row.left() + tabStopPixels);
    return phone;
}

void ContactListModel::setRows(const RowList *rows)
{
    // The caller may already have changed the list behind the same pointer, so its size is
    // compared with the count the view was last told. Without a reset the selection stays on its
    // row number, even if another contact now stands there.
    if (rows && rows == m_rows && rows->size() == m_count && m_count > 0) {
        emit dataChanged(index(0), index(static_cast<int>(m_count) - 1));
        return;
    }
    beginResetModel();
    m_own.clear();
    m_rows = rows ? rows : &m_own;
    m_count = m_rows->size();
    endResetModel();
}

void ContactListModel::setRows(RowList rows)
{
    // This overload resets every time, so the view drops its selection, and it does so without a
    // selectionChanged signal.
    beginResetModel();
    m_own = std::move(rows);
    m_rows = &m_own;
    m_count = m_rows->size();
    endResetModel();
}

// The sign is tested before the cast, since -1 as a size_t would be a huge index.
QString ContactListModel::rowText(int row) const { return row >= 0 ? m_rows->text(static_cast<size_t>(row)) : QString(); }

int ContactListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows->size());
}

QVariant ContactListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows->size()))
        return {};
    const ListRow row = m_rows->at(static_cast<size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return row.text.toString();
    case NameRole:
        return row.name.toString();
    case TelephoneRole:
        return row.telephone.toString();
    case Qt::AccessibleTextRole:
        // Without a telephone the name stands alone, with no trailing space.
        return row.telephone.isEmpty() ? row.name.toString() : row.name.toString() + u' ' + row.telephone.toString();
    default:
        return {};
    }
}

CContactListBox::CContactListBox(QWidget *parent) : QListView(parent), m_model(new ContactListModel(this))
{
    setModel(m_model);
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAccessibleName(QStringLiteral("Contacts"));
    viewport()->grabGesture(Qt::TapAndHoldGesture);
    // The selection is applied after the current row moves, so the user's
    // change is complete only once the selection itself has changed.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The signal arrives while setCurrentSelection is still running, so the flag is up for
        // changes from code. A change that leaves nothing selected is not reported either.
        if (!m_settingFromCode && currentSelection() >= 0)
            emit selectionChangedByUser();
    });
}

QRect CContactListBox::selectedRowOnScreen() const
{
    const int row = currentSelection();
    if (row < 0)
        return QRect();
    const QRect rect = visualRect(m_model->index(row));
    return QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

void CContactListBox::contextMenuEvent(QContextMenuEvent *event)
{
    emit held(event->globalPos());
    event->accept();
}

void CContactListBox::mousePressEvent(QMouseEvent *event)
{
    // The context-menu event that the window makes of this press follows it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

bool CContactListBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event)->gesture(Qt::TapAndHoldGesture);
        // A held right button is answered by the context-menu event instead.
        if (gesture && gesture->state() == Qt::GestureFinished
            && !(QGuiApplication::mouseButtons() & Qt::RightButton)) {
            // Only the finished state gets here, so one hold is reported once and not at each
            // stage of the gesture.
            emit held(static_cast<QTapAndHoldGesture *>(gesture)->position().toPoint());
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

int CContactListBox::currentSelection() const
{
    // The current index outlives clearSelection, so it counts only while it is also selected;
    // otherwise the answer is -1.
    const QModelIndex index = selectionModel()->currentIndex();
    return index.isValid() && selectionModel()->isSelected(index) ? index.row() : -1;
}

void CContactListBox::setCurrentSelection(int row)
{
    m_settingFromCode = true;
    if (row < 0 || row >= count())
        selectionModel()->clearSelection();
    else
        selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    m_settingFromCode = false;
}

QItemSelectionModel::SelectionFlags CContactListBox::selectionCommand(const QModelIndex &index,
                                                                     const QEvent *event) const
{
    // A click on blank space has no valid index and must leave the selection alone.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // The view's own single selection lets Ctrl take the selected row away.
    if (command.testFlag(QItemSelectionModel::Deselect) || command.testFlag(QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

void CContactListBox::setTopIndex(int row)
{
    // A row out of range leaves the scroll position as it is. Rows near the end may stop below the
    // top, because the list scrolls no further than its last row.
    if (row >= 0 && row < count())
        scrollTo(m_model->index(row), QAbstractItemView::PositionAtTop);
}

int CContactListBox::topIndex() const
{
    // An invalid index has row -1, which is the answer for an empty list.
    return indexAt(QPoint(0, 0)).row();
}

void CContactListBox::setTabStop(int dialogUnits)
{
    // Multiplying first keeps the half pixels: 92 units give 138 and 91 give 136, rounded down.
    m_tabStopPixels = dialogUnits * 3 / 2;
    viewport()->update();
}
