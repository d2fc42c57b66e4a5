/*
 * Supplies the calendar side of the shared item dialog: which appointments are listed and how one
 * is added, edited or removed. A refresh checks the folder, fetches by subject prefix, splits on
 * the current time and hands both lists to the base class. The item methods return a Status
 * instead of reporting it themselves.
 */
#include "pim/ui/CAppointmentDlg.h"

#include "pim/AppointmentLists.h"
#include "res/templates/AppointmentTemplate.h"

#include <QDateTime>

CAppointmentDlg::CAppointmentDlg(PimAccess &pim, Prompter &prompter, QWidget *parent)
    : ContactItemsDlg(pim, prompter, Templates::Appointment, PimFolderId::Calendar, backgroundColour(), parent)
{
}

void CAppointmentDlg::RefreshLists()
{
    // Now as the clock on the wall shows it: starts are wall-clock times too,
    // so the two compare without any time zone.
    const CalendarDateTime now = CalendarDateTime::fromQDateTime(QDateTime::currentDateTime());
    AppointmentLists lists;
    if (checkFolder()) {
        std::vector<AppointmentItem> items;
        const Status status = m_pim.appointmentsBeginningWith(subjectPrefixes(subjectForms()), items);
        report(status);
        // After a failed read the lists stay empty, so a partial result is never shown.
        if (status)
            lists = buildAppointmentLists(items, subjectForms(), dateStyle, now);
    }
    showRows(std::move(lists.past), std::move(lists.coming));
}

Status CAppointmentDlg::addItem(const QString &subject)
{
    AppointmentItem item = m_pim.addAppointment();
    item.subject = subject;
    return displayAndAdd(item, &PimAccess::displayAppointment, &PimAccess::saveAppointment);
}

Status CAppointmentDlg::viewItem(std::int64_t id)
{
    AppointmentItem item;
    // The item is read again by id, so the editor starts from the stored values, not from the
    // row's text; a failed read opens no editor.
    if (Status status = m_pim.appointmentById(id, item); !status)
        return status;
    return displayAndStore(item, &PimAccess::displayAppointment, &PimAccess::saveAppointment);
}

Status CAppointmentDlg::deleteItem(std::int64_t id) { return m_pim.removeAppointmentById(id); }

const QString &CAppointmentDlg::deleteQuestion() const { return Texts::DeleteAppointmentQuestion; }
