#pragma once

// "Sync Accounts" (dialog template 182): the sync accounts in a list (the
// address book's name, the user and the server), Add... and Remove, and for
// the selected account "Sync every [N] minutes" (a check box and a spin box,
// 5 to 1440) and "Sync at start", both off until the user turns them on. The
// title row's OK closes it.
//
// The dialog shows and wires; the work is its caller's (sync/ui/
// SyncCommands), told by signals: Add... asks for a new account, Remove for
// the selected one to go, and each change of the selected account's schedule
// gives the account with its new intervalMinutes (0: off) and syncAtStart.
// After a change the caller may give the accounts again (setAccounts), which
// keeps the selected account selected.

#include "device/SyncLedger.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class QSpinBox;

class CSyncAccountsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSyncAccountsDlg(QWidget *parent = nullptr);

    // The accounts to list, in their order. The account selected before
    // stays selected when it is still there, else the first is.
    void setAccounts(const std::vector<device::SyncAccount> &accounts);
    // The selected account; null when none is.
    const device::SyncAccount *selectedAccount() const;

    // The interval the spin box offers for an account that has none yet.
    static constexpr int SuggestedInterval = 30;

    // OK: a schedule typed but not yet confirmed is given first.
    void accept() override;

signals:
    void addRequested();
    void removeRequested(const device::SyncAccount &account);
    void scheduleChanged(const device::SyncAccount &account);

private:
    // The selected account's schedule into the controls.
    void showSchedule();
    // The controls into the selected account; scheduleChanged when it differs.
    void takeSchedule();

    std::vector<device::SyncAccount> m_accounts;
    QListWidget *m_list = nullptr; // children, owned by the dialog
    QPushButton *m_remove = nullptr;
    QCheckBox *m_every = nullptr;
    QSpinBox *m_minutes = nullptr;
    QCheckBox *m_atStart = nullptr;
    bool m_showing = false; // the controls are being set from an account
};
