#pragma once

// The program's images, drawn in code: the five tool bar buttons (19 x 16
// pixels each) and the application icon.

#include <QIcon>
#include <QPixmap>

namespace Icons {

inline constexpr int ToolButtonWidth = 19;
inline constexpr int ToolButtonHeight = 16;

QIcon addContact();  // a card with a plus
QIcon editContact(); // a pencil
QIcon setView();     // a pin
QIcon pageView();    // a page with lines
QIcon selectView();  // a list beside a column of buttons

// The application's picture at `size` x `size` pixels: an address card.
QPixmap application(int size);
QIcon applicationIcon();

} // namespace Icons
