/*
 * Follows a run through two signals: progressed() makes showWhere() fetch and draw the position,
 * finished() makes runEnded() close the dialog. Both are sent from the sync's thread and queued to
 * this one, so the state may have moved on when a slot runs.
 */
#include "sync/ui/CSyncProgressDlg.h"

#include "res/ids.h"
#include "res/templates/SyncProgressTemplate.h"
#include "sync/SyncRun.h"
#include "widgets/DialogTemplate.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

CSyncProgressDlg::CSyncProgressDlg(carddav::SyncRun &run, QWidget *parent) : QDialog(parent), m_run(run)
{
    const DialogControls controls = buildDialog(this, Templates::SyncProgress);
    m_text = controls.get<QLabel>(Ids::IDC_SYNC_PROGRESS_TEXT);
    m_bar = controls.get<QProgressBar>(Ids::IDC_SYNC_PROGRESS_BAR);
    m_cancel = controls.get<QPushButton>(Ids::IDCANCEL);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 0); // busy until the sync knows how much there is
    m_text->setText(carddav::progressText(carddav::SyncProgress{}));

    connect(m_cancel, &QPushButton::clicked, this, &CSyncProgressDlg::reject);
    connect(&m_run, &carddav::SyncRun::progressed, this, &CSyncProgressDlg::showWhere);
    connect(&m_run, &QThread::finished, this, &CSyncProgressDlg::runEnded);
}

// The end may have been delivered while the dialog was hidden, when runEnded() ignores it. The
// call is queued so that closing waits until the show event is handled.
void CSyncProgressDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A run that ended before the dialog showed closes it at once.
    if (m_run.isFinished())
        QMetaObject::invokeMethod(this, &CSyncProgressDlg::runEnded, Qt::QueuedConnection);
}

void CSyncProgressDlg::showWhere()
{
    // A progressed() still queued after a cancel must not overwrite the stopping text.
    if (m_run.isCancelled())
        return;
    const carddav::SyncRun::Where where = m_run.where();
    const QString step = carddav::progressText(where.progress);
    m_text->setText(where.account.isEmpty() ? step : where.account + u'\n' + step);
    if (where.progress.total > 0) {
        m_bar->setRange(0, where.progress.total);
        // QProgressBar ignores a value beyond its range, so 12 of 10 is drawn as 10.
        m_bar->setValue(qMin(where.progress.done, where.progress.total));
    } else {
        m_bar->setRange(0, 0);
    }
}

void CSyncProgressDlg::reject()
{
    if (m_run.isFinished()) {
        QDialog::reject();
        return;
    }
    m_run.cancel();
    m_text->setText(stoppingText());
    m_cancel->setEnabled(false);
}

void CSyncProgressDlg::runEnded()
{
    // finished() and the queued call of showEvent() can both arrive; the second finds the dialog
    // hidden and does nothing.
    if (isVisible())
        QDialog::accept();
}
