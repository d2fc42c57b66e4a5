#pragma once

// The browser's Add, Edit and Delete: the editor sheet run over the session's
// current contact, and the contact stored or deleted through ContactEdit.
// Each returns true when the stored contacts changed; the view then sorts and
// rebuilds the list and puts the selection back by position. A store or
// delete that fails is told in words; after a failed store the editor opens
// again with everything typed, until it is stored or the user cancels.

class BrowserSession;
class Prompter;
class QWidget;

// Runs the editor for a new contact and stores it.
bool OnAddContactCommand(BrowserSession &session, Prompter &prompter, QWidget *parent);
// Runs the editor over the current contact and stores it; nothing happens
// without a current contact.
bool OnEditContactCommand(BrowserSession &session, Prompter &prompter, QWidget *parent);
// Asks, then deletes the current contact by its object id; nothing happens
// without a current contact.
bool OnDeleteContactCommand(BrowserSession &session, Prompter &prompter);
