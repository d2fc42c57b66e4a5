#pragma once

// What the detail box shows for a note's typed text. The box is a small
// preview under the detail area; the note itself is never changed by showing
// it. Two limits keep a very large or unbroken note from stalling the view:
// the box's text layout breaks a line at word boundaries in time that grows
// with the square of the longest unbroken run (the rule of data/LineWrap.h),
// and with the length of the whole text otherwise.

#include "data/LineWrap.h"

#include <QString>

// At most this many UTF-16 code units of a note are shown; a longer note shows
// its start followed by DetailBoxEllipsis.
inline constexpr qsizetype DetailBoxMaxLength = 65536;
inline constexpr char16_t DetailBoxEllipsis = u'\u2026';

struct DetailBoxText
{
    QString text;              // what the box shows
    bool shortened = false;    // text is the note's start and the ellipsis, not the whole note
    bool wrapAnywhere = false; // text holds an unbroken run longer than MaxUnbrokenRun
};

// The shown form of `note`. A note of at most DetailBoxMaxLength code units is
// shown whole (sharing its data, without a copy); a longer one is cut there,
// one code unit earlier when the cut would split a surrogate pair, and ends in
// the ellipsis. Runs the ellipsis lengthens count with it.
DetailBoxText detailBoxText(const QString &note);
