#pragma once

// The tasks dialog's two lists, built from the task folder's items in one
// pass: the contact's completed tasks and its open ones (subject forms,
// pim/SubjectForms.h), each in folder order. Every member is listed; there is
// no limit on a list's length. As for the appointments, the dialog passes the
// items the subject index found for the contact's forms.

#include "data/PimAccess.h"
#include "pim/ItemRow.h"
#include "pim/SubjectForms.h"

#include <QList>
#include <QString>

#include <vector>

struct TaskLists
{
    QList<ItemRow> completed;
    QList<ItemRow> open;
};

// "LOW", "NORMAL" or "HIGH" for importance 0, 1 or 2; empty for any other
// value (the row then shows blanks in the priority column).
QString priorityText(int importance);

// The row text of `task`: the completion date of a complete task or the due
// date of an open one, then the start date, then the priority padded with
// blanks to six characters, each followed by one blank, then the subject.
// Dates are "MM/DD/YYYY" for the date style "USA" and "DD.MM.YYYY" for any
// other style.
QString taskRowText(const TaskItem &task, const QString &dateStyle);

TaskLists buildTaskLists(const std::vector<TaskItem> &items, const SubjectForms &forms, const QString &dateStyle);
