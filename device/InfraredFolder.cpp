#include "device/InfraredFolder.h"

#include "data/FileAs.h"
#include "device/ContactsDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace device {

namespace {

constexpr int MaxBaseLength = 100;
// The longest file name most file systems take, in bytes.
constexpr qsizetype MaxNameBytes = 255;
// A clash beyond this many numbered names is taken for a fault, not a crowd.
constexpr int MaxNumberedNames = 100000;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

bool isVCardName(const QString &name)
{
    return !name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive);
}

// `base` cut (never inside a surrogate pair) until base + tail fits a file name.
QString fitName(QString base, const QString &tail)
{
    while (!base.isEmpty() && (base + tail).toUtf8().size() > MaxNameBytes) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + tail;
}

// The n-th name for a file called `name` in a folder: n == 1 the name itself,
// else "base (n).ext".
QString numberedName(const QString &name, int n)
{
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return fitName(base, QStringLiteral(" (%1)").arg(n) + extension);
}

// Renames `from` to `to` unless something is at `to` (errno EEXIST then).
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = nativePath(from);
    const QByteArray target = nativePath(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system without that rename: a hard link also refuses an
    // existing name.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor hard links (some network and removable file systems): look, then
    // rename. Only a program racing us for the same name could lose here.
    struct stat info = {};
    if (::lstat(target.constData(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves `from` into `folder` (made when missing) as `name`, or the first free
// numbered form of it; `movedTo` gets the path. Never replaces a file.
Status moveUnique(const QString &from, const QString &folder, const QString &name, QString *movedTo = nullptr)
{
    if (!QDir().mkpath(folder))
        return Status::ioError(QStringLiteral("The folder \"%1\" could not be created.").arg(folder));
    for (int n = 1; n <= MaxNumberedNames; ++n) {
        const QString target = folder + QLatin1Char('/') + numberedName(name, n);
        if (renameNoReplace(from, target)) {
            syncFolder(folder);
            if (movedTo)
                *movedTo = target;
            return Status::ok();
        }
        if (errno != EEXIST)
            return Status::ioError(QStringLiteral("The file \"%1\" could not be moved to \"%2\": %3.")
                                       .arg(from, folder, errnoText(errno)));
    }
    return Status::ioError(QStringLiteral("The file \"%1\" could not be moved to \"%2\": too many files of that name.")
                               .arg(from, folder));
}

// A new temporary file in `folder` holding `bytes`, flushed to disk; its path
// in `path`. The file is made with the permissions the user's umask gives.
Status writeTemporary(const QString &folder, const QByteArray &bytes, QString &path, mode_t mode = 0666)
{
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        path = folder + QStringLiteral("/.telvane-%1.tmp")
                            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Status::ioError(
            QStringLiteral("A file could not be written in the folder \"%1\": %2.").arg(folder, errnoText(errno)));
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        done += n;
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(nativePath(path).constData());
        const Status::Code code = error == ENOSPC || error == EDQUOT ? Status::Code::DiskFull : Status::Code::IoError;
        return Status::error(code, QStringLiteral("A file could not be written in the folder \"%1\": %2.")
                                       .arg(folder, errnoText(error)));
    }
    return Status::ok();
}

// Reads the whole file at `path` into `bytes`; on failure, the reason (no
// file name) in `why`.
bool readWhole(const QString &path, FollowLinks follow, QByteArray &bytes, QString &why)
{
    bytes.clear();
    // O_NONBLOCK: opening a pipe must not wait for a writer (it is refused
    // below as not a regular file).
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    if (follow == FollowLinks::No)
        flags |= O_NOFOLLOW;
    const int fd = ::open(nativePath(path).constData(), flags);
    if (fd < 0) {
        if (errno == ENOENT)
            why = QStringLiteral("there is no such file");
        else if (errno == ELOOP)
            why = QStringLiteral("it is a link, not a file, and was not read");
        else
            why = QStringLiteral("it could not be opened: %1").arg(errnoText(errno));
        return false;
    }
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok)
        why = QStringLiteral("it could not be looked at: %1").arg(errnoText(errno));
    else if (!S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder, not a file")
                                    : QStringLiteral("it is not a regular file and was not read");
        ok = false;
    } else if (info.st_size > MaxVCardFileSize) {
        why = QStringLiteral("it is larger than %1 MiB and was not read").arg(MaxVCardFileSize / (1024 * 1024));
        ok = false;
    }
    if (ok) {
        // Read at most one byte more than allowed, so a file that grew since
        // the look above is still refused, never read without bound.
        bytes.resize(static_cast<qsizetype>(info.st_size) + 1);
        qsizetype done = 0;
        while (ok) {
            if (done == bytes.size()) {
                if (bytes.size() > MaxVCardFileSize)
                    break;
                bytes.resize(std::min<qsizetype>(bytes.size() * 2, MaxVCardFileSize + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = QStringLiteral("it could not be read: %1").arg(errnoText(errno));
                ok = false;
            } else if (n == 0) {
                break;
            } else {
                done += n;
            }
        }
        bytes.truncate(done);
        if (ok && done > MaxVCardFileSize) {
            why = QStringLiteral("it is larger than %1 MiB and was not read").arg(MaxVCardFileSize / (1024 * 1024));
            ok = false;
        }
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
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

bool isBatchId(const QString &name)
{
    if (name.size() != 32)
        return false;
    for (QChar c : name) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

} // namespace

Status readVCardFile(const QString &path, vcard::ReadContacts &out, FollowLinks follow)
{
    out = vcard::ReadContacts();
    QByteArray bytes;
    QString why;
    if (!readWhole(path, follow, bytes, why))
        return Status::ioError(QStringLiteral("The file \"%1\" was not imported: %2.").arg(path, why));
    out = vcard::readContacts(bytes);
    return Status::ok();
}

Status writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    struct stat old = {};
    const bool existed = ::stat(nativePath(path).constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return Status::ioError(QStringLiteral("The file \"%1\" could not be written: it is a folder.").arg(path));
    QString temporary;
    if (Status status = writeTemporary(folder, bytes, temporary); !status)
        return Status::error(status.code(),
                             QStringLiteral("The file \"%1\" could not be written: %2").arg(path, status.message()));
    if (existed)
        ::chmod(nativePath(temporary).constData(), old.st_mode & 07777);
    if (::rename(nativePath(temporary).constData(), nativePath(path).constData()) != 0) {
        const int error = errno;
        ::unlink(nativePath(temporary).constData());
        return Status::ioError(QStringLiteral("The file \"%1\" could not be written: %2.").arg(path, errnoText(error)));
    }
    syncFolder(folder);
    return Status::ok();
}

QString safeFileBase(const QString &wanted)
{
    QString name;
    name.reserve(wanted.size());
    for (QChar c : wanted.trimmed()) {
        const char16_t u = c.unicode();
        const bool bad = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == u'/' || u == u'\\' || u == u'<'
                         || u == u'>' || u == u':' || u == u'"' || u == u'|' || u == u'?' || u == u'*'
                         || u == 0x2028 || u == 0x2029;
        name.append(bad ? QChar(u'_') : c);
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
    // Room for " (NNN).vcf" within a file name's bytes.
    name = fitName(name, QStringLiteral(" (99999).vcf"));
    name.chop(QStringLiteral(" (99999).vcf").size());
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Contact") : name;
}

InfraredFolder::InfraredFolder(DataRoot root, ContactsDatabase &database) : m_root(std::move(root)), m_db(database) {}

QString InfraredFolder::receivedDir() const { return m_root.inboxDir() + QStringLiteral("/Received"); }
QString InfraredFolder::rejectedDir() const { return m_root.inboxDir() + QStringLiteral("/Rejected"); }
QString InfraredFolder::stagingDir() const { return m_root.inboxDir() + QStringLiteral("/.receiving"); }

Status InfraredFolder::send(const QList<ObjectId> &oids, QStringList *written)
{
    const QString outbox = m_root.outboxDir();
    if (!QDir().mkpath(outbox))
        return Status::ioError(QStringLiteral("The outbox \"%1\" could not be created.").arg(outbox));
    for (ObjectId oid : oids) {
        const int position = m_db.positionOf(oid);
        if (position < 0)
            continue;
        const ContactRecord record(oid, m_db.storedAt(position));
        const QString base = safeFileBase(contactName(record));
        const QByteArray bytes = vcard::writeContacts(std::span<const ContactRecord>(&record, 1));
        QString temporary;
        if (Status status = writeTemporary(outbox, bytes, temporary); !status)
            return Status::error(status.code(), QStringLiteral("The contact \"%1\" could not be sent: %2")
                                                    .arg(base, status.message()));
        QString target;
        const Status moved = moveUnique(temporary, outbox, base + QStringLiteral(".vcf"), &target);
        if (!moved) {
            ::unlink(nativePath(temporary).constData());
            return Status::ioError(
                QStringLiteral("The contact \"%1\" could not be sent: %2").arg(base, moved.message()));
        }
        if (written)
            written->append(target);
    }
    return Status::ok();
}

Status InfraredFolder::receiptStored(const QString &batch, bool &stored)
{
    stored = false;
    sqlite3 *db = m_db.handle();
    Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!table.isValid())
        return m_db.lastError(QStringLiteral("The receipts of received files could not be read"));
    table.bindText(1, QString::fromLatin1(ReceiptTable));
    const int rc = table.step();
    if (rc == SQLITE_DONE)
        return Status::ok(); // no receipt was ever stored
    if (rc != SQLITE_ROW)
        return m_db.lastError(QStringLiteral("The receipts of received files could not be read"));
    Statement find(db, "SELECT 1 FROM infrared_receipts WHERE batch = ?");
    if (!find.isValid())
        return m_db.lastError(QStringLiteral("The receipts of received files could not be read"));
    find.bindText(1, batch);
    const int found = find.step();
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return m_db.lastError(QStringLiteral("The receipts of received files could not be read"));
    stored = found == SQLITE_ROW;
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

Status InfraredFolder::recoverBatches()
{
    const QString staging = stagingDir();
    if (!QFileInfo(staging).isDir())
        return Status::ok();
    for (const QString &batch : entriesOf(staging)) {
        const QString batchDir = staging + QLatin1Char('/') + batch;
        if (!QFileInfo(batchDir).isDir() || QFileInfo(batchDir).isSymLink())
            continue;
        bool committed = false;
        if (isBatchId(batch)) {
            if (Status status = receiptStored(batch, committed); !status)
                return Status::error(status.code(),
                                     QStringLiteral("Files of an earlier receive could not be finished: %1")
                                         .arg(status.message()));
        }
        const QString destination = committed ? receivedDir() : m_root.inboxDir();
        for (const QString &name : entriesOf(batchDir)) {
            if (Status status = moveUnique(batchDir + QLatin1Char('/') + name, destination, name); !status)
                return status;
        }
        if (QDir().rmdir(batchDir) && committed)
            forgetReceipt(batch);
    }
    QDir().rmdir(staging); // only when empty
    return Status::ok();
}

Status InfraredFolder::receive(ReceiveReport &report)
{
    report = ReceiveReport();
    const QString inbox = m_root.inboxDir();
    const QFileInfo inboxInfo(inbox);
    if (!inboxInfo.exists())
        return Status::ok();
    if (!inboxInfo.isDir())
        return Status::ioError(QStringLiteral("The inbox \"%1\" is not a folder.").arg(inbox));
    if (!inboxInfo.isReadable() || !inboxInfo.isExecutable())
        return Status::error(Status::Code::AccessDenied,
                             QStringLiteral("The inbox \"%1\" cannot be read.").arg(inbox));
    // A store that cannot take the contacts: nothing is touched.
    if (m_db.isReadOnly())
        return Status::error(Status::Code::ReadOnly, m_db.readOnlyNotice());
    if (Status status = recoverBatches(); !status)
        return status;

    QStringList names;
    for (const QString &name : entriesOf(inbox)) {
        if (isVCardName(name))
            names.append(name);
    }
    if (names.isEmpty())
        return Status::ok();
    names.sort(); // by code units: the same order on every machine

    const QString batch = QUuid::createUuid().toString(QUuid::Id128);
    const QString batchDir = stagingDir() + QLatin1Char('/') + batch;
    if (!QDir().mkpath(batchDir))
        return Status::ioError(QStringLiteral("The folder \"%1\" could not be created.").arg(batchDir));

    struct Staged
    {
        QString name;
        QString path;
        int contacts;
        int skipped;
    };
    std::vector<Staged> staged;
    std::vector<QByteArray> encoded;
    Status failure;
    auto reject = [&](const QString &from, const QString &name, const QString &why) {
        if (Status status = moveUnique(from, rejectedDir(), name); !status) {
            failure = status;
            return;
        }
        report.rejected.append(name + QStringLiteral(": ") + why);
    };
    for (const QString &name : std::as_const(names)) {
        const QString source = inbox + QLatin1Char('/') + name;
        struct stat info = {};
        if (::lstat(nativePath(source).constData(), &info) != 0)
            continue; // gone meanwhile
        if (S_ISDIR(info.st_mode))
            continue; // a folder named *.vcf is not ours to move
        if (!S_ISREG(info.st_mode)) {
            reject(source, name, QStringLiteral("it is not a regular file (a link, say) and was not read"));
        } else {
            const QString path = batchDir + QLatin1Char('/') + name;
            if (!renameNoReplace(source, path)) {
                failure = Status::ioError(QStringLiteral("The file \"%1\" could not be moved for receiving: %2.")
                                              .arg(source, errnoText(errno)));
            } else {
                QByteArray bytes;
                QString why;
                if (!readWhole(path, FollowLinks::No, bytes, why)) {
                    reject(path, name, why);
                } else {
                    vcard::ReadContacts read = vcard::readContacts(bytes);
                    bytes = QByteArray();
                    if (read.contacts.empty()) {
                        reject(path, name,
                               read.skippedCards > 0 || !read.problems.isEmpty()
                                   ? QStringLiteral("no card in it could be read")
                                   : QStringLiteral("it holds no contact"));
                    } else {
                        staged.push_back(Staged{name, path, static_cast<int>(read.contacts.size()), read.skippedCards});
                        for (const ContactRecord &record : read.contacts)
                            encoded.push_back(record.encoded());
                    }
                }
            }
        }
        if (!failure.isOk())
            break;
    }

    Status status = failure;
    if (status && !staged.empty())
        status = addWithReceipt(batch, encoded);
    encoded.clear();
    if (!status) {
        // Nothing was added: the staged files go back to wait for the next try.
        for (const Staged &file : staged)
            static_cast<void>(moveUnique(file.path, inbox, file.name));
        if (QDir().rmdir(batchDir))
            QDir().rmdir(stagingDir());
        return status;
    }
    bool allMoved = true;
    for (const Staged &file : staged) {
        report.filesReceived += 1;
        report.contactsAdded += file.contacts;
        report.cardsSkipped += file.skipped;
        // A file that cannot move now is moved by the next receive (its
        // batch's receipt is stored), never received again.
        if (!moveUnique(file.path, receivedDir(), file.name))
            allMoved = false;
    }
    if (allMoved && QDir().rmdir(batchDir)) {
        QDir().rmdir(stagingDir());
        if (!staged.empty())
            forgetReceipt(batch);
    }
    return Status::ok();
}

} // namespace device
