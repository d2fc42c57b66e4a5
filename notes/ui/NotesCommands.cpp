#include "notes/ui/NotesCommands.h"

#include "browser/BrowserSession.h"
#include "data/DataRoot.h"
#include "data/FieldCatalogue.h"
#include "notes/ui/CNotesDlg.h"
#include "widgets/Prompter.h"
#include "res/texts.h"

bool editContactNote(BrowserSession &session, Prompter &prompter, QWidget *parent)
{
    const CurrentContact &contact = session.currentContact();
    if (contact.recordIndex < 0)
        return false;
    CNotesDlg dialog(prompter, session.dataRoot().documentsDir(), parent);
    dialog.caption = Texts::NotesCaptionPrefix + contact.text(PropId::FileAs);
    dialog.noteData = contact.noteBlob;
    for (;;) {
        if (prompter.exec(dialog) != QDialog::Accepted)
            return false;
        const Status stored = session.storeNote(dialog.noteData);
        if (stored)
            return true;
        // The dialog opens again on what the user wrote (noteData now holds it).
        prompter.information(QStringLiteral("The note was not stored. %1\n\nThe notes open again with what you "
                                            "wrote: try again, or save it to a file with \"Sv Note\".")
                                 .arg(stored.message()));
    }
}
