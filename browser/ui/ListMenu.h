#pragma once

// The contact list's hold menu: the list telephone choices ("Normal", "Home",
// "Business", "Cell") and the contact's "Appointment" and "Task".

class QPoint;
class QWidget;

// Shows the menu at `globalPoint` over `parent` and waits for the user's
// choice: the chosen item's command id (Ids::ID_LIST_PHONE_NORMAL ...
// Ids::ID_TASK), or 0 when the menu was closed without one.
int runListMenu(QWidget *parent, const QPoint &globalPoint);
