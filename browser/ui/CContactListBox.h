#pragma once

// The contact list: a list view over the rows of a build (RowList), each row 13
// pixels high, the name column at the left and the telephone column at the tab
// stop. The model reads a row's columns only when the row is shown, so a list of
// 100000 contacts costs nothing per row beyond the build's own text.
// A single-selection list box: once a row is selected, one row stays selected.

#include "browser/RowFormat.h"

#include <QAbstractListModel>
#include <QListView>

#include <vector>

// The two columns of a row drawn in `row` (the row's rectangle in the list's
// viewport) with the telephone column at `tabStopPixels` from the row's left.
// The name column starts 2 pixels in and ends a small gap before the tab stop,
// so that a name too wide for it is cut there and never runs into the number;
// the telephone column runs from the tab stop to the row's right.
QRect nameColumnRect(const QRect &row, int tabStopPixels);
QRect phoneColumnRect(const QRect &row, int tabStopPixels);

class ContactListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // The roles of a row's two columns; DisplayRole gives the row's text.
    enum Role { NameRole = Qt::UserRole + 1, TelephoneRole };

    // Shows `rows`, which the caller keeps alive and unchanged until the next
    // setRows or clear (the list's reset); call again after every change.
    // The same rows again, as many as before (a contact's row changed or
    // moved), are shown anew without a reset: the list keeps its layout.
    void setRows(const RowList *rows);
    // Shows rows of the model's own.
    void setRows(RowList rows);
    void clear() { setRows(RowList()); }
    const RowList &rows() const { return *m_rows; }
    // The text of a row; empty when out of range.
    QString rowText(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    RowList m_own;
    const RowList *m_rows = &m_own; // never null
    std::size_t m_count = 0;        // the rows the list was last told of
};

class CContactListBox : public QListView
{
    Q_OBJECT

public:
    explicit CContactListBox(QWidget *parent = nullptr);

    ContactListModel *listModel() const { return m_model; }
    int count() const { return m_model->rowCount(); }
    // The selected row, or -1.
    int currentSelection() const;
    // The selected row's rectangle in global coordinates; empty without one.
    QRect selectedRowOnScreen() const;
    // Selects a row from code; raises no selection-change notification (-1
    // clears the selection).
    void setCurrentSelection(int row);
    // Scrolls so that `row` is the top row.
    void setTopIndex(int row);
    // The row shown at the top, or -1 for an empty list.
    int topIndex() const;
    // The tab stop of the telephone column, in dialog units (1 unit = 1.5 px).
    void setTabStop(int dialogUnits);
    int tabStopPixels() const { return m_tabStopPixels; }
    // The fixed height of every row, in pixels.
    static constexpr int ItemHeight = 13;

protected:
    // A click below the last row changes nothing, and a Ctrl+click or Ctrl+Space
    // on the selected row keeps it selected: the row selected is never cleared
    // by the user, only replaced by another.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

    // A hold with the pen (tap and hold) or the right mouse button.
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The right button only holds: its press selects nothing, so a hold on
    // another row than the selected one stays there and opens no menu.
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // Rows whose texts changed are painted anew. Every row has the same
    // height, so no row moves: the whole list is not laid out again (which
    // the list view would do, at a cost in proportion to the rows).
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

signals:
    // The user changed the selection (a tap, a click or a key).
    void selectionChangedByUser();
    // The user held the pen (or pressed the right button) at `globalPoint`.
    void held(const QPoint &globalPoint);

private:
    ContactListModel *m_model;
    int m_tabStopPixels = 138;
    bool m_settingFromCode = false;
};
