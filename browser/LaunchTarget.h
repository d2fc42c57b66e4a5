#pragma once

// The hit areas of the detail area that start mail or the web: which address,
// if any, lies under a point the user holds the pen on. LaunchKind and
// LaunchTarget themselves live in device/Launcher.h, which turns a target into
// the command to start.

#include "device/Launcher.h"
#include "settings/Modes.h"

#include <QPoint>
#include <QString>

struct CurrentContact;

// The launch target under `point` (client pixels of the browser view). Each area
// includes its lower bounds and excludes its upper ones.
//  - Select View: x 49..240, y 210..224 is the Web line, which
//    shows the Web group's field `webField`: "Web" gives the web page address,
//    "Email1", "Email2", "Email3" that e-mail address; any other field nothing.
//  - Page View with pageTab 4 (the Web page), x 50..240: y 238..266
//    the web page address (both of its lines), y 168..182 e-mail address 1,
//    185..199 address 2, 204..218 address 3.
// A point outside every area, another view mode or another page, or an empty
// address gives kind None.
LaunchTarget launchTargetAt(QPoint point, ViewMode viewMode, int pageTab, const QString &webField,
                            const CurrentContact &contact);
