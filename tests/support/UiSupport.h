#pragma once

// Fixtures for widget tests: a prompter that answers message boxes and file
// dialogs from a script and records what was asked, a running program on a
// temporary data root and profile, and the id lookups of the program.

#include "app/CTelvaneApp.h"
#include "widgets/ControlIds.h"
#include "widgets/Prompter.h"
#include "support/TempDataRoot.h"

#include <QColor>
#include <QPointF>
#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CTelvaneView;
class InkControl;
class QComboBox;

// Answers from queues, never showing a window. An information box needs no
// answer; a question takes the next queued button (NoButton when the queue is
// empty); a file dialog takes the next queued path (empty, i.e. cancelled,
// when the queue is empty).
class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Information, Question, OpenFile, SaveFile };
    struct Asked
    {
        Kind kind;
        QString text;      // message text, or the dialog caption
        QString caption;   // message caption, or the dialog caption
        QString directory; // file dialogs: the starting folder
        QString filter;    // file dialogs
        QMessageBox::StandardButtons buttons; // questions
    };

    QList<QMessageBox::StandardButton> buttonAnswers;
    // Each of the program's dialogs is handed, shown, to the next of these,
    // which plays the user and returns the dialog's result; with none left the
    // dialog is cancelled.
    QList<std::function<int(QDialog &)>> dialogAnswers;
    QStringList fileAnswers;
    QList<Asked> asked;

protected:
    void doInformation(const QString &text, const QString &caption) override;
    QMessageBox::StandardButton doQuestion(const QString &text, const QString &caption,
                                           QMessageBox::StandardButtons buttons) override;
    QString doOpenFileName(const QString &caption, const QString &directory, const QString &filter) override;
    QString doSaveFileName(const QString &caption, const QString &directory, const QString &filter) override;
    int doExec(QDialog &dialog) override;
};

// The whole program on a fresh data root, with its profile in a temporary
// folder (QSettings' user path is pointed there for the whole test process).
class TestProgram
{
public:
    TestProgram();
    ~TestProgram();
    TestProgram(const TestProgram &) = delete;
    TestProgram &operator=(const TestProgram &) = delete;

    // Runs the program's start-up with `arguments` (program name first).
    bool start(const QStringList &arguments = {QStringLiteral("telvane")});

    TempDataRoot &dataRoot() { return m_root; }
    CTelvaneApp &app() { return *m_app; }
    ScriptedPrompter &prompter() { return *m_prompter; }

private:
    TempDataRoot m_root;
    QTemporaryDir m_profileDir;
    ScriptedPrompter *m_prompter; // owned by the app
    std::unique_ptr<CTelvaneApp> m_app;
};

// Starts `program` with its list sorted by name (the settings file written
// first, Select View); its view, or null when it did not start.
CTelvaneView *startSortedByName(TestProgram &program);

// The control `id` below `root` as a `W`; null when missing or of another kind.
template <class W>
W *controlAs(QWidget *root, int id)
{
    return qobject_cast<W *>(findControl(root, id));
}

// Draws through `pagePoints` (page pixels, at least one) on `ink`'s pen
// surface with the left mouse button: a press, moves with the button held,
// a release.
void drawStroke(InkControl *ink, const QList<QPointF> &pagePoints);

// The share (0..1) of the pixels of `area` in `image` that have colour `colour`.
double shareOf(const QImage &image, const QRect &area, const QColor &colour);

// The last names the browser's rows show, in list order: each row's name
// column up to its first comma.
QStringList lastNames(CTelvaneView *view);

// Picks `entry` (exact, case-sensitive) in `box` as a user does: the entry
// selected, then activated. Fails the test when the box lacks it.
void choose(QComboBox *box, const QString &entry);
