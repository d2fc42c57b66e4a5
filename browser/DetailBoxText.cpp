#include "browser/DetailBoxText.h"

#include <algorithm>

namespace {

// The characters at which the box's layout may always end a line. A no-break
// space is deliberately not among them.
bool isBreak(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

} // namespace

qsizetype longestUnbrokenRun(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = isBreak(c.unicode()) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

DetailBoxText detailBoxText(const QString &note)
{
    DetailBoxText shown;
    if (note.size() <= DetailBoxMaxLength) {
        shown.text = note;
    } else {
        qsizetype cut = DetailBoxMaxLength;
        if (note.at(cut - 1).isHighSurrogate() && note.at(cut).isLowSurrogate())
            --cut;
        shown.text = note.left(cut) + QChar(DetailBoxEllipsis);
        shown.shortened = true;
    }
    shown.wrapAnywhere = longestUnbrokenRun(shown.text) > DetailBoxMaxUnbrokenRun;
    return shown;
}
