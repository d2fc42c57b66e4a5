#include "pim/TaskLists.h"

namespace {

QString dateText(const OleDate &value, bool usa)
{
    const CalendarDateTime date = value.toCalendar();
    return usa ? QString::asprintf("%02d/%02d/%04d ", date.month, date.day, date.year)
               : QString::asprintf("%02d.%02d.%04d ", date.day, date.month, date.year);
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
    const bool usa = dateStyle == QLatin1String("USA");
    QString text = dateText(task.complete ? task.dateCompleted : task.dueDate, usa);
    text += dateText(task.startDate, usa);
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
