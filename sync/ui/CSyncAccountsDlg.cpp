/*
 * Lets the user edit schedules in the dialog's own copy of the accounts, where row i of the list
 * stands for m_accounts[i]. Selecting a row runs showSchedule(), which fills the controls;
 * changing a control runs takeSchedule(), which updates the copy and emits scheduleChanged.
 * Storing the change is left to the receiver of that signal.
 */
#include "sync/ui/CSyncAccountsDlg.h"

#include "res/ids.h"
#include "res/templates/SyncAccountsTemplate.h"
#include "sync/SyncReport.h"
#include "sync/SyncSchedule.h"
#include "widgets/DialogTemplate.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <utility>

CSyncAccountsDlg::CSyncAccountsDlg(QWidget *parent) : QDialog(parent)
{
    const DialogControls controls = buildDialog(this, Templates::SyncAccounts);
    m_list = controls.get<QListWidget>(Ids::IDC_SYNC_ACCOUNT_LIST);
    m_remove = controls.get<QPushButton>(Ids::IDC_SYNC_ACCOUNT_REMOVE);
    m_every = controls.get<QCheckBox>(Ids::IDC_SYNC_EVERY);
    m_minutes = controls.get<QSpinBox>(Ids::IDC_SYNC_MINUTES);
    m_atStart = controls.get<QCheckBox>(Ids::IDC_SYNC_AT_START);

    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_minutes->setRange(carddav::ShortestInterval, carddav::LongestInterval);
    m_minutes->setValue(SuggestedInterval);
    // A typed number counts once it is confirmed (Return, Tab, OK), not at
    // each digit.
    m_minutes->setKeyboardTracking(false);

    connect(controls.get<QPushButton>(Ids::IDC_SYNC_ACCOUNT_ADD), &QPushButton::clicked, this,
            &CSyncAccountsDlg::addRequested);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // A copy: the handler may give the accounts anew.
        if (const device::SyncAccount *account = selectedAccount())
            emit removeRequested(device::SyncAccount(*account));
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &CSyncAccountsDlg::showSchedule);
    connect(m_every, &QCheckBox::toggled, this, &CSyncAccountsDlg::takeSchedule);
    connect(m_minutes, &QSpinBox::valueChanged, this, &CSyncAccountsDlg::takeSchedule);
    connect(m_atStart, &QCheckBox::toggled, this, &CSyncAccountsDlg::takeSchedule);
    // There are no accounts yet, so this leaves the schedule controls and Remove disabled.
    showSchedule();
}

void CSyncAccountsDlg::setAccounts(const std::vector<device::SyncAccount> &accounts)
{
    const device::SyncAccount *selected = selectedAccount();
    // The id is copied out because the pointer leads into m_accounts, which the next line
    // replaces.
    const std::int64_t keep = selected ? selected->id : 0;
    m_accounts = accounts;
    int row = m_accounts.empty() ? -1 : 0;
    // Without the blocker, clearing and filling the list could run showSchedule() while rows and
    // accounts do not match yet; it is called once at the end instead. If 9 was selected and the
    // new ids are 7 and 9, row becomes 1; if 9 is gone, it stays 0.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        const device::SyncAccount &account = m_accounts[i];
        auto *item = new QListWidgetItem(carddav::accountLabel(account), m_list);
        item->setToolTip(account.addressBookUrl);
        if (account.id == keep)
            row = int(i);
    }
    m_list->setCurrentRow(row);
    showSchedule();
}

const device::SyncAccount *CSyncAccountsDlg::selectedAccount() const
{
    const int row = m_list->currentRow();
    return row >= 0 && std::size_t(row) < m_accounts.size() ? &m_accounts[std::size_t(row)] : nullptr;
}

void CSyncAccountsDlg::showSchedule()
{
    const device::SyncAccount *account = selectedAccount();
    // Each setter below can emit its change signal at once, while the other controls still show
    // the previous account. The flag keeps takeSchedule() from writing that mixture into the
    // account just selected.
    m_showing = true;
    const int minutes = account ? carddav::effectiveInterval(account->intervalMinutes) : 0;
    m_every->setChecked(minutes > 0);
    m_minutes->setValue(minutes > 0 ? minutes : SuggestedInterval);
    m_atStart->setChecked(account && account->syncAtStart);
    m_showing = false;
    m_remove->setEnabled(account != nullptr);
    m_every->setEnabled(account != nullptr);
    m_atStart->setEnabled(account != nullptr);
    m_minutes->setEnabled(account != nullptr && minutes > 0);
}

void CSyncAccountsDlg::takeSchedule()
{
    m_minutes->setEnabled(m_every->isChecked() && m_every->isEnabled());
    const int row = m_list->currentRow();
    if (m_showing || row < 0 || std::size_t(row) >= m_accounts.size())
        return;
    device::SyncAccount &account = m_accounts[std::size_t(row)];
    const int minutes = m_every->isChecked() ? m_minutes->value() : 0;
    const bool atStart = m_atStart->isChecked();
    // Compares with the minutes as stored, not as shown: a stored 3 appears as 5, so the next call
    // counts 5 as a change.
    if (account.intervalMinutes == minutes && account.syncAtStart == atStart)
        return;
    account.intervalMinutes = minutes;
    account.syncAtStart = atStart;
    // The signal carries a copy, since a handler that calls setAccounts() replaces the vector
    // `account` refers into.
    emit scheduleChanged(device::SyncAccount(account));
}

void CSyncAccountsDlg::accept()
{
    // Digits typed but not confirmed are not in value() yet. Taking them in may already run
    // takeSchedule() through valueChanged; the direct call then finds no difference and emits
    // nothing.
    m_minutes->interpretText();
    takeSchedule();
    QDialog::accept();
}
