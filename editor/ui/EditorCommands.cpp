/*
 * Runs the editor sheet to add or edit a contact, and deletes one after a question. Add and Edit
 * differ in their starting values, mode and snapshot, then share one loop that shows the sheet,
 * derives a change from its values and saves it. A failed save or delete is reported through the
 * prompter.
 */
#include "editor/ui/EditorCommands.h"

#include "data/ContactScope.h"
#include "data/DataRoot.h"
#include "editor/ContactEdit.h"
#include "editor/ui/Porp.h"
#include "res/texts.h"
#include "widgets/Prompter.h"

namespace {

// Runs `sheet` until what the user accepted is stored or the user cancels.
// `loaded` is what the sheet was filled with (null for a new contact): only
// what differs from it is stored.
bool runAndStore(Porp &sheet, EditMode mode, const EditorValues *loaded, const EditorChoices &choices,
                 ContactScope &scope, Prompter &prompter)
{
    sheet.dateStyle = choices.dateStyle;
    for (const QString &name : choices.categoryNames) {
        if (!name.isEmpty())
            sheet.categoryNames << name;
    }
    // Each pass shows the same sheet object, so its values survive a failed save. Each pass also
    // compares them with the same snapshot, not with the attempt that failed.
    for (;;) {
        if (prompter.exec(sheet) != QDialog::Accepted)
            return false;
        const Status stored = ContactEdit(scope).save(mode, editorChange(sheet.values, loaded));
        if (stored)
            return true;
        prompter.information(QStringLiteral("The contact was not stored. %1\n\nThe editor opens again with "
                                            "everything you typed: try again, or cancel to leave it.")
                                 .arg(stored.message()));
    }
}

} // namespace

bool OnAddContactCommand(ContactScope &scope, const EditorChoices &choices, Prompter &prompter, QWidget *parent)
{
    Porp sheet(Texts::AddContact, prompter, scope.root.documentsDir(), parent, 0);
    sheet.values = valuesForAdd();
    return runAndStore(sheet, EditMode::Add, nullptr, choices, scope, prompter);
}

bool OnEditContactCommand(ContactScope &scope, const EditorChoices &choices, Prompter &prompter, QWidget *parent)
{
    if (!scope.hasContact())
        return false;
    Porp sheet(Texts::EditContact, prompter, scope.root.documentsDir(), parent, 0);
    // The snapshot must be a copy of its own: the pages write into the sheet's values, and
    // comparing those with themselves would find no change. It stays alive until runAndStore
    // returns, as the pointer passed there needs.
    const EditorValues loaded = valuesOf(scope.current);
    sheet.values = loaded;
    return runAndStore(sheet, EditMode::Edit, &loaded, choices, scope, prompter);
}

bool OnDeleteContactCommand(ContactScope &scope, Prompter &prompter)
{
    if (!scope.hasContact())
        return false;
    if (prompter.question(Texts::DeleteQuestion) != QMessageBox::Yes)
        return false;
    if (const Status removed = ContactEdit(scope).removeCurrent(); !removed) {
        prompter.information(QStringLiteral("The contact was not deleted. %1").arg(removed.message()));
        return false;
    }
    return true;
}
