#pragma once

// The detail area of the browser as plain data: every line, the framed box and
// every text with its position, for the Page View and for the Select View. The
// view paints exactly this; tests read it without pixels. Coordinates are
// pixels of the 240-pixel-wide view; a text's position is its top-left corner;
// a line includes both end points.

#include "browser/GroupFields.h"
#include "data/OleDate.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <vector>

struct AppSettings;
struct CurrentContact;

struct DrawnText
{
    QPoint at;
    QString text;
    bool operator==(const DrawnText &) const = default;
};

struct DetailDrawing
{
    QList<QLine> lines;        // drawn first
    QRect box;                 // then outlined and filled with the view background
    std::vector<DrawnText> texts; // then the texts, in the view's text colour
    QList<QLine> closingLines; // last, over the texts
    // Page View: whether the "Notes" button shows (the "Misc" page only).
    bool notesButtonVisible = false;
    // Select View: each group's line as drawn, by FieldGroup index; none for a
    // group whose shown field names no member (its button keeps its caption).
    std::array<std::optional<FieldLine>, FieldGroupCount> groups{};
};

// The page of the Page View, 0 "Com/Name" to 5 "Misc".
inline constexpr int MiscPageTab = 5;
inline constexpr int WebPageTab = 4;

// The Page View of `contact` on page `pageTab`. Without rows (`hasRows` false)
// only the frame is drawn. Labels are drawn even when their values are empty; a
// web page address longer than 35 characters goes on two lines.
DetailDrawing pageViewDrawing(const CurrentContact &contact, int pageTab, bool hasRows, const AppSettings &settings,
                              OleDate today);

// The Select View: one line per group at x 49, showing the field `fields` names,
// with the phone-type letter of the selected row. Without rows only the frame
// is drawn and no group line is made. The CompName line shows the company when
// its field names no member; the other groups then draw an empty line.
DetailDrawing selectViewDrawing(const CurrentContact &contact, const GroupFields &fields, QChar phoneLetter,
                                bool hasRows, const AppSettings &settings, OleDate today);

// The field indexes of a Select View drawing: each group that draws a line
// takes that line's index; the others keep theirs from `current`.
std::array<int, FieldGroupCount> shownFieldIndexes(const DetailDrawing &drawing,
                                                   const std::array<int, FieldGroupCount> &current);
