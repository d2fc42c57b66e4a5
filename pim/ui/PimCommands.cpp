#include "pim/ui/PimCommands.h"

#include "browser/BrowserSession.h"
#include "data/FieldCatalogue.h"
#include "pim/ui/CAppointmentDlg.h"
#include "pim/ui/CTaskDlg.h"
#include "settings/AppSettings.h"
#include "widgets/Prompter.h"

namespace {

ContactNames namesOf(const CurrentContact &contact)
{
    return ContactNames{contact.text(PropId::FirstName), contact.text(PropId::MiddleName),
                        contact.text(PropId::LastName), contact.text(PropId::Company), contact.text(PropId::FileAs)};
}

void runFor(ContactItemsDlg &dialog, BrowserSession &session, Prompter &prompter, QWidget *parent)
{
    dialog.names = namesOf(session.currentContact());
    dialog.dateStyle = session.settings().dateStyle;
    if (parent)
        dialog.fitToWindow(parent->window()->size());
    prompter.exec(dialog);
}

} // namespace

void OnAppointmentCommand(BrowserSession &session, Prompter &prompter, QWidget *parent)
{
    if (session.currentContact().recordIndex < 0)
        return;
    CAppointmentDlg dialog(session.pim(), prompter, parent);
    runFor(dialog, session, prompter, parent);
}

void OnTaskCommand(BrowserSession &session, Prompter &prompter, QWidget *parent)
{
    if (session.currentContact().recordIndex < 0)
        return;
    CTaskDlg dialog(session.pim(), prompter, parent);
    runFor(dialog, session, prompter, parent);
}
