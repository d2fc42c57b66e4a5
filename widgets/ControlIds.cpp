/*
 * Stores numbers on widgets as dynamic Qt properties and finds widgets and actions again by
 * walking the object tree below a root; both finders return the first match or null.
 */
#include "widgets/ControlIds.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

namespace {

bool carries(const QWidget *widget, int id)
{
    // An unset property gives an invalid QVariant whose toInt() is 0, so without isValid() a
    // search for 0 would match unmarked widgets.
    const QVariant control = widget->property(ControlIdProperty);
    if (control.isValid() && control.toInt() == id)
        return true;
    const QVariant dialog = widget->property(DialogIdProperty);
    return dialog.isValid() && dialog.toInt() == id;
}

} // namespace

void setControlId(QWidget *widget, int id)
{
    widget->setProperty(ControlIdProperty, id);
}

void setDialogId(QWidget *widget, int id)
{
    widget->setProperty(DialogIdProperty, id);
}

void placeWidget(QWidget *widget, int id, const QRect &rect, const QString &accessibleName)
{
    if (id != 0)
        setControlId(widget, id);
    widget->setGeometry(rect);
    widget->setAccessibleName(accessibleName);
}

QWidget *findControl(QWidget *root, int id)
{
    if (!root)
        return nullptr;
    if (carries(root, id))
        return root;
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (carries(child, id))
            return child;
    }
    return nullptr;
}

QAction *findCommand(QWidget *root, int id)
{
    if (!root)
        return nullptr;
    // The search follows QObject parents: an action merely shown in a menu below root but owned
    // elsewhere is not found.
    const auto actions = root->findChildren<QAction *>();
    for (QAction *action : actions) {
        const QVariant data = action->data();
        if (data.isValid() && data.toInt() == id)
            return action;
    }
    return nullptr;
}
