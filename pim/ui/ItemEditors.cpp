#include "pim/ui/ItemEditors.h"

#include "pim/ui/AppointmentEditor.h"
#include "pim/ui/TaskEditor.h"
#include "widgets/Prompter.h"

#include <QPointer>

namespace {

// Runs an `Editor` over the item; the edited values go into it only when the
// user confirms.
template <class Editor, class Item>
std::function<bool(Item &, const QString &)> editorOf(Prompter &prompter, const QPointer<QWidget> &owner)
{
    return [&prompter, owner](Item &item, const QString &dateStyle) {
        Editor editor(item, dateStyle, owner.data());
        if (prompter.exec(editor) != QDialog::Accepted)
            return false;
        item = editor.values();
        return true;
    };
}

} // namespace

ItemEditors makeItemEditors(Prompter &prompter, QWidget *parent)
{
    const QPointer<QWidget> owner(parent);
    return {editorOf<AppointmentEditor, AppointmentItem>(prompter, owner),
            editorOf<TaskEditor, TaskItem>(prompter, owner)};
}
