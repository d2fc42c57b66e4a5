#pragma once

// "Appointment" (dialog template 154): the calendar appointments of one
// contact, those that started before now in the upper list (PAST
// APPOINTMENTS) and the others in the lower one (COMING APPOINTMENTS), each
// in folder order, on pink. An appointment belongs to the contact when its
// subject begins with one of the contact's subject forms (pim/SubjectForms.h).
// See ContactItemsDlg for the inputs, the commands and how failures are told.

#include "pim/ui/ContactItemsDlg.h"

class CAppointmentDlg : public ContactItemsDlg
{
    Q_OBJECT

public:
    // `pim` and `prompter` must outlive the dialog.
    CAppointmentDlg(PimAccess &pim, Prompter &prompter, QWidget *parent = nullptr);

    static QColor backgroundColour() { return QColor(255, 128, 128); }

    // Reads every appointment of the calendar in one go and splits the
    // contact's on the current local wall-clock time.
    void RefreshLists() override;

protected:
    Status addItem(const QString &subject) override;
    Status viewItem(std::int64_t id) override;
    Status deleteItem(std::int64_t id) override;
    const QString &deleteQuestion() const override;
};
