#pragma once

// "Sync Password" (dialog template 181): asks for the password of one sync
// account, where no secret store keeps it. The edit shows nothing of what is
// typed, and it is emptied whenever the dialog closes, so the password stays
// in the widget only while the dialog is shown. After OK, takePassword()
// gives it once.

#include <QDialog>
#include <QString>

#include <utility>

class QLineEdit;

namespace device {
struct SyncAccount;
}

class CSyncPasswordDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSyncPasswordDlg(const device::SyncAccount &account, QWidget *parent = nullptr);

    // The password typed before OK (empty after Cancel); it is forgotten here.
    QString takePassword() { return std::exchange(m_password, QString()); }

    void done(int result) override;

private:
    QLineEdit *m_edit = nullptr; // child, owned by the dialog
    QString m_password;
};
