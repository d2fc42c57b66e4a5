/*
 * Builds the contact menu from a table of command ids and texts, runs it modally and hands back
 * the id stored in the chosen action.
 */
#include "browser/ui/ListMenu.h"

#include "res/ids.h"
#include "res/texts.h"

#include <QMenu>

int runListMenu(QWidget *parent, const QPoint &globalPoint)
{
    const std::pair<int, const QString *> entries[] = {
        {Ids::ID_LIST_PHONE_NORMAL, &Texts::MenuNormal}, {0, nullptr},
        {Ids::ID_LIST_PHONE_HOME, &Texts::MenuHome},     {Ids::ID_LIST_PHONE_BUSINESS, &Texts::MenuBusiness},
        {Ids::ID_LIST_PHONE_CELL, &Texts::MenuCell},     {0, nullptr},
        {Ids::ID_APPOINTMENT, &Texts::MenuAppointment},  {Ids::ID_TASK, &Texts::MenuTask},
    };
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("contactMenu"));
    menu.setAccessibleName(Texts::ContactMenuName);
    for (const auto &[id, text] : entries) {
        // An id of 0 marks a separator. Its text pointer is null, so the entry must be skipped
        // before the text is read.
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(*text);
        action->setData(id);
    }
    const QAction *chosen = menu.exec(globalPoint);
    // The actions belong to the local menu, so the id is read out before they go with it.
    return chosen ? chosen->data().toInt() : 0;
}
