#pragma once

// Builds a dialog's numbered controls from its template table
// (res/templates/): one widget per row, made as a child of the dialog, placed
// by widgets/DialogUnits, marked with its "controlId" and given its accessible
// name (its own, else its caption). The rows are made in table order, which is
// the tab order. Every one-line edit, and the edit text of every editable
// combo box, takes a text of any length.
//
// A template with no OK control (id 1) gets a TitleRow above its area (unless
// it says it has none: a dialog that ends by itself): the
// dialog grows by the row's height and the template's controls move down by
// it. Its push buttons then never take Return for themselves, so that Return
// always confirms.
//
// A dialog whose form needs a widget of its own (a subclass of the kind's
// widget, or a kind the builder makes only plainly) passes a ControlFactory: it
// is asked first for every row and returns the widget to place, or null to let
// the builder make the kind's plain widget. The builder then places, numbers,
// names and styles the factory's widget like any other.
//
// The widgets belong to the dialog (Qt parent); DialogControls only finds them.

#include "res/templates/TemplateTypes.h"

#include <QHash>
#include <QList>
#include <QPoint>

#include <functional>

class QColor;
class QDialog;
class QWidget;
class TitleRow;

// Makes the widget for one template row as a child of `parent`; null: the
// builder makes the kind's plain widget.
using ControlFactory = std::function<QWidget *(const Templates::Control &row, QWidget *parent)>;

class DialogControls
{
public:
    // The control numbered `id`, or null when the template has none.
    QWidget *control(int id) const { return m_byId.value(id, nullptr); }

    // The control numbered `id` as a `W`; null when there is none or it is
    // another kind of widget.
    template <class W>
    W *get(int id) const
    {
        return qobject_cast<W *>(control(id));
    }

    // Every widget made, numbered or not, in table order.
    const QList<QWidget *> &widgets() const { return m_widgets; }

    // The title row, when the template has no OK of its own; else null.
    TitleRow *titleRow() const { return m_titleRow; }

private:
    friend DialogControls buildControls(QWidget *, std::span<const Templates::Control>, QPoint,
                                        const ControlFactory &);
    friend DialogControls buildDialog(QDialog *, const Templates::Dialog &, const ControlFactory &);

    QHash<int, QWidget *> m_byId;
    QList<QWidget *> m_widgets;
    TitleRow *m_titleRow = nullptr;
};

// Makes `controls` as children of `parent`, each placed at its template
// rectangle moved by `origin` (pixels), `makeWidget` (when given) asked first.
// `parent` must not be null. Two rows with the same number: the first one is
// found by DialogControls::control.
DialogControls buildControls(QWidget *parent, std::span<const Templates::Control> controls,
                             QPoint origin = QPoint(0, 0), const ControlFactory &makeWidget = {});

// Puts `dialog` and its texts on one background colour with black text. The
// texts fill no background of their own, so they stand transparent on it. Call
// before buildDialog, so the controls take the palette.
void setDialogBackground(QDialog *dialog, const QColor &colour);

// Gives `dialog` the template's number ("dialogId"), caption (also its
// accessible name) and fixed size, adds the title row when the template has
// no OK, and builds the controls.
// Wires nothing: the dialog connects the buttons it gets back. `dialog` must
// not be null and should have its palette set first, so the controls take it.
DialogControls buildDialog(QDialog *dialog, const Templates::Dialog &table, const ControlFactory &makeWidget = {});
