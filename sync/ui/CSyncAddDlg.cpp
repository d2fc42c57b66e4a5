/*
 * Checks what the user typed, searches for address books on a worker thread and lists the answer
 * to choose from. m_finding numbers the searches: find() gives its number to the callback, while
 * forgetFound() and done() raise the counter, so an answer with an older number is dropped. m_wait
 * is both the wait cursor and the mark that a search runs. Rows of m_books and entries of m_found
 * keep the same order, which done() relies on to pick the chosen book.
 */
#include "sync/ui/CSyncAddDlg.h"

#include "res/ids.h"
#include "res/templates/SyncAddTemplate.h"
#include "widgets/DialogTemplate.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace {

// One Find: its own copy of what it needs, so it may outlive the dialog.
struct Finding
{
    carddav::ServerLogin login;
    Status status;
    QList<carddav::AddressBookInfo> books;
};

} // namespace

CSyncAddDlg::CSyncAddDlg(QWidget *parent) : QDialog(parent)
{
    const DialogControls controls = buildDialog(this, Templates::SyncAdd);
    m_server = controls.get<QLineEdit>(Ids::IDC_SYNC_SERVER);
    m_user = controls.get<QLineEdit>(Ids::IDC_SYNC_USER);
    m_password = controls.get<QLineEdit>(Ids::IDC_SYNC_ADD_PASSWORD);
    m_allowHttp = controls.get<QCheckBox>(Ids::IDC_SYNC_ALLOW_HTTP);
    m_find = controls.get<QPushButton>(Ids::IDC_SYNC_FIND);
    m_books = controls.get<QListWidget>(Ids::IDC_SYNC_BOOKS);
    m_status = controls.get<QLabel>(Ids::IDC_SYNC_ADD_STATUS);
    m_add = controls.get<QPushButton>(Ids::IDOK);
    m_books->setSelectionMode(QAbstractItemView::SingleSelection);
    m_server->setPlaceholderText(QStringLiteral("https://dav.example.org/"));

    connect(m_find, &QPushButton::clicked, this, &CSyncAddDlg::find);
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    connect(controls.get<QPushButton>(Ids::IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    // textEdited comes only from the user's typing, so the clear() of the password in done() does
    // not run forgetFound().
    for (QLineEdit *edit : {m_server, m_user, m_password})
        connect(edit, &QLineEdit::textEdited, this, &CSyncAddDlg::forgetFound);
    connect(m_allowHttp, &QCheckBox::toggled, this, &CSyncAddDlg::forgetFound);
    // Emptying the list gives row -1, which turns Add off.
    connect(m_books, &QListWidget::currentRowChanged, this,
            [this](int row) { m_add->setEnabled(row >= 0 && !isFinding()); });
    m_server->setFocus();
}

CSyncAddDlg::~CSyncAddDlg() = default;

QUrl CSyncAddDlg::serverUrl(const QString &typed)
{
    QString text = typed.trimmed();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    // Strict mode rejects a malformed address, where the default tolerant mode would try to repair
    // it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty())
        return QUrl();
    return url;
}

void CSyncAddDlg::find()
{
    if (isFinding())
        return;
    const QUrl url = serverUrl(m_server->text());
    if (url.isEmpty()) {
        setStatus(QStringLiteral("The server's address must be an http or https address, such as "
                                 "https://dav.example.org/."));
        m_server->setFocus();
        return;
    }
    if (m_user->text().isEmpty()) {
        setStatus(QStringLiteral("Give the user name the server knows you by."));
        m_user->setFocus();
        return;
    }
    // Needed even when nothing was changed since the last Find: found() appends its rows, so old
    // ones left in place would no longer match m_found.
    forgetFound();
    m_login = carddav::ServerLogin{url, m_user->text(), m_password->text(), m_allowHttp->isChecked()};
    m_wait = std::make_unique<WaitCursor>();
    m_find->setEnabled(false);
    setStatus(QStringLiteral("Looking for the address books of %1...").arg(m_login.userName));

    // Shared by the worker and the callback, so it lives as long as either needs it. The worker
    // fills it, and the callback reads it only after the thread has finished.
    const auto finding = std::make_shared<Finding>();
    finding->login = m_login;
    const int number = ++m_finding;
    QThread *thread = QThread::create([finding] {
        finding->status = carddav::discoverAddressBooks(finding->login, finding->books);
        finding->login.password.clear();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With `this` as the context, the callback runs on the dialog's thread, and Qt drops the
    // connection if the dialog is destroyed first.
    connect(thread, &QThread::finished, this, [this, finding, number] {
        // If search 3 is running and the user edits a field, m_finding becomes 4 and the answer of
        // 3 is ignored.
        if (number == m_finding)
            found(finding->status, finding->books);
    });
    thread->start();
}

void CSyncAddDlg::found(const Status &status, const QList<carddav::AddressBookInfo> &books)
{
    // Must come before the list is filled: setCurrentRow() below runs the row handler, which
    // enables Add only when no search is running.
    m_wait.reset();
    m_find->setEnabled(true);
    if (!status) {
        setStatus(status.message());
        return;
    }
    m_found = books;
    for (const carddav::AddressBookInfo &book : books) {
        auto *item = new QListWidgetItem(book.displayName, m_books);
        item->setToolTip(book.url.toString());
    }
    setStatus(books.size() == 1 ? QStringLiteral("Found 1 address book.")
                                : QStringLiteral("Found %1 address books.").arg(books.size()));
    if (!books.isEmpty()) {
        m_books->setCurrentRow(0);
        m_find->setDefault(false);
        m_add->setDefault(true);
        m_books->setFocus();
    }
}

void CSyncAddDlg::forgetFound()
{
    // A Find still running gives an answer nobody waits for.
    if (isFinding()) {
        ++m_finding;
        m_wait.reset();
        m_find->setEnabled(true);
        setStatus(QString());
    }
    m_found.clear();
    m_books->clear();
    m_add->setEnabled(false);
    m_add->setDefault(false);
    m_find->setDefault(true);
}

void CSyncAddDlg::setStatus(const QString &text)
{
    m_status->setText(text);
}

// accept() and reject() both end here. An acceptance while a search runs or without a chosen row
// is ignored, and the dialog stays open with its input.
void CSyncAddDlg::done(int result)
{
    const int row = m_books->currentRow();
    if (result == Accepted && (isFinding() || row < 0 || row >= m_found.size()))
        return;
    if (result == Accepted)
        m_book = m_found.at(row);
    else
        m_login.password.clear();
    m_password->clear();
    // The dialog object may live on after closing, so a search still running is made outdated here
    // too.
    ++m_finding;
    m_wait.reset();
    QDialog::done(result);
}
