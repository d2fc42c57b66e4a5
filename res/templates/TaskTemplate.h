#pragma once

// Dialog 155 "Task": the contact's completed tasks over its open ones, each
// list with its column heads, VIEW/MODIFY and DELETE, and the subject choice
// with NEW at the bottom. The first column is the completion date in the
// upper list (DONE) and the due date in the lower one (DUE). The template has
// no OK; the title row gives one, which closes the dialog. 160 x 162 dialog
// units (240 pixels across).

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// No button takes Return for itself: Return is the title row's OK.
inline constexpr Control TaskControls[] = {
    {0, Kind::Text, &Texts::CompletedTask, 1, 0, 62, 8, nullptr, Ids::IDC_PIM_UPPER_LIST},
    {Ids::IDC_PIM_UPPER_VIEW, Kind::Button, &Texts::ViewSlashModify, 64, 0, 61, 10, &Texts::ViewCompletedName, 0,
     NoAutoDefault},
    {Ids::IDC_PIM_UPPER_DELETE, Kind::Button, &Texts::DeleteItem, 125, 0, 31, 10, &Texts::DeleteCompletedName, 0,
     NoAutoDefault},
    {0, Kind::Text, &Texts::DoneColumn, 3, 10, 40, 7},
    {0, Kind::Text, &Texts::StartColumn, 44, 10, 39, 7},
    {0, Kind::Text, &Texts::PriorityColumn, 84, 10, 39, 7},
    {0, Kind::Text, &Texts::SubjectColumn, 124, 10, 32, 7},
    {Ids::IDC_PIM_UPPER_LIST, Kind::ListBox, nullptr, 3, 17, 153, 51, &Texts::CompletedTasksName},
    {0, Kind::Text, &Texts::NotCompleted, 3, 70, 68, 9, nullptr, Ids::IDC_PIM_LOWER_LIST},
    {Ids::IDC_PIM_LOWER_VIEW, Kind::Button, &Texts::ViewSlashModify, 72, 70, 53, 10, &Texts::ViewOpenName, 0,
     NoAutoDefault},
    {Ids::IDC_PIM_LOWER_DELETE, Kind::Button, &Texts::DeleteItem, 125, 70, 31, 10, &Texts::DeleteOpenName, 0,
     NoAutoDefault},
    {0, Kind::Text, &Texts::DueColumn, 4, 80, 38, 7},
    {0, Kind::Text, &Texts::StartColumn, 43, 80, 39, 7},
    {0, Kind::Text, &Texts::PriorityColumn, 83, 80, 42, 7},
    {0, Kind::Text, &Texts::SubjectColumn, 126, 80, 30, 7},
    {Ids::IDC_PIM_LOWER_LIST, Kind::ListBox, nullptr, 2, 87, 153, 51, &Texts::OpenTasksName},
    {0, Kind::Text, &Texts::SelectTaskSubjectText, 5, 141, 120, 8, nullptr, Ids::IDC_PIM_SUBJECT},
    {Ids::IDC_PIM_SUBJECT, Kind::ComboBox, nullptr, 4, 149, 123, 12, &Texts::SubjectTextName},
    {Ids::IDC_PIM_NEW, Kind::Button, &Texts::NewItem, 128, 149, 28, 12, &Texts::NewTaskName, 0, NoAutoDefault},
};

inline constexpr Dialog Task{Ids::IDD_TASK, &Texts::TaskCaption, 160, 162, TaskControls};

} // namespace Templates
