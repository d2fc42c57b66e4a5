#include "device/InfraredFolder.h"

#include "data/FileAs.h"
#include "device/ContactsDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <span>
#include <sys/stat.h>

namespace device {

namespace {

constexpr int MaxBaseLength = 100;
// The longest file name most file systems take, in bytes.
constexpr qsizetype MaxNameBytes = 255;
// A clash beyond this many numbered names is taken for a fault, not a crowd.
constexpr int MaxNumberedNames = 100000;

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

// Moves `from` into `folder` (made when missing) as `name`, or the first free
// numbered form of it; `movedTo` gets the path. Never replaces a file.
Status moveUnique(const QString &from, const QString &folder, const QString &name, QString *movedTo = nullptr)
{
    if (!QDir().mkpath(folder))
        return Status::ioError(QStringLiteral("The folder \"%1\" could not be created.").arg(folder));
    for (int n = 1; n <= MaxNumberedNames; ++n) {
        const QString target = folder + QLatin1Char('/') + numberedName(name, n);
        const int error = renameNoReplace(from, target);
        if (error == 0) {
            syncFolder(folder);
            if (movedTo)
                *movedTo = target;
            return Status::ok();
        }
        if (error != EEXIST)
            return Status::error(fileErrorCode(error), QStringLiteral("The file \"%1\" could not be moved to \"%2\". %3.")
                                                           .arg(from, folder, fileErrorReason(error)));
    }
    return Status::ioError(QStringLiteral("The file \"%1\" could not be moved to \"%2\": too many files of that name.")
                               .arg(from, folder));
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
    if (Status status = readFile(path, MaxVCardFileSize, bytes, follow, &why); !status)
        return Status::error(status.code(), QStringLiteral("The file \"%1\" was not imported: %2.").arg(path, why));
    out = vcard::readContacts(bytes);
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
        QString target;
        if (Status moved = moveUnique(temporary.path(), outbox, base + QStringLiteral(".vcf"), &target); !moved)
            return Status::error(moved.code(),
                                 QStringLiteral("The contact \"%1\" could not be sent: %2").arg(base, moved.message()));
        temporary.release();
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
            if (const int error = renameNoReplace(source, path); error != 0) {
                failure = Status::error(fileErrorCode(error),
                                        QStringLiteral("The file \"%1\" could not be moved for receiving. %2.")
                                            .arg(source, fileErrorReason(error)));
            } else {
                QByteArray bytes;
                QString why;
                if (!readFile(path, MaxVCardFileSize, bytes, FollowLinks::No, &why)) {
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
