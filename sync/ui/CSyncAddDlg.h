#pragma once

// "Add Sync Account" (dialog template 183): where the address book is. The
// user gives the server's address (https:// is put in front of a bare host
// name), the user name and the password (an edit that shows nothing of what
// is typed), and "Allow plain http" where the server is reached by plain
// http on a host that is not this machine. Find looks for the address books
// of that user (carddav::discoverAddressBooks) on a thread of its own: the
// dialog stays responsive, with the wait cursor, and lists what it found,
// the first chosen, or says why it found none. Changing what was given
// empties the list again.
//
// Add (enabled once an address book is chosen) closes the dialog with
// Accepted; login() and book() then hold what was found and chosen.
// Whenever the dialog closes its password edit is emptied: login().password
// keeps the password for the caller, who forgets it (forgetPassword) once it
// is used. Find cannot be stopped: a finding still running when the dialog
// goes ends by itself and its answer is dropped.

#include "sync/CardDav.h"

#include <QDialog>
#include <QList>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class WaitCursor;

class CSyncAddDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSyncAddDlg(QWidget *parent = nullptr);
    ~CSyncAddDlg() override;

    // What Find was given, and the address book chosen of what it found;
    // meaningful after Accepted.
    const carddav::ServerLogin &login() const { return m_login; }
    const carddav::AddressBookInfo &book() const { return m_book; }
    void forgetPassword() { m_login.password.clear(); }

    bool isFinding() const { return m_wait != nullptr; }

    // The address the user gave, as Find takes it: blanks dropped, https://
    // in front of an address without a scheme; an empty URL when it is no
    // http or https address with a host.
    static QUrl serverUrl(const QString &typed);

    void done(int result) override;

private:
    void find();
    void found(const Status &status, const QList<carddav::AddressBookInfo> &books);
    // What was given changed: what was found no longer applies.
    void forgetFound();
    void setStatus(const QString &text);

    QLineEdit *m_server = nullptr; // children, owned by the dialog
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_allowHttp = nullptr;
    QPushButton *m_find = nullptr;
    QListWidget *m_books = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_add = nullptr;

    carddav::ServerLogin m_login;         // what the last Find was given
    QList<carddav::AddressBookInfo> m_found;
    carddav::AddressBookInfo m_book;      // the one chosen, at Add
    std::unique_ptr<WaitCursor> m_wait;   // while Find runs
    int m_finding = 0;                    // numbers the Finds, so a late answer is known
};
