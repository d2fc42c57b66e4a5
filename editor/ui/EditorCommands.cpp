#include "editor/ui/EditorCommands.h"

#include "browser/BrowserSession.h"
#include "browser/BrowserState.h"
#include "data/DataRoot.h"
#include "editor/ContactEdit.h"
#include "editor/ui/Porp.h"
#include "res/texts.h"
#include "settings/AppSettings.h"
#include "widgets/Prompter.h"

namespace {

// Runs `sheet` until its contact is stored or the user cancels. `contact` is
// the contact the values are taken into (the current one for Edit).
bool runAndStore(Porp &sheet, EditMode mode, CurrentContact contact, BrowserSession &session, Prompter &prompter)
{
    BrowserState &state = session.state();
    sheet.dateStyle = session.settings().dateStyle;
    // Every name the list builds collected, not only the first 200.
    for (const QString &name : std::as_const(state.editorCategoryList)) {
        if (!name.isEmpty())
            sheet.categoryNames << name;
    }
    for (;;) {
        if (prompter.exec(sheet) != QDialog::Accepted)
            return false;
        CurrentContact taken = contact;
        takeEditorValues(sheet.values, taken);
        const Status stored = ContactEdit(session).save(mode, taken);
        if (stored)
            return true;
        prompter.information(QStringLiteral("The contact was not stored. %1\n\nThe editor opens again with "
                                            "everything you typed: try again, or cancel to leave it.")
                                 .arg(stored.message()));
    }
}

} // namespace

bool OnAddContactCommand(BrowserSession &session, Prompter &prompter, QWidget *parent)
{
    Porp sheet(Texts::AddContact, prompter, session.dataRoot().documentsDir(), parent, 0);
    sheet.values = valuesForAdd();
    return runAndStore(sheet, EditMode::Add, CurrentContact(), session, prompter);
}

bool OnEditContactCommand(BrowserSession &session, Prompter &prompter, QWidget *parent)
{
    const CurrentContact &current = session.currentContact();
    if (current.recordIndex < 0)
        return false;
    Porp sheet(Texts::EditContact, prompter, session.dataRoot().documentsDir(), parent, 0);
    sheet.values = valuesOf(current);
    return runAndStore(sheet, EditMode::Edit, current, session, prompter);
}

bool OnDeleteContactCommand(BrowserSession &session, Prompter &prompter)
{
    if (session.currentContact().recordIndex < 0)
        return false;
    if (prompter.question(Texts::DeleteQuestion) != QMessageBox::Yes)
        return false;
    if (const Status removed = ContactEdit(session).removeCurrent(); !removed) {
        prompter.information(QStringLiteral("The contact was not deleted. %1").arg(removed.message()));
        return false;
    }
    return true;
}
