#pragma once

// The one way the program asks the user something in a separate box: message
// boxes and file dialogs. The default shows real Qt dialogs and waits for the
// user; tests put in a subclass that answers from a script, so no nested event
// loop runs in a test.

#include "res/texts.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>

class QWidget;

class Prompter
{
public:
    virtual ~Prompter() = default;

    // A message with an OK button; returns when the user has closed it.
    void information(const QString &text, const QString &caption = Texts::AppTitle)
    {
        doInformation(text, caption);
    }
    // A question; returns the button the user chose (one of `buttons`, or
    // NoButton when the box was closed without one).
    QMessageBox::StandardButton question(const QString &text, const QString &caption = Texts::AppTitle,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Yes
                                                                                | QMessageBox::No)
    {
        return doQuestion(text, caption, buttons);
    }
    // The path of an existing file the user chose, starting in `directory` and
    // showing files that match `filter` (Qt's "Name (*.ext)" form); empty when
    // the user cancelled.
    QString openFileName(const QString &caption, const QString &directory, const QString &filter = {})
    {
        return doOpenFileName(caption, directory, filter);
    }
    // The path the user chose to save to; empty when the user cancelled.
    QString saveFileName(const QString &caption, const QString &directory, const QString &filter = {})
    {
        return doSaveFileName(caption, directory, filter);
    }

    // Runs one of the program's own dialogs modally; returns QDialog::Accepted
    // or QDialog::Rejected when the user has closed it.
    int exec(QDialog &dialog) { return doExec(dialog); }

    // The window the boxes are shown over; null shows them without an owner.
    // The window must outlive its use here or be reset to null first.
    void setParentWindow(QWidget *window) { m_parent = window; }
    QWidget *parentWindow() const { return m_parent; }

protected:
    virtual void doInformation(const QString &text, const QString &caption);
    virtual QMessageBox::StandardButton doQuestion(const QString &text, const QString &caption,
                                                   QMessageBox::StandardButtons buttons);
    virtual QString doOpenFileName(const QString &caption, const QString &directory, const QString &filter);
    virtual QString doSaveFileName(const QString &caption, const QString &directory, const QString &filter);
    virtual int doExec(QDialog &dialog);

private:
    QWidget *m_parent = nullptr;
};
