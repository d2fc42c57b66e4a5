#include "device/InfraredFolder.h"

#include "data/FileAs.h"
#include "device/ContactsDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <span>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device {

namespace {

constexpr int MaxBaseLength = 100;
// The longest file name most file systems take, in bytes.
constexpr qsizetype MaxNameBytes = 255;
// A clash beyond this many numbered names is taken for a fault, not a crowd.
constexpr int MaxNumberedNames = 100000;
// A modification time this far ahead of the clock is a wrong clock, not a
// write under way.
constexpr qint64 FutureLimitNs = qint64(3600) * 1000000000;

const QByteArray StagingName = QByteArrayLiteral(".receiving");
const QByteArray ReceivedName = QByteArrayLiteral("Received");
const QByteArray RejectedName = QByteArrayLiteral("Rejected");

bool isVCardName(const QString &name)
{
    return !name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive);
}

// `base` cut at a character boundary until base + tail fits a file name.
QByteArray fitName(QByteArray base, const QByteArray &tail)
{
    const qsizetype room = std::max<qsizetype>(MaxNameBytes - tail.size(), 0);
    if (base.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (static_cast<uchar>(base.at(cut)) & 0xC0) == 0x80)
            --cut; // never inside a character's bytes
        base.truncate(cut);
    }
    return base + tail;
}

// The n-th name for a file called `name` in a folder: n == 1 the name itself,
// else "base (n).ext".
QByteArray numberedName(const QByteArray &name, int n)
{
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray base = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    return fitName(base, " (" + QByteArray::number(n) + ')' + extension);
}

QString shownName(const QString &folder, const QByteArray &name)
{
    return folder + QLatin1Char('/') + QFile::decodeName(name);
}

// Moves the entry `name` of the folder open as `from` into the folder open as
// `to`, as `as` (else `name`) or the first free numbered form of it
// (`movedAs` gets it), and flushes both folders so the move lasts. Never
// replaces anything and never follows a link. Failures name `fromFolder` and
// `toFolder`.
Status moveUnique(int from, const QString &fromFolder, const QByteArray &name, int to, const QString &toFolder,
                  const QByteArray &as = QByteArray(), QByteArray *movedAs = nullptr)
{
    for (int n = 1; n <= MaxNumberedNames; ++n) {
        const QByteArray target = numberedName(as.isEmpty() ? name : as, n);
        const int error = renameNoReplaceAt(from, name, to, target);
        if (error == 0) {
            syncFolder(to);
            if (from != to)
                syncFolder(from);
            if (movedAs)
                *movedAs = target;
            return Status::ok();
        }
        if (error != EEXIST)
            return Status::error(fileErrorCode(error), QStringLiteral("The file \"%1\" could not be moved to \"%2\". %3.")
                                                           .arg(shownName(fromFolder, name), toFolder,
                                                                fileErrorReason(error)));
    }
    return Status::ioError(QStringLiteral("The file \"%1\" could not be moved to \"%2\": too many files of that name.")
                               .arg(shownName(fromFolder, name), toFolder));
}

QString contactName(const ContactRecord &record)
{
    QString name = record.text(PropId::FileAs).trimmed();
    if (name.isEmpty())
        name = fileAsFallback(record.text(PropId::LastName), record.text(PropId::FirstName),
                              record.text(PropId::MiddleName), record.text(PropId::Company))
                   .trimmed();
    return name;
}

// The receipt table: one row per batch whose contacts were committed and
// whose files have not all left the staging folder yet.
constexpr const char *ReceiptTable = "infrared_receipts";

// A batch id as receives make them: 32 lowercase hex digits.
bool isBatchId(const QByteArray &name)
{
    return name.size() == 32
           && std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether `u` is made '_' in a file name.
bool refusedInNames(char16_t u)
{
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == u'/' || u == u'\\' || u == u'<' || u == u'>'
           || u == u':' || u == u'"' || u == u'|' || u == u'?' || u == u'*' || u == 0x2028 || u == 0x2029;
}

// Whether `u` is left out of a file name: the bidirectional controls, which
// make a name read other than it is ("photo\u202Efdp.vcf"), and every other
// invisible format character.
bool invisibleInNames(char32_t u)
{
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
           || QChar::category(u) == QChar::Other_Format;
}

// Nanoseconds since the epoch.
qint64 nanoseconds(const timespec &time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; }

// Whether two looks at one open file saw the same content.
bool sameContent(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim);
}

} // namespace

namespace {

// A vCard file's bytes, read whole, or the failure as an import tells it.
Status readVCardBytes(const QString &path, FollowLinks follow, QByteArray &bytes)
{
    QString why;
    if (Status status = readFile(path, MaxVCardFileSize, bytes, follow, &why); !status)
        return Status::error(status.code(), QStringLiteral("The file \"%1\" was not imported: %2.").arg(path, why));
    return Status::ok();
}

} // namespace

Status readVCardFile(const QString &path, vcard::ReadContacts &out, FollowLinks follow)
{
    out = vcard::ReadContacts();
    QByteArray bytes;
    if (Status status = readVCardBytes(path, follow, bytes); !status)
        return status;
    out = vcard::readContacts(bytes);
    return Status::ok();
}

Status readVCardFile(const QString &path, RecordArena &into, vcard::ContactsTally &tally, bool problems,
                     FollowLinks follow)
{
    tally = vcard::ContactsTally();
    QByteArray bytes;
    if (Status status = readVCardBytes(path, follow, bytes); !status)
        return status;
    vcard::readContacts(std::move(bytes), into, tally, problems);
    return Status::ok();
}

QString safeFileBase(const QString &wanted)
{
    QString name;
    name.reserve(wanted.size());
    const QString trimmed = wanted.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const bool pair = trimmed.at(i).isHighSurrogate() && i + 1 < trimmed.size() && trimmed.at(i + 1).isLowSurrogate();
        const char32_t u = pair ? QChar::surrogateToUcs4(trimmed.at(i), trimmed.at(i + 1)) : trimmed.at(i).unicode();
        if (u <= 0xFFFF && refusedInNames(static_cast<char16_t>(u)))
            name.append(QChar(u'_'));
        else if (!invisibleInNames(u))
            name.append(QStringView(trimmed).mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = name.trimmed();
    if (name.size() > MaxBaseLength) {
        name.truncate(MaxBaseLength);
        if (name.back().isHighSurrogate())
            name.chop(1);
        name = name.trimmed();
    }
    // Room for " (NNNNN).vcf" within a file name's bytes.
    const QByteArray tail = QByteArrayLiteral(" (99999).vcf");
    QByteArray bytes = fitName(name.toUtf8(), tail);
    bytes.chop(tail.size());
    name = QString::fromUtf8(bytes).trimmed();
    return name.isEmpty() ? QStringLiteral("Contact") : name;
}

InfraredFolder::InfraredFolder(DataRoot root, ContactsDatabase &database) : m_root(std::move(root)), m_db(database) {}

QString InfraredFolder::receivedDir() const { return m_root.inboxDir() + QStringLiteral("/Received"); }
QString InfraredFolder::rejectedDir() const { return m_root.inboxDir() + QStringLiteral("/Rejected"); }

Status InfraredFolder::send(const QList<ObjectId> &oids, QStringList *written)
{
    const QString outbox = m_root.outboxDir();
    if (!QDir().mkpath(outbox))
        return Status::ioError(QStringLiteral("The outbox \"%1\" could not be created.").arg(outbox));
    // The outbox as its path leads (the user may have pointed it elsewhere).
    const Descriptor folder(::open(QFile::encodeName(outbox).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        const int error = errno;
        return Status::error(fileErrorCode(error), QStringLiteral("The outbox \"%1\" could not be opened. %2.")
                                                       .arg(outbox, fileErrorReason(error)));
    }
    const mode_t mode = newFileMode();
    for (ObjectId oid : oids) {
        const int position = m_db.positionOf(oid);
        if (position < 0)
            continue;
        const ContactRecord record(oid, m_db.storedAt(position));
        const QString base = safeFileBase(contactName(record));
        const QByteArray bytes = vcard::writeContacts(std::span<const ContactRecord>(&record, 1));
        TemporaryFile temporary;
        if (Status status = temporary.write(outbox, bytes, mode); !status)
            return Status::error(status.code(), QStringLiteral("The contact \"%1\" could not be sent: %2")
                                                    .arg(base, status.message()));
        QByteArray target;
        if (Status moved = moveUnique(folder.get(), outbox, QFile::encodeName(QFileInfo(temporary.path()).fileName()),
                                      folder.get(), outbox, QFile::encodeName(base + QStringLiteral(".vcf")), &target);
            !moved)
            return Status::error(moved.code(),
                                 QStringLiteral("The contact \"%1\" could not be sent: %2").arg(base, moved.message()));
        temporary.release();
        if (written)
            written->append(shownName(outbox, target));
    }
    return Status::ok();
}

Status InfraredFolder::storedReceipts(QStringList &batches)
{
    batches.clear();
    sqlite3 *db = m_db.handle();
    const QString failed = QStringLiteral("The receipts of received files could not be read");
    Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!table.isValid())
        return m_db.lastError(failed);
    table.bindText(1, QString::fromLatin1(ReceiptTable));
    const int rc = table.step();
    if (rc == SQLITE_DONE)
        return Status::ok(); // no receipt was ever stored
    if (rc != SQLITE_ROW)
        return m_db.lastError(failed);
    Statement all(db, "SELECT batch FROM infrared_receipts");
    if (!all.isValid())
        return m_db.lastError(failed);
    int step = SQLITE_ROW;
    while ((step = all.step()) == SQLITE_ROW)
        batches.append(all.columnText(0));
    if (step != SQLITE_DONE) {
        batches.clear();
        return m_db.lastError(failed);
    }
    return Status::ok();
}

void InfraredFolder::forgetReceipt(const QString &batch)
{
    // A receipt left behind does no harm: its batch folder is gone.
    static_cast<void>(m_db.transaction([&] {
        Statement remove(m_db.handle(), "DELETE FROM infrared_receipts WHERE batch = ?");
        if (!remove.isValid())
            return m_db.lastError(QStringLiteral("The receipt could not be removed"));
        remove.bindText(1, batch);
        return remove.step() == SQLITE_DONE ? Status::ok()
                                            : m_db.lastError(QStringLiteral("The receipt could not be removed"));
    }));
}

Status InfraredFolder::addWithReceipt(const QString &batch, const std::vector<QByteArray> &encoded)
{
    sqlite3 *db = m_db.handle();
    Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'infrared_receipts'");
    const int rc = table.isValid() ? table.step() : SQLITE_ERROR;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return m_db.lastError(QStringLiteral("The received contacts were not added"));
    if (rc == SQLITE_DONE) {
        // Made in a write of the store's own, so its commit is like any other.
        if (Status status = m_db.transaction([db] {
                return execSql(db, "CREATE TABLE IF NOT EXISTS infrared_receipts (batch TEXT PRIMARY KEY) "
                                   "WITHOUT ROWID");
            });
            !status)
            return status;
    }
    // The receipt goes in with the contacts, in their transaction.
    return m_db.addMany(encoded, [this, db, &batch] {
        Statement insert(db, "INSERT OR IGNORE INTO infrared_receipts(batch) VALUES (?)");
        if (!insert.isValid())
            return m_db.lastError(QStringLiteral("The received contacts were not added"));
        insert.bindText(1, batch);
        if (insert.step() != SQLITE_DONE)
            return m_db.lastError(QStringLiteral("The received contacts were not added"));
        return Status::ok();
    });
}


// One receive: the inbox and its folders open as descriptors, the report it
// fills, and its steps.
class InfraredFolder::Receive final
{
public:
    Receive(InfraredFolder &owner, ReceiveReport &report)
        : m_owner(owner), m_report(report), m_inboxPath(owner.m_root.inboxDir())
    {
    }
    Q_DISABLE_COPY_MOVE(Receive)

    Status run();

private:
    enum Folder { Staging, Received, Rejected, FolderCount };

    static const QByteArray &nameOf(Folder which);
    QString shown(Folder which) const { return shownName(m_inboxPath, nameOf(which)); }
    // Opens those of the three folders that are there; fails, in words that
    // name it, when one is there but is no real folder.
    Status openFolders();
    // The folder `which`, made when missing.
    Status folder(Folder which, int &fd);
    Status folderFailure(Folder which, int error) const;
    void removeStagingIfEmpty();
    // Finishes the batches a stopped receive left.
    Status recover();
    // Finishes one batch folder: `committed` when its receipt is stored.
    Status recoverBatch(const QByteArray &batch, bool committed);
    Status receiveFiles();
    // Looks at and reads the inbox file `name`: `contacts` gets its contacts
    // when it has some to receive; a file still being written is counted as
    // waiting, one that gives none is rejected.
    Status readEntry(const QByteArray &name, Descriptor &file, struct stat &read, vcard::ReadContacts &contacts);
    Status openBatch();
    // Renames `name` into the batch folder; `staged` false when the file
    // turned out to have changed since it was read (it then waits).
    Status stage(const QByteArray &name, const Descriptor &file, const struct stat &read, bool &staged);
    Status reject(int from, const QString &fromFolder, const QByteArray &name, const QString &why);
    // Whether the file `info` describes was modified within the settle time.
    bool isFresh(const struct stat &info) const;
    // Calls the step hook; false (and the receive stopped) when it says stop.
    bool step(ReceiveStep at);
    static Status stopped() { return Status::ioError(QStringLiteral("The receive was stopped.")); }

    InfraredFolder &m_owner;
    ReceiveReport &m_report;
    const QString m_inboxPath;
    Descriptor m_inbox;
    Descriptor m_folders[FolderCount];
    QByteArray m_batchName;
    QString m_batchShown;
    Descriptor m_batch;
    bool m_stopped = false;
};

const QByteArray &InfraredFolder::Receive::nameOf(Folder which)
{
    switch (which) {
    case Staging:
        return StagingName;
    case Received:
        return ReceivedName;
    default:
        return RejectedName;
    }
}

Status InfraredFolder::Receive::folderFailure(Folder which, int error) const
{
    if (error == ELOOP || error == ENOTDIR)
        return Status::ioError(QStringLiteral("The folder \"%1\" is not a real folder (%2); nothing was received.")
                                   .arg(shown(which), entryKind(m_inbox.get(), nameOf(which))));
    return Status::error(fileErrorCode(error), QStringLiteral("The folder \"%1\" could not be opened. %2.")
                                                   .arg(shown(which), fileErrorReason(error)));
}

Status InfraredFolder::Receive::openFolders()
{
    for (Folder which : {Staging, Received, Rejected}) {
        const int error = openFolderAt(m_inbox.get(), nameOf(which), m_folders[which]);
        if (error != 0 && error != ENOENT)
            return folderFailure(which, error);
    }
    return Status::ok();
}

Status InfraredFolder::Receive::folder(Folder which, int &fd)
{
    fd = -1;
    if (!m_folders[which].isOpen()) {
        if (::mkdirat(m_inbox.get(), nameOf(which).constData(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            return Status::error(fileErrorCode(error), QStringLiteral("The folder \"%1\" could not be created. %2.")
                                                           .arg(shown(which), fileErrorReason(error)));
        }
        syncFolder(m_inbox.get());
        if (const int error = openFolderAt(m_inbox.get(), nameOf(which), m_folders[which]); error != 0)
            return folderFailure(which, error);
    }
    fd = m_folders[which].get();
    return Status::ok();
}

void InfraredFolder::Receive::removeStagingIfEmpty()
{
    // Never follows a link, and removes only an empty folder.
    if (m_folders[Staging].isOpen() && ::unlinkat(m_inbox.get(), StagingName.constData(), AT_REMOVEDIR) == 0) {
        m_folders[Staging].close();
        syncFolder(m_inbox.get());
    }
}

bool InfraredFolder::Receive::isFresh(const struct stat &info) const
{
    const qint64 settle = std::chrono::nanoseconds(m_owner.m_settle).count();
    if (settle <= 0)
        return false;
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 age = nanoseconds(now) - nanoseconds(info.st_mtim);
    return age < settle && age > -FutureLimitNs;
}

bool InfraredFolder::Receive::step(ReceiveStep at)
{
    if (m_owner.m_stepHook && !m_owner.m_stepHook(at))
        m_stopped = true;
    return !m_stopped;
}

Status InfraredFolder::Receive::run()
{
    // The inbox as its path leads: the user may point it at a synced folder
    // through a link of their own. Nothing inside it is followed.
    const QByteArray inboxPath = QFile::encodeName(m_inboxPath);
    m_inbox = Descriptor(::open(inboxPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_inbox.isOpen()) {
        const int error = errno;
        if (error == ENOENT)
            return Status::ok();
        if (error == ENOTDIR)
            return Status::ioError(QStringLiteral("The inbox \"%1\" is not a folder.").arg(m_inboxPath));
        return Status::error(fileErrorCode(error), QStringLiteral("The inbox \"%1\" cannot be read. %2.")
                                                       .arg(m_inboxPath, fileErrorReason(error)));
    }
    if (::faccessat(m_inbox.get(), ".", R_OK | X_OK, 0) != 0)
        return Status::error(Status::Code::AccessDenied,
                             QStringLiteral("The inbox \"%1\" cannot be read.").arg(m_inboxPath));
    // One receive at a time on an inbox (another program on the same data
    // root): the steps below are safe against a stop, not against a second
    // receive moving the same files. The lock goes with the descriptor.
    if (::flock(m_inbox.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return Status::error(Status::Code::Busy,
                             QStringLiteral("Another program is receiving from the inbox \"%1\" now.").arg(m_inboxPath));
    // A store that cannot take the contacts: nothing is touched.
    if (m_owner.m_db.isReadOnly())
        return Status::error(Status::Code::ReadOnly, m_owner.m_db.readOnlyNotice());
    if (Status status = openFolders(); !status)
        return status;
    if (Status status = recover(); !status)
        return status;
    return receiveFiles();
}

Status InfraredFolder::Receive::recover()
{
    if (!m_folders[Staging].isOpen())
        return Status::ok();
    QList<QByteArray> names;
    if (const int error = folderEntries(m_folders[Staging].get(), names); error != 0)
        return Status::error(fileErrorCode(error), QStringLiteral("The folder \"%1\" could not be read. %2.")
                                                       .arg(shown(Staging), fileErrorReason(error)));
    QStringList receipts;
    if (Status status = m_owner.storedReceipts(receipts); !status)
        return Status::error(status.code(), QStringLiteral("Files of an earlier receive could not be finished: %1")
                                                .arg(status.message()));
    for (const QByteArray &name : std::as_const(names)) {
        if (!isBatchId(name))
            continue; // not ours
        if (Status status = recoverBatch(name, receipts.contains(QString::fromLatin1(name))); !status)
            return status;
    }
    // A receipt whose batch folder is gone belongs to a batch that was
    // finished (a batch folder is on disk before its receipt is committed,
    // and removed only once emptied).
    for (const QString &receipt : std::as_const(receipts)) {
        if (!names.contains(receipt.toLatin1()))
            m_owner.forgetReceipt(receipt);
    }
    removeStagingIfEmpty();
    return Status::ok();
}

Status InfraredFolder::Receive::recoverBatch(const QByteArray &batchName, bool committed)
{
    const int staging = m_folders[Staging].get();
    const QString batchShown = shownName(shown(Staging), batchName);
    Descriptor batch;
    if (const int error = openFolderAt(staging, batchName, batch); error != 0) {
        if (error == ELOOP || error == ENOTDIR || error == ENOENT)
            return Status::ok(); // not a real folder: not a batch, left alone
        return Status::error(fileErrorCode(error), QStringLiteral("The folder \"%1\" could not be opened. %2.")
                                                       .arg(batchShown, fileErrorReason(error)));
    }
    const QString batchId = QString::fromLatin1(batchName);
    int destination = m_inbox.get();
    QString destinationShown = m_inboxPath;
    if (committed) {
        if (Status status = folder(Received, destination); !status)
            return status;
        destinationShown = shown(Received);
    }
    QList<QByteArray> files;
    if (const int error = folderEntries(batch.get(), files); error != 0)
        return Status::error(fileErrorCode(error), QStringLiteral("The folder \"%1\" could not be read. %2.")
                                                       .arg(batchShown, fileErrorReason(error)));
    for (const QByteArray &file : std::as_const(files)) {
        // Only regular files were staged; anything else is not ours to move.
        struct stat info = {};
        if (::fstatat(batch.get(), file.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (Status status = moveUnique(batch.get(), batchShown, file, destination, destinationShown); !status)
            return status;
        if (!step(ReceiveStep::FileMovedOn))
            return stopped();
    }
    // Removed only when empty: what was left alone keeps it, and its receipt.
    if (::unlinkat(staging, batchName.constData(), AT_REMOVEDIR) == 0) {
        syncFolder(staging);
        if (!step(ReceiveStep::BatchRemoved))
            return stopped();
        if (committed)
            m_owner.forgetReceipt(batchId);
    }
    return Status::ok();
}

Status InfraredFolder::Receive::reject(int from, const QString &fromFolder, const QByteArray &name, const QString &why)
{
    int rejected = -1;
    if (Status status = folder(Rejected, rejected); !status)
        return status;
    if (Status status = moveUnique(from, fromFolder, name, rejected, shown(Rejected)); !status)
        return status;
    m_report.rejected.append(QFile::decodeName(name) + QStringLiteral(": ") + why);
    return step(ReceiveStep::FileRejected) ? Status::ok() : stopped();
}

Status InfraredFolder::Receive::readEntry(const QByteArray &name, Descriptor &file, struct stat &read,
                                          vcard::ReadContacts &contacts)
{
    const int inbox = m_inbox.get();
    struct stat info = {};
    if (::fstatat(inbox, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
        return Status::ok(); // gone meanwhile, or a folder named *.vcf: not ours to move
    if (!S_ISREG(info.st_mode))
        return reject(inbox, m_inboxPath, name, QStringLiteral("it is not a regular file (a link, say) and was not read"));
    // Read in the inbox, through one descriptor that sees the file before and
    // after the read.
    const QString shownFile = shownName(m_inboxPath, name);
    QString why;
    if (Status opened = openForReadingAt(inbox, name, shownFile, FollowLinks::No, file, &why); !opened) {
        const bool gone = ::fstatat(inbox, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0;
        return gone ? Status::ok() : reject(inbox, m_inboxPath, name, why);
    }
    struct stat before = {};
    if (::fstat(file.get(), &before) != 0 || isFresh(before)) {
        m_report.filesWaiting += 1;
        return Status::ok();
    }
    QByteArray bytes;
    if (!readOpenFile(file.get(), shownFile, MaxVCardFileSize, bytes, &why))
        return reject(inbox, m_inboxPath, name, why);
    if (::fstat(file.get(), &read) != 0 || !sameContent(before, read)) {
        m_report.filesWaiting += 1; // written to while it was read
        return Status::ok();
    }
    contacts = vcard::readContacts(bytes);
    if (!contacts.contacts.empty())
        return Status::ok();
    return reject(inbox, m_inboxPath, name,
                  contacts.skippedCards > 0 || !contacts.problems.isEmpty() ? QStringLiteral("no card in it could be read")
                                                                            : QStringLiteral("it holds no contact"));
}

Status InfraredFolder::Receive::openBatch()
{
    int staging = -1;
    if (Status status = folder(Staging, staging); !status)
        return status;
    m_batchShown = shownName(shown(Staging), m_batchName);
    if (::mkdirat(staging, m_batchName.constData(), 0777) != 0) {
        const int error = errno;
        return Status::error(fileErrorCode(error), QStringLiteral("The folder \"%1\" could not be created. %2.")
                                                       .arg(m_batchShown, fileErrorReason(error)));
    }
    if (const int error = openFolderAt(staging, m_batchName, m_batch); error != 0)
        return Status::error(fileErrorCode(error), QStringLiteral("The folder \"%1\" could not be opened. %2.")
                                                       .arg(m_batchShown, fileErrorReason(error)));
    return Status::ok();
}

Status InfraredFolder::Receive::stage(const QByteArray &name, const Descriptor &file, const struct stat &read,
                                      bool &staged)
{
    staged = false;
    if (!m_batch.isOpen()) {
        if (Status status = openBatch(); !status)
            return status;
    }
    const int inbox = m_inbox.get();
    if (const int error = renameNoReplaceAt(inbox, name, m_batch.get(), name); error != 0)
        return Status::error(fileErrorCode(error), QStringLiteral("The file \"%1\" could not be moved for receiving. %2.")
                                                       .arg(shownName(m_inboxPath, name), fileErrorReason(error)));
    // What was staged must be what was read: a file replaced or written to
    // meanwhile goes back to wait.
    struct stat there = {};
    struct stat now = {};
    staged = ::fstatat(m_batch.get(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
             && there.st_dev == read.st_dev && there.st_ino == read.st_ino && ::fstat(file.get(), &now) == 0
             && sameContent(read, now);
    if (staged)
        return step(ReceiveStep::FileStaged) ? Status::ok() : stopped();
    m_report.filesWaiting += 1;
    return moveUnique(m_batch.get(), m_batchShown, name, inbox, m_inboxPath);
}

Status InfraredFolder::Receive::receiveFiles()
{
    const int inbox = m_inbox.get();
    QList<QByteArray> entries;
    if (const int error = folderEntries(inbox, entries); error != 0)
        return Status::error(fileErrorCode(error), QStringLiteral("The inbox \"%1\" cannot be read. %2.")
                                                       .arg(m_inboxPath, fileErrorReason(error)));
    QList<std::pair<QString, QByteArray>> files; // shown name, name on disk
    for (const QByteArray &native : std::as_const(entries)) {
        const QString name = QFile::decodeName(native);
        if (isVCardName(name))
            files.append({name, native});
    }
    if (files.isEmpty())
        return Status::ok();
    // By code units: the same order on every machine.
    std::sort(files.begin(), files.end());

    m_batchName = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    struct Staged
    {
        QByteArray name;
        int contacts;
        int skipped;
    };
    std::vector<Staged> staged;
    std::vector<QByteArray> encoded;
    Status status;
    for (const auto &[shown, name] : std::as_const(files)) {
        Descriptor file;
        struct stat read = {};
        vcard::ReadContacts contacts;
        status = readEntry(name, file, read, contacts);
        bool isStaged = false;
        if (status && !contacts.contacts.empty())
            status = stage(name, file, read, isStaged);
        if (m_stopped)
            return status; // as a killed program: nothing more
        if (!status)
            break;
        if (isStaged) {
            staged.push_back(Staged{name, static_cast<int>(contacts.contacts.size()), contacts.skippedCards});
            for (const ContactRecord &record : contacts.contacts)
                encoded.push_back(record.encoded());
        }
    }
    const int staging = m_folders[Staging].get();
    if (status && !staged.empty()) {
        // The staging renames reach the disk before the receipt can: a
        // receipt never stands for files the inbox still shows.
        syncFolder(m_batch.get());
        syncFolder(staging);
        syncFolder(inbox);
        status = m_owner.addWithReceipt(QString::fromLatin1(m_batchName), encoded);
    }
    encoded.clear();
    if (!status || staged.empty()) {
        // Nothing was added: the staged files go back to wait for the next try.
        for (const Staged &file : staged)
            static_cast<void>(moveUnique(m_batch.get(), m_batchShown, file.name, inbox, m_inboxPath));
        if (m_batch.isOpen() && ::unlinkat(staging, m_batchName.constData(), AT_REMOVEDIR) == 0)
            syncFolder(staging);
        removeStagingIfEmpty();
        return status;
    }
    if (!step(ReceiveStep::Committed))
        return stopped();
    int received = -1;
    bool allMoved = folder(Received, received).isOk();
    for (const Staged &file : staged) {
        m_report.filesReceived += 1;
        m_report.contactsAdded += file.contacts;
        m_report.cardsSkipped += file.skipped;
        // A file that cannot move now is moved by the next receive (its
        // batch's receipt is stored), never received again.
        if (!allMoved || !moveUnique(m_batch.get(), m_batchShown, file.name, received, shown(Received))) {
            allMoved = false;
            continue;
        }
        if (!step(ReceiveStep::FileMovedOn))
            return stopped();
    }
    // The moves are on disk (moveUnique flushed both folders); the emptied
    // batch folder goes, and only then its receipt.
    if (allMoved && ::unlinkat(staging, m_batchName.constData(), AT_REMOVEDIR) == 0) {
        syncFolder(staging);
        if (!step(ReceiveStep::BatchRemoved))
            return stopped();
        m_owner.forgetReceipt(QString::fromLatin1(m_batchName));
    }
    removeStagingIfEmpty();
    return Status::ok();
}

Status InfraredFolder::receive(ReceiveReport &report)
{
    report = ReceiveReport();
    Receive receive(*this, report);
    return receive.run();
}

} // namespace device
