#pragma once

// The browser's commands that open a contact's appointments and tasks. Each
// opens its dialog for the session's current contact (its first, middle and
// last name, company and file-as text), in the settings' date style, over the
// session's personal-information access, as large as `parent`'s window, and
// runs it through `prompter`. Without a current contact it does nothing.
// Everything the dialog changes is stored as it happens.

class BrowserSession;
class Prompter;
class QWidget;

void OnAppointmentCommand(BrowserSession &session, Prompter &prompter, QWidget *parent);
void OnTaskCommand(BrowserSession &session, Prompter &prompter, QWidget *parent);
