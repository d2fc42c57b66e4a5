/*
 * Opens the appointment or task dialog for the current contact and blocks until it closes. Both
 * commands build their dialog on the stack and share runFor for the inputs, the size and the modal
 * run.
 */
#include "pim/ui/PimCommands.h"

#include "data/ContactScope.h"
#include "data/FieldCatalogue.h"
#include "pim/ui/CAppointmentDlg.h"
#include "pim/ui/CTaskDlg.h"
#include "widgets/Prompter.h"

namespace {

ContactNames namesOf(const CurrentContact &contact)
{
    // The values are matched by position, so their order must follow that of ContactNames.
    return ContactNames{contact.text(PropId::FirstName), contact.text(PropId::MiddleName),
                        contact.text(PropId::LastName), contact.text(PropId::Company), contact.text(PropId::FileAs)};
}

void runFor(ContactItemsDlg &dialog, const ContactScope &scope, const QString &dateStyle, Prompter &prompter,
            QWidget *parent)
{
    // The names and date style must be set before exec, since showing the dialog runs
    // OnInitDialog, which reads them. Without a parent the dialog keeps its template size.
    dialog.names = namesOf(scope.current);
    dialog.dateStyle = dateStyle;
    if (parent)
        dialog.fitToWindow(parent->window()->size());
    prompter.exec(dialog);
}

} // namespace

void OnAppointmentCommand(ContactScope &scope, const QString &dateStyle, Prompter &prompter, QWidget *parent)
{
    if (!scope.hasContact())
        return;
    CAppointmentDlg dialog(scope.pim, prompter, parent);
    runFor(dialog, scope, dateStyle, prompter, parent);
}

void OnTaskCommand(ContactScope &scope, const QString &dateStyle, Prompter &prompter, QWidget *parent)
{
    if (!scope.hasContact())
        return;
    CTaskDlg dialog(scope.pim, prompter, parent);
    runFor(dialog, scope, dateStyle, prompter, parent);
}
