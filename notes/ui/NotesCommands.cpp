#include "notes/ui/NotesCommands.h"

#include "data/ContactChange.h"
#include "data/ContactScope.h"
#include "data/ContactStore.h"
#include "data/DataRoot.h"
#include "data/FieldCatalogue.h"
#include "notes/ui/CNotesDlg.h"
#include "widgets/Prompter.h"
#include "res/texts.h"

bool editContactNote(ContactScope &scope, Prompter &prompter, QWidget *parent)
{
    if (!scope.hasContact())
        return false;
    CNotesDlg dialog(prompter, scope.root.documentsDir(), parent);
    dialog.caption = Texts::NotesCaptionPrefix + scope.current.text(PropId::FileAs);
    const QByteArray opened = scope.current.noteBlob;
    dialog.noteData = opened;
    for (;;) {
        if (prompter.exec(dialog) != QDialog::Accepted)
            return false;
        // The dialog gives back the bytes it was given when nothing was
        // edited: then nothing is written, and a note another program stored
        // meanwhile stays.
        if (dialog.noteData == opened)
            return false;
        ContactChange change;
        change.note = dialog.noteData;
        const Status stored = scope.store.rewriteById(scope.current.oid, change);
        if (stored)
            return true;
        // The dialog opens again on what the user wrote (noteData now holds it).
        prompter.information(QStringLiteral("The note was not stored. %1\n\nThe notes open again with what you "
                                            "wrote: try again, or save it to a file with \"Sv Note\".")
                                 .arg(stored.message()));
    }
}
