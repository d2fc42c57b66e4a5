/*
 * Supplies the task side of the shared item dialog, with the split made on completion, so no clock
 * is read. Adding and editing both pass through the base class's display helpers, which decide
 * whether anything is saved.
 */
#include "pim/ui/CTaskDlg.h"

#include "pim/TaskLists.h"
#include "res/templates/TaskTemplate.h"

CTaskDlg::CTaskDlg(PimAccess &pim, Prompter &prompter, QWidget *parent)
    : ContactItemsDlg(pim, prompter, Templates::Task, PimFolderId::Tasks, backgroundColour(), parent)
{
}

void CTaskDlg::RefreshLists()
{
    TaskLists lists;
    if (checkFolder()) {
        std::vector<TaskItem> items;
        const Status status = m_pim.tasksBeginningWith(subjectPrefixes(subjectForms()), items);
        report(status);
        if (status)
            lists = buildTaskLists(items, subjectForms(), dateStyle);
    }
    // Runs on every path: when the folder check or the read fails, two empty lists replace the old
    // rows.
    showRows(std::move(lists.completed), std::move(lists.open));
}

Status CTaskDlg::addItem(const QString &subject)
{
    TaskItem item = m_pim.addTask();
    item.subject = subject;
    return displayAndAdd(item, &PimAccess::displayTask, &PimAccess::saveTask);
}

Status CTaskDlg::viewItem(std::int64_t id)
{
    TaskItem item;
    if (Status status = m_pim.taskById(id, item); !status)
        return status;
    // The helper saves only a confirmed item that differs from the one just read.
    return displayAndStore(item, &PimAccess::displayTask, &PimAccess::saveTask);
}

Status CTaskDlg::deleteItem(std::int64_t id) { return m_pim.removeTaskById(id); }

const QString &CTaskDlg::deleteQuestion() const { return Texts::DeleteTaskQuestion; }
