#pragma once

// The browser's "Notes" command.

class BrowserSession;
class Prompter;
class QWidget;

// Opens the notes dialog for the session's current contact, with the caption
// "Notes-" and the contact's file-as text, and stores the confirmed note in the
// contact's record. When the store fails the user is told why and the dialog
// opens again with what was written, until the note is stored or the user
// cancels (which asks first whether the changes may be lost). Returns true
// when a note was stored: the caller then shows the contact afresh. Nothing
// happens without a current contact.
bool editContactNote(BrowserSession &session, Prompter &prompter, QWidget *parent);
