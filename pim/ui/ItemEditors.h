#pragma once

// The item editors that PimAccess::displayAppointment and displayTask open
// (install them with PimAccess::setItemEditors). Each runs its editor modally
// through `prompter`, over `parent` (may be null; an editor opened after the
// parent is gone opens without one), and puts the edited values into the item
// only when the user confirms (and then returns true); a cancelled editor
// leaves the item exactly as it was and returns false. `prompter` must
// outlive the editors returned.

#include "data/PimAccess.h"

class Prompter;
class QWidget;

ItemEditors makeItemEditors(Prompter &prompter, QWidget *parent);
