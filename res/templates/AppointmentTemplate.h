#pragma once

// Dialog 154 "Appointment": the contact's past appointments over its coming
// ones, each list with VIEW MODIFY and DELETE, and the subject choice with NEW
// at the bottom. The template has no OK; the title row gives one, which
// closes the dialog. 160 x 162 dialog units (240 pixels across).

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// No button takes Return for itself: Return is the title row's OK.
inline constexpr Control AppointmentControls[] = {
    {0, Kind::Text, &Texts::PastAppointments, 3, 9, 78, 8, nullptr, Ids::IDC_PIM_UPPER_LIST},
    {Ids::IDC_PIM_UPPER_LIST, Kind::ListBox, nullptr, 3, 17, 153, 51, &Texts::PastAppointmentsName},
    {Ids::IDC_PIM_UPPER_VIEW, Kind::Button, &Texts::ViewModify, 94, 0, 31, 17, &Texts::ViewPastName, 0, NoAutoDefault},
    {Ids::IDC_PIM_UPPER_DELETE, Kind::Button, &Texts::DeleteItem, 125, 0, 31, 17, &Texts::DeletePastName, 0,
     NoAutoDefault},
    {0, Kind::Text, &Texts::ComingAppointments, 3, 79, 82, 8, nullptr, Ids::IDC_PIM_LOWER_LIST},
    {Ids::IDC_PIM_LOWER_LIST, Kind::ListBox, nullptr, 2, 87, 153, 51, &Texts::ComingAppointmentsName},
    {Ids::IDC_PIM_LOWER_VIEW, Kind::Button, &Texts::ViewModify, 94, 71, 31, 17, &Texts::ViewComingName, 0,
     NoAutoDefault},
    {Ids::IDC_PIM_LOWER_DELETE, Kind::Button, &Texts::DeleteItem, 125, 71, 31, 17, &Texts::DeleteComingName, 0,
     NoAutoDefault},
    {0, Kind::Text, &Texts::SelectSubjectText, 5, 141, 94, 8, nullptr, Ids::IDC_PIM_SUBJECT},
    {Ids::IDC_PIM_SUBJECT, Kind::ComboBox, nullptr, 4, 149, 123, 12, &Texts::SubjectTextName},
    {Ids::IDC_PIM_NEW, Kind::Button, &Texts::NewItem, 128, 149, 28, 12, &Texts::NewAppointmentName, 0, NoAutoDefault},
};

inline constexpr Dialog Appointment{Ids::IDD_APPOINTMENT, &Texts::AppointmentCaption, 160, 162, AppointmentControls};

} // namespace Templates
