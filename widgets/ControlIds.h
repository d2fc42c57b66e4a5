#pragma once

// Reaching controls and commands by their numbers (res/ids.h). Every numbered
// control carries its number in the Qt property "controlId", the top widget of
// every dialog template carries "dialogId", and every command's QAction carries
// its id in data().

#include <QRect>
#include <QString>

class QAction;
class QWidget;

inline constexpr char ControlIdProperty[] = "controlId";
inline constexpr char DialogIdProperty[] = "dialogId";

// Marks `widget` as control `id`. `widget` must not be null.
void setControlId(QWidget *widget, int id);
// Marks `widget` as the top widget of dialog template `id`. `widget` must not be null.
void setDialogId(QWidget *widget, int id);

// Puts `widget` at `rect` (pixels of its parent) with the accessible name
// `accessibleName`, marked as control `id` unless `id` is 0 (an unnumbered
// control such as a label). `widget` must not be null.
void placeWidget(QWidget *widget, int id, const QRect &rect, const QString &accessibleName);

// placeWidget for a control just made; returns it with its own type.
template <class W>
W *placeControl(W *widget, int id, const QRect &rect, const QString &accessibleName)
{
    placeWidget(widget, id, rect, accessibleName);
    return widget;
}

// The first widget at or below `root` whose "controlId" equals `id`, or whose
// "dialogId" equals `id` (a dialog's parent is its owner, so the dialogs a
// window has open are found below it). Null when there is none or `root` is
// null.
QWidget *findControl(QWidget *root, int id);

// The first QAction at or below `root` whose data() equals `id`; null when
// there is none.
QAction *findCommand(QWidget *root, int id);
