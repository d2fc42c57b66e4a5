#pragma once

// "Notes" (dialog template 147): one contact's note in the ink editor, with
// zoom, pen style, view, clear, the editing commands, recording, and loading
// from and saving to note files. The title row's OK keeps the edited note;
// CANCEL (and the window's close button, and Escape) asks first whether the
// changes may be lost.
//
// The opener sets noteData (the note stream, any bytes) and caption, then runs
// the dialog modally. Every time it is shown it starts afresh: zoom 100 %, the
// typing view, the fine pen, recording off, the default page, and noteData
// loaded with the caret at the start of its text. After OK (result() == QDialog::Accepted) noteData holds the edited
// note as a stream (InkControl::saveStream: without an edit, the bytes it
// held, unchanged); after Cancel it is as the opener left it.

#include "device/ui/InkControl.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class Prompter;
class QPushButton;
struct NoteFileKind;

class CNotesDlg : public QDialog
{
    Q_OBJECT

public:
    // `prompter` asks the questions and the file names and must outlive the
    // dialog; the file dialogs start in `documentsDir`.
    CNotesDlg(Prompter &prompter, QString documentsDir, QWidget *parent = nullptr);

    // The dialog's colours: the buttons on light blue, CANCEL on pink.
    static QColor buttonColour() { return QColor(146, 214, 239); }
    static QColor cancelColour() { return QColor(255, 128, 128); }

    // The note, in and out.
    QByteArray noteData;
    // The window caption; the opener sets it ("Notes-" and the contact's
    // file-as text from the browser, empty from the editor).
    QString caption;

    // Starts the editing afresh from the members (run by every show).
    void OnInitDialog();

    // OK: the edited note becomes noteData; the dialog closes with Accepted.
    void accept() override;
    // CANCEL, Escape and the close button: asks whether the changes may be
    // lost; closes with Rejected only when the user says OK.
    void reject() override;

    InkControl *inkControl() const { return m_ink; }
    // The page settings every initialisation and Clear All send.
    static InkControl::PageSettings startPage() { return InkControl::PageSettings{15, 0, 100, 16, 0}; }

    // The buttons' commands.
    void OnZoomOut();
    void OnZoomIn();
    void OnZoom100();
    void OnStyle();
    void OnView();
    void OnClearAll();
    void OnRec();
    void OnLoadWord();
    void OnSaveWord();
    void OnLoadNote();
    void OnSaveNote();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setZoom(int percent);
    void loadFile(const NoteFileKind &kind);
    void saveFile(const NoteFileKind &kind);

    Prompter &m_prompter;
    QString m_documentsDir;
    InkControl *m_ink = nullptr;          // child, owned by this dialog
    QPushButton *m_viewButton = nullptr;  // child, owned by this dialog

    // The editing state, set afresh by every initialisation.
    int m_zoom = 100;
    InkControl::View m_view = InkControl::View::Typing;
    int m_style = InkPen::Fine;
    bool m_recording = false;
};
