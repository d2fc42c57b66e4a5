#pragma once

// The appointment editor, 160 x 130 dialog units below the title row (no OK of
// its own: the title row's OK confirms). Subject and location; start and end,
// each a check box saying whether the appointment has that date and a date
// and time picker; then the notes (the appointment's body text).

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

inline constexpr Control AppointmentEditorControls[] = {
    {0, Kind::Text, &Texts::ItemSubjectLabel, 2, 5, 40, 8, nullptr, Ids::IDC_ITEM_SUBJECT},
    {Ids::IDC_ITEM_SUBJECT, Kind::Edit, nullptr, 44, 3, 114, 11, &Texts::ItemSubjectLabel},
    {0, Kind::Text, &Texts::ItemLocationLabel, 2, 17, 40, 8, nullptr, Ids::IDC_ITEM_LOCATION},
    {Ids::IDC_ITEM_LOCATION, Kind::Edit, nullptr, 44, 15, 114, 11, &Texts::ItemLocationLabel},
    {Ids::IDC_ITEM_START_SET, Kind::CheckBox, &Texts::ItemStartLabel, 2, 28, 40, 10, &Texts::ItemStartSetName},
    {Ids::IDC_ITEM_START, Kind::DateTime, nullptr, 44, 27, 114, 12, &Texts::ItemStartName},
    {Ids::IDC_ITEM_END_SET, Kind::CheckBox, &Texts::ItemEndLabel, 2, 42, 40, 10, &Texts::ItemEndSetName},
    {Ids::IDC_ITEM_END, Kind::DateTime, nullptr, 44, 41, 114, 12, &Texts::ItemEndName},
    {0, Kind::Text, &Texts::ItemNotesLabel, 2, 56, 40, 8, nullptr, Ids::IDC_ITEM_BODY},
    {Ids::IDC_ITEM_BODY, Kind::TextBox, nullptr, 2, 65, 156, 63, &Texts::ItemNotesLabel},
};

inline constexpr Dialog AppointmentEditor{Ids::IDD_APPOINTMENT_EDITOR, &Texts::AppointmentEditorCaption, 160, 130,
                                          AppointmentEditorControls};

} // namespace Templates
