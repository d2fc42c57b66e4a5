#pragma once

// The browser's Add, Edit and Delete: the editor sheet run over a command's
// scope, and the contact stored or deleted through ContactEdit. Each returns
// true when the stored contacts changed; the caller then rebuilds the list. A
// store or delete that fails is told in words; after a failed store the editor
// opens again with everything typed, until it is stored or the user cancels.

#include <QString>
#include <QStringList>

struct ContactScope;
class Prompter;
class QWidget;

// What the editor offers beside the contact's own values.
struct EditorChoices
{
    QStringList categoryNames; // every category name the list builds met, in first-met order
    QString dateStyle;         // "USA" or "EURO"
};

// Runs the editor for a new contact and stores it.
bool OnAddContactCommand(ContactScope &scope, const EditorChoices &choices, Prompter &prompter, QWidget *parent);
// Runs the editor over the scope's contact and stores what the user changed;
// nothing happens without a contact.
bool OnEditContactCommand(ContactScope &scope, const EditorChoices &choices, Prompter &prompter, QWidget *parent);
// Asks, then deletes the scope's contact by its object id; nothing happens
// without a contact.
bool OnDeleteContactCommand(ContactScope &scope, Prompter &prompter);
