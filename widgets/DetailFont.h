#pragma once

#include <QFont>

// The browser's font for the contact list and the detail area: "Tahoma" with a
// character height of 12 pixels, characters 5 pixels wide on average, and the
// weight of the settings (700 bold, 200 light), not kerned. Where Tahoma is
// not installed the closest face the system offers serves.
//
// The average is the one the handheld sizes its fonts by: the letters 'a' to
// 'z' and the blank, each weighted by how often it occurs in text (see
// letterAverage). The font is stretched until that average is 5 pixels.
//
// Weight 700 is drawn visibly bold: where the face the system resolves for it
// leaves no clearly more ink than the regular face (a bold face drawn with
// regular strokes, only set wider), the regular face is asked for by name and
// Qt emboldens it.
//
// Needs a QGuiApplication. The measurements are made once per resolved face
// and weight and kept for the life of the process; call from the GUI thread.
QFont detailFont(int fontWeight);

// The handheld's average character width of `font` in pixels, as drawn (the
// font's stretch included): the advances of 'a' to 'z' and the blank,
// weighted by their frequency in text. Needs a QGuiApplication.
double letterAverage(const QFont &font);
