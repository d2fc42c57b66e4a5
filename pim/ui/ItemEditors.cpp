#include "pim/ui/ItemEditors.h"

#include "pim/ui/AppointmentEditor.h"
#include "pim/ui/TaskEditor.h"
#include "widgets/Prompter.h"

#include <QPointer>

ItemEditors makeItemEditors(Prompter &prompter, QWidget *parent)
{
    const QPointer<QWidget> owner(parent);
    ItemEditors editors;
    editors.appointment = [&prompter, owner](AppointmentItem &item, const QString &dateStyle) {
        AppointmentEditor editor(item, dateStyle, owner.data());
        if (prompter.exec(editor) != QDialog::Accepted)
            return false;
        item = editor.values();
        return true;
    };
    editors.task = [&prompter, owner](TaskItem &item, const QString &dateStyle) {
        TaskEditor editor(item, dateStyle, owner.data());
        if (prompter.exec(editor) != QDialog::Accepted)
            return false;
        item = editor.values();
        return true;
    };
    return editors;
}
