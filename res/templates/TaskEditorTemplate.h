#pragma once

// The task editor, 160 x 142 dialog units below the title row (no OK of its
// own: the title row's OK confirms). Subject; start, due and completion date,
// each a check box saying whether the task has that date and a date picker;
// the complete flag; importance (low, normal, high); then the notes (the
// task's body text).

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control TaskEditorControls[] = {
    {0, Kind::Text, &Texts::ItemSubjectLabel, 2, 5, 40, 8, nullptr, Ids::IDC_ITEM_SUBJECT},
    {Ids::IDC_ITEM_SUBJECT, Kind::Edit, nullptr, 44, 3, 114, 11, &Texts::ItemSubjectLabel},
    {Ids::IDC_ITEM_START_SET, Kind::CheckBox, &Texts::ItemStartLabel, 2, 16, 40, 10, &Texts::ItemStartSetName},
    {Ids::IDC_ITEM_START, Kind::DateTime, nullptr, 44, 15, 80, 12, &Texts::ItemStartDateName},
    {Ids::IDC_ITEM_DUE_SET, Kind::CheckBox, &Texts::ItemDueLabel, 2, 30, 40, 10, &Texts::ItemDueSetName},
    {Ids::IDC_ITEM_DUE, Kind::DateTime, nullptr, 44, 29, 80, 12, &Texts::ItemDueDateName},
    {Ids::IDC_ITEM_COMPLETE, Kind::CheckBox, &Texts::ItemCompleteLabel, 2, 44, 80, 10},
    {Ids::IDC_ITEM_DONE_SET, Kind::CheckBox, &Texts::ItemDoneLabel, 2, 58, 40, 10, &Texts::ItemDoneSetName},
    {Ids::IDC_ITEM_DONE, Kind::DateTime, nullptr, 44, 57, 80, 12, &Texts::ItemDoneDateName},
    {0, Kind::Text, &Texts::ItemImportanceLabel, 2, 73, 40, 8, nullptr, Ids::IDC_ITEM_IMPORTANCE},
    {Ids::IDC_ITEM_IMPORTANCE, Kind::ComboBox, nullptr, 44, 71, 80, 12, &Texts::ItemImportanceLabel},
    {0, Kind::Text, &Texts::ItemNotesLabel, 2, 87, 40, 8, nullptr, Ids::IDC_ITEM_BODY},
    {Ids::IDC_ITEM_BODY, Kind::TextBox, nullptr, 2, 96, 156, 44, &Texts::ItemNotesLabel},
};

inline constexpr Dialog TaskEditor{Ids::IDD_TASK_EDITOR, &Texts::TaskEditorCaption, 160, 142, TaskEditorControls};

} // namespace Templates
