#pragma once

// The browser's "Notes" command.

struct ContactScope;
class Prompter;
class QWidget;

// Opens the notes dialog for the scope's contact, with the caption "Notes-"
// and the contact's file-as text, and stores the confirmed note in that
// contact's record by its object id (only the note changes; the rest of the
// record stays as the file holds it). When the store fails the user is told
// why and the dialog opens again with what was written, until the note is
// stored or the user cancels (which asks first whether the changes may be
// lost). OK without an edit stores nothing. Returns true when a note was
// stored: the caller then shows the contact afresh. Nothing happens without a
// contact.
bool editContactNote(ContactScope &scope, Prompter &prompter, QWidget *parent);
