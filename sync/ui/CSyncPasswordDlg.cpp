/*
 * Names the account the password is for and keeps the typed text for the caller when the dialog
 * closes. Both buttons end in done(), which takes the text over after OK and drops it otherwise.
 */
#include "sync/ui/CSyncPasswordDlg.h"

#include "device/SyncLedger.h"
#include "res/ids.h"
#include "res/templates/SyncPasswordTemplate.h"
#include "widgets/DialogTemplate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

CSyncPasswordDlg::CSyncPasswordDlg(const device::SyncAccount &account, QWidget *parent) : QDialog(parent)
{
    const DialogControls controls = buildDialog(this, Templates::SyncPassword);
    m_edit = controls.get<QLineEdit>(Ids::IDC_SYNC_PASSWORD);
    auto *label = controls.get<QLabel>(Ids::IDC_SYNC_PASSWORD_ACCOUNT);
    label->setText(Texts::SyncPasswordOf.arg(account.userName, QUrl(account.addressBookUrl).host(),
                                             account.displayName));
    connect(controls.get<QPushButton>(Ids::IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(controls.get<QPushButton>(Ids::IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    m_edit->setFocus();
}

void CSyncPasswordDlg::done(int result)
{
    // Set before QDialog::done(), which sends accepted() and finished(), so a slot on either can
    // already call takePassword().
    m_password = result == Accepted ? m_edit->text() : QString();
    m_edit->clear();
    QDialog::done(result);
}
