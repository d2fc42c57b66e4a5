#pragma once

// When a text view wraps its lines anywhere rather than at word boundaries.
// Qt's text layout breaks a line at word boundaries in time that grows with
// the square of the longest unbroken run, so a view that may be given any
// note (the detail box, the notes dialog) wraps anywhere once the text holds
// a run longer than MaxUnbrokenRun: such a run is no word to keep whole.

#include <QStringView>

// A run of more than this many UTF-16 code units without a blank, tab or line
// break is wrapped anywhere rather than at word boundaries.
inline constexpr qsizetype MaxUnbrokenRun = 1024;

// Whether `text` holds a run longer than MaxUnbrokenRun without a blank, tab,
// line break (LF, CR) or Unicode line or paragraph separator, so a view of it
// wraps anywhere. A no-break space joins what it stands between.
bool wrapsAnywhere(QStringView text);
