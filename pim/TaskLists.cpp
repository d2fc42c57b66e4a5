/*
 * Builds the task rows of one contact and files each under completed or open. The completion flag
 * decides both the list and which date leads the row, so a list never mixes the two kinds of date.
 */
#include "pim/TaskLists.h"

#include "data/DateStyle.h"

namespace {

// The date and its separating blank.
QString dateColumn(const OleDate &value, const QString &dateStyle)
{
    return dateText(value.toCalendar(), dateStyle) + QLatin1Char(' ');
}

} // namespace

QString priorityText(int importance)
{
    switch (importance) {
    case 0:
        return QStringLiteral("LOW");
    case 1:
        return QStringLiteral("NORMAL");
    case 2:
        return QStringLiteral("HIGH");
    }
    return QString();
}

QString taskRowText(const TaskItem &task, const QString &dateStyle)
{
    QString text = dateColumn(task.complete ? task.dateCompleted : task.dueDate, dateStyle);
    text += dateColumn(task.startDate, dateStyle);
    // "LOW" gets three blanks and "NORMAL" none, so the subject starts equally far from the start
    // of the priority in each row.
    text += priorityText(task.importance).leftJustified(6, QLatin1Char(' '));
    text += QLatin1Char(' ');
    text += task.subject;
    return text;
}

TaskLists buildTaskLists(const std::vector<TaskItem> &items, const SubjectForms &forms, const QString &dateStyle)
{
    TaskLists lists;
    for (const TaskItem &task : items) {
        if (!belongsToContact(forms, task.subject))
            continue;
        (task.complete ? lists.completed : lists.open).append(ItemRow{taskRowText(task, dateStyle), task.id});
    }
    return lists;
}
