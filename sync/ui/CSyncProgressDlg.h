#pragma once

// "Sync" (dialog template 180): the progress of a running sync, shown while
// the window waits for it. It says in words what the sync does ("Receiving
// 120 of 500 contacts..."), under the account it syncs, with a bar, and
// closes by itself (Accepted) once the sync has ended.
//
// Cancel, Escape and the window's close button stop the sync
// (SyncRun::cancel): the dialog then says "Stopping..." and still closes only
// when the sync has ended, so whoever waits for it never goes on while the
// sync writes. What the sync stored until then stays.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace carddav {
class SyncRun;
}

class CSyncProgressDlg : public QDialog
{
    Q_OBJECT

public:
    // Over `run`, which must outlive the dialog; make the dialog before the
    // run starts, so that it hears the run end.
    explicit CSyncProgressDlg(carddav::SyncRun &run, QWidget *parent = nullptr);

    // Stops the run and says so; closes only once the run has ended.
    void reject() override;

    static QString stoppingText() { return QStringLiteral("Stopping..."); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showWhere();
    void runEnded();

    carddav::SyncRun &m_run;
    QLabel *m_text = nullptr;          // children, owned by the dialog
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
