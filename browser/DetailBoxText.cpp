/*
 * Turns a note into the detail box's preview, testing the wrap rule last, on the text as shown.
 */
#include "browser/DetailBoxText.h"

DetailBoxText detailBoxText(const QString &note)
{
    DetailBoxText shown;
    if (note.size() <= DetailBoxMaxLength) {
        shown.text = note;
    } else {
        qsizetype cut = DetailBoxMaxLength;
        // The note is longer than cut here, so at(cut) exists.
        if (note.at(cut - 1).isHighSurrogate() && note.at(cut).isLowSurrogate())
            --cut;
        shown.text = note.left(cut) + QChar(DetailBoxEllipsis);
        shown.shortened = true;
    }
    shown.wrapAnywhere = wrapsAnywhere(shown.text);
    return shown;
}
