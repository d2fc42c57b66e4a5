#pragma once

#include <QFont>

// The browser's font for the contact list and the detail area: "Tahoma" with a
// character height of 12 pixels, characters 5 pixels wide on average, and the
// weight of the settings (700 bold, 200 light), not kerned. Where Tahoma is not installed the
// closest face the system offers serves.
QFont detailFont(int fontWeight);
