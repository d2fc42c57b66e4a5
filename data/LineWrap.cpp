#include "data/LineWrap.h"

namespace {

// The characters at which a line may always end. A no-break space is
// deliberately not among them.
bool isBreak(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

} // namespace

bool wrapsAnywhere(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = isBreak(c.unicode()) ? 0 : run + 1;
        if (run > MaxUnbrokenRun)
            return true;
    }
    return false;
}
