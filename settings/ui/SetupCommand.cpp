/*
 * Carries one Setup Defaults session from the settings in force to the settings file: it fills the
 * dialog, runs it through the prompter, lays the accepted choices over a copy of the settings, and
 * returns that copy once it is saved.
 */
#include "settings/ui/SetupCommand.h"

#include "settings/SetupChoices.h"
#include "settings/ui/CSetupDlg.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

std::optional<AppSettings> runSetupCommand(const AppSettings &settings, const QStringList &categoryNames,
                                           const QString &settingsFile, Prompter &prompter, QWidget *parent)
{
    CSetupDlg dialog(prompter, parent);
    // Must come before exec(), because the dialog fills its controls from choices when it is
    // shown.
    dialog.choices = setupChoicesFrom(settings, categoryNames);
    if (prompter.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    WaitCursor wait;
    AppSettings chosen = settings;
    static_cast<void>(applySetupChoices(dialog.choices, chosen));
    if (const Status saved = chosen.save(settingsFile, chosen.viewMode); !saved) {
        prompter.information(QStringLiteral("The settings were not saved, so they stay as they were. %1")
                                 .arg(saved.message()));
        return std::nullopt;
    }
    return chosen;
}
