#pragma once

// The browser's commands that open a contact's appointments and tasks. Each
// opens its dialog for the scope's contact (its first, middle and last name,
// company and file-as text), in the date style given, over the scope's
// personal-information access, as large as `parent`'s window, and runs it
// through `prompter`. Without a contact it does nothing. Everything the
// dialog changes is stored as it happens.

#include <QString>

struct ContactScope;
class Prompter;
class QWidget;

void OnAppointmentCommand(ContactScope &scope, const QString &dateStyle, Prompter &prompter, QWidget *parent);
void OnTaskCommand(ContactScope &scope, const QString &dateStyle, Prompter &prompter, QWidget *parent);
