/*
 * Reads and writes whole files through POSIX calls and turns failures into a Status with a
 * sentence fit to show and, on request, the bare reason. A read by path opens a descriptor first,
 * then checks and reads that descriptor within a byte bound. Replacing or creating a regular file
 * goes through a synced temporary file in the target's folder and a rename, so the target holds
 * the old bytes or the new ones and not a mixture. The lower helpers return plain error numbers, 0
 * for success, which the outer ones turn into words and status codes. Descriptor and TemporaryFile
 * clean up on early returns.
 */
#include "device/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device {

namespace {

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// A bound in the largest unit that states it whole: "64 MiB", "256 KiB",
// "1000 bytes".
QString boundText(qint64 bytes)
{
    // 1048576 gives "1 MiB", 1572864 is no whole number of MiB and gives "1536 KiB", and 1500
    // stays "1500 bytes". Zero falls through to "0 bytes".
    constexpr qint64 KiB = 1024;
    constexpr qint64 MiB = KiB * KiB;
    if (bytes >= MiB && bytes % MiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / MiB);
    if (bytes >= KiB && bytes % KiB == 0)
        return QStringLiteral("%1 KiB").arg(bytes / KiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// `reason` may be null; it gets the bare cause, so a caller can set it into a sentence of its own.
Status readFailure(const QString &path, Status::Code code, const QString &why, QString *reason)
{
    if (reason)
        *reason = why;
    return Status::error(code, QStringLiteral("The file \"%1\" could not be read: %2.").arg(path, why));
}

Status readFailure(const QString &path, int error, QString *reason)
{
    return readFailure(path, fileErrorCode(error), fileErrorReason(error), reason);
}

// Here the cause stands as a sentence of its own, so its texts begin with a capital, while
// readFailure puts it after a colon.
Status writeFailure(const QString &path, Status::Code code, const QString &why, QString *reason)
{
    if (reason)
        *reason = why;
    return Status::error(code, QStringLiteral("The file \"%1\" could not be written. %2.").arg(path, why));
}

Status writeFailure(const QString &path, int error, QString *reason)
{
    return writeFailure(path, fileErrorCode(error), fileErrorReason(error), reason);
}

// What a read does with a file longer than its bound.
enum class OverBound { Refuse, Cut };

// O_NONBLOCK keeps the open of a pipe without a writer from hanging until readOpened can refuse
// it. O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
// descriptor out of programs started later.
constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

Status openForReadingAt(int folder, const QByteArray &name, const QString &shownPath, FollowLinks follow,
                        Descriptor &file, QString *reason)
{
    if (reason)
        reason->clear();
    // O_NOFOLLOW looks at the last part of the path alone; links among the folders before it are
    // still followed.
    const int flags = follow == FollowLinks::No ? ReadFlags | O_NOFOLLOW : ReadFlags;
    file = Descriptor(::openat(folder, name.constData(), flags));
    if (file.isOpen())
        return Status::ok();
    const int error = errno;
    if (error == ENOENT)
        return readFailure(shownPath, Status::Code::NotFound, QStringLiteral("there is no such file"), reason);
    // With O_NOFOLLOW this is how the open reports a link at the end of the path. When links are
    // followed the same number means too many of them, and the general words below serve.
    if (error == ELOOP && follow == FollowLinks::No)
        return readFailure(shownPath, Status::Code::NotFound,
                           QStringLiteral("it is a link, not a file, and was not read"), reason);
    return readFailure(shownPath, error, reason);
}

namespace {

// Reads the regular file open as `fd`; the work of readFile, readFileStart
// and readOpenFile once the file is open.
Status readOpened(int fd, const QString &path, qint64 maxBytes, OverBound over, QByteArray &bytes, bool &more,
                  QString *reason)
{
    bytes.clear();
    more = false;
    if (reason)
        reason->clear();
    // Room for the one byte past the bound that tells whether the file goes on.
    const qsizetype bound = static_cast<qsizetype>(std::clamp<qint64>(maxBytes, 0, std::numeric_limits<qsizetype>::max() - 1));

    // Asks the open descriptor and not the path, so what is checked is what gets read even if the
    // name is given to another file meanwhile.
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return readFailure(path, errno, reason);
    // Opening a folder for reading succeeds, so it has to be turned away here.
    if (S_ISDIR(info.st_mode))
        return readFailure(path, Status::Code::NotFound, QStringLiteral("it is a folder, not a file"), reason);
    if (!S_ISREG(info.st_mode))
        return readFailure(path, Status::Code::NotFound, QStringLiteral("it is not a regular file and was not read"),
                           reason);
    const QString tooLarge = QStringLiteral("it is larger than %1 and was not read").arg(boundText(bound));
    // Spares reading a file known to be too long. The size may be out of date, or 0 for files such
    // as those in /proc, so the bytes actually read are counted again below.
    if (over == OverBound::Refuse && info.st_size > bound)
        return readFailure(path, Status::Code::InvalidArgument, tooLarge, reason);

    // The buffer starts at the size the file has now, one byte more to see it
    // grow, and grows only if the file does, up to the byte past the bound.
    const qsizetype size = info.st_size > 0 ? static_cast<qsizetype>(std::min<qint64>(info.st_size, bound)) : 0;
    // A 10-byte file gets 11 bytes of room: one read fills 10 and the next returns 0, the end. If
    // the size says 0 but 300 bytes come and the bound is 100, the buffer grows 1, 2, 4 and so on
    // to 64, then 101, and the loop stops with 101 bytes.
    QByteArray read(size + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == read.size()) {
            if (read.size() > bound)
                break;
            read.resize(std::min(read.size() * 2, bound + 1));
        }
        // May return less than was asked for, hence the loop. The room asked for is above 0
        // because a full buffer has just grown, so a result of 0 can only mean the end of the
        // file.
        const ssize_t got = ::read(fd, read.data() + filled, static_cast<size_t>(read.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return readFailure(path, errno, reason);
        if (got == 0)
            break;
        filled += got;
    }
    // At most bound + 1 bytes are ever read. With a bound of 100, a file of 100 bytes gives false
    // and one of 101 or more gives true.
    more = filled > bound;
    if (more && over == OverBound::Refuse) {
        more = false;
        return readFailure(path, Status::Code::InvalidArgument, tooLarge, reason);
    }
    // Drops the unused room and the probing byte. `bytes` is filled only now, so a failure on the
    // way leaves it empty.
    read.truncate(std::min(filled, bound));
    bytes = std::move(read);
    return Status::ok();
}

// The work of readFile and readFileStart.
Status readRegular(const QString &path, qint64 maxBytes, FollowLinks follow, OverBound over, QByteArray &bytes,
                   bool &more, QString *reason)
{
    // Cleared before the open, since a failed open returns without reaching readOpened.
    bytes.clear();
    more = false;
    Descriptor fd;
    if (Status status = openForReadingAt(AT_FDCWD, nativePath(path), path, follow, fd, reason); !status)
        return status;
    return readOpened(fd.get(), path, maxBytes, over, bytes, more, reason);
}

// Writes all of `bytes` to `fd`; the error number of a failed write, else 0.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write may take only part of the bytes; `next` and `left` move on by what was taken and
        // the loop sends the rest.
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // No progress and no error number: reported as a full disk, since trying again could loop
        // for ever.
        if (written == 0)
            return ENOSPC;
        next += written;
        left -= written;
    }
    return 0;
}

} // namespace

// The texts carry no full stop, because the sentences they are set into add it.
QString fileErrorReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("The disk is full");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    case EROFS:
        return QStringLiteral("Permission denied: the disk is read-only");
    case EFBIG:
        return QStringLiteral("The file is too large");
    case ENOTDIR:
        return QStringLiteral("A folder in its path is a file");
    case EISDIR:
        return QStringLiteral("It is a folder");
    case ENAMETOOLONG:
        return QStringLiteral("Its name is too long");
    case EIO:
        return QStringLiteral("The disk could not be read or written");
    case EEXIST:
        return QStringLiteral("A file of that name is already there");
    default:
        return qt_error_string(errorNumber);
    }
}

// Coarser than fileErrorReason: a taken name (EEXIST), a folder in the way or a name too long all
// become IoError and differ in their words alone.
Status::Code fileErrorCode(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return Status::Code::DiskFull;
    case EACCES:
    case EPERM:
        return Status::Code::AccessDenied;
    case EROFS:
        return Status::Code::ReadOnly;
    case ENOENT:
        return Status::Code::NotFound;
    default:
        return Status::Code::IoError;
    }
}

Status readFile(const QString &path, qint64 maxBytes, QByteArray &bytes, FollowLinks follow, QString *reason)
{
    bool more = false;
    return readRegular(path, maxBytes, follow, OverBound::Refuse, bytes, more, reason);
}

// A file longer than `maxBytes` is no failure here: its first `maxBytes` bytes are returned and
// `more` is set.
Status readFileStart(const QString &path, qint64 maxBytes, QByteArray &bytes, bool &more)
{
    return readRegular(path, maxBytes, FollowLinks::Yes, OverBound::Cut, bytes, more, nullptr);
}

mode_t newFileMode()
{
    // umask() cannot be read without being set, which would race with any
    // thread creating a file meanwhile; the kernel shows it here instead.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            // The number after "Umask:" is octal: "0022" gives 022, and 0666 & ~022 is 0644.
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return static_cast<mode_t>(0666 & ~mask);
        }
    }
    // Without a readable mask the new file is open to its owner alone, so it is not shared more
    // widely than the user's mask would allow.
    return 0600;
}

// Runs for an early return too: when writeFileAtomically gives up after the temporary file was
// written, this removes it. An empty path means there is nothing to remove.
TemporaryFile::~TemporaryFile()
{
    if (!m_path.isEmpty())
        ::unlink(nativePath(m_path).constData());
}

// On success the finished file lies closed under m_path, ready to be renamed. An object takes one
// successful write, as the assertion demands.
Status TemporaryFile::write(const QString &folder, const QByteArray &bytes, mode_t mode, QString *reason)
{
    Q_ASSERT(m_path.isEmpty());
    if (reason)
        reason->clear();
    auto failure = [&](int error) {
        if (reason)
            *reason = fileErrorReason(error);
        return Status::error(fileErrorCode(error), QStringLiteral("A file could not be written in the folder \"%1\". %2.")
                                                       .arg(folder, fileErrorReason(error)));
    };
    QString candidate;
    int fd = -1;
    // O_EXCL makes the open fail on a name already taken, even by a link, so no existing file is
    // written to. Only that failure earns another random name; any other error would meet the next
    // name as well.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        candidate = folder + QStringLiteral("/.telvane-%1.tmp")
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        // 0600 while written: only this user may read the bytes meanwhile.
        fd = ::open(nativePath(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return failure(errno);
    }
    if (fd < 0)
        return failure(EEXIST);
    Descriptor file(fd);
    // Set before the bytes are written, so that the failure branch below knows which file to
    // remove.
    m_path = candidate;
    int error = writeAll(fd, bytes);
    // A file system without file modes (FAT) may refuse the change; the file
    // then keeps the mode it gives.
    if (!error)
        static_cast<void>(::fchmod(fd, mode));
    // The bytes must be on the disk before the caller renames the file; otherwise a crash could
    // leave the final name on an empty or partial file.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    // Closes even after an earlier error but keeps the first one. The close counts because some
    // file systems, NFS among them, report a failed write only then.
    if (const int closeError = file.close(); !error)
        error = closeError;
    if (error) {
        ::unlink(nativePath(m_path).constData());
        // Keeps the destructor from unlinking the name a second time, when it might belong to
        // another file.
        m_path.clear();
        return failure(error);
    }
    return Status::ok();
}

Status writeFileAtomically(const QString &path, const QByteArray &bytes, Existing existing, QString *reason)
{
    if (reason)
        reason->clear();
    QString target = path;
    mode_t mode = 0;
    bool replacing = false;
    struct stat info = {};
    // Looks with lstat, so a link that leads nowhere also counts as taken. A name taken after this
    // look is caught by renameNoReplace below.
    if (existing == Existing::Keep) {
        if (::lstat(nativePath(path).constData(), &info) == 0)
            return writeFailure(path, EEXIST, reason);
    } else if (::stat(nativePath(path).constData(), &info) == 0) {
        // What is there decides: a regular file (through any links to it) is
        // replaced and keeps its mode; anything else is left alone.
        if (S_ISDIR(info.st_mode))
            return writeFailure(path, EISDIR, reason);
        if (!S_ISREG(info.st_mode))
            return writeFailure(path, Status::Code::IoError, QStringLiteral("It is not a regular file"), reason);
        // Renaming onto a link would replace the link itself. The resolved path makes the rename
        // hit the file behind it, and the link stays.
        char *real = ::realpath(nativePath(path).constData(), nullptr);
        if (!real)
            return writeFailure(path, errno, reason);
        target = QFile::decodeName(real);
        std::free(real);
        // Keeps the permission bits and drops the file type: 0100644 becomes 0644.
        mode = info.st_mode & 07777;
        replacing = true;
    } else if (errno != ENOENT) {
        return writeFailure(path, errno, reason);
    } else if (::lstat(nativePath(path).constData(), &info) == 0) {
        // A link to nothing: replacing it would put the file where the link
        // stood, writing through would make a file wherever it points.
        return writeFailure(path, Status::Code::IoError, QStringLiteral("It is a link that leads nowhere"), reason);
    }
    // The temporary file is created as 0600 and gets its mode through fchmod, which ignores the
    // umask, so the mask has to be worked in here.
    if (!replacing)
        mode = newFileMode();

    // Taken from the resolved target, not from `path`: a link may lead to another file system, and
    // a rename cannot cross from one to another.
    const QString folder = QFileInfo(target).absolutePath();
    TemporaryFile temporary;
    QString why;
    if (Status status = temporary.write(folder, bytes, mode, &why); !status)
        return writeFailure(path, status.code(), why, reason);
    const QByteArray from = nativePath(temporary.path());
    int error = 0;
    if (!replacing) {
        // Nothing was there at the look above; if something has appeared since, this gives EEXIST
        // and it is kept.
        error = renameNoReplace(temporary.path(), target);
    } else {
        // Only over the file looked at: whatever took its place meanwhile (a
        // link, a pipe, another file) stays.
        struct stat now = {};
        // Device and inode number together identify a file, so a different file under the same
        // name is noticed.
        if (::lstat(nativePath(target).constData(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != info.st_dev
            || now.st_ino != info.st_ino)
            return writeFailure(path, Status::Code::IoError, QStringLiteral("It was changed while it was written"),
                                reason);
        if (::rename(from.constData(), nativePath(target).constData()) != 0)
            error = errno;
    }
    if (error)
        return writeFailure(path, error, reason);
    // Must follow the successful rename: released earlier, the temporary file would stay behind
    // when a step above fails.
    temporary.release();
    // Puts the changed folder entry on the disk, so that the new name outlasts a crash. Its
    // failure is not reported, as the file is already in place.
    syncFolder(folder);
    return Status::ok();
}

Status writeOutput(const QString &path, const QByteArray &bytes, QString *reason)
{
    if (reason)
        reason->clear();
    struct stat info = {};
    // A missing path, a file or a folder goes to the atomic write, which also words the errors for
    // them.
    if (::stat(nativePath(path).constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return writeFileAtomically(path, bytes, Existing::Replace, reason);
    // Pipes and character devices such as /dev/null are written in place, because a rename would
    // put a regular file where they stood. Sockets and block devices are refused.
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
        return writeFailure(path, Status::Code::IoError, QStringLiteral("It is not a regular file"), reason);
    // No O_CREAT and no O_TRUNC: should a file have taken the pipe's place
    // meanwhile, nothing of it changes before the look below.
    Descriptor fd(::open(nativePath(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return writeFailure(path, errno, reason);
    if (::fstat(fd.get(), &info) != 0)
        return writeFailure(path, errno, reason);
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) {
        fd.close();
        return writeFailure(path, Status::Code::IoError, QStringLiteral("It was changed while it was written"),
                            reason);
    }
    // What a pipe or device has taken cannot be called back, so a failure midway leaves the first
    // part delivered.
    int error = writeAll(fd.get(), bytes);
    if (const int closeError = fd.close(); !error)
        error = closeError;
    return error ? writeFailure(path, error, reason) : Status::ok();
}

int renameNoReplace(const QString &from, const QString &to)
{
    // AT_FDCWD makes a relative path count from the working directory, as in a plain rename.
    return renameNoReplaceAt(AT_FDCWD, nativePath(from), AT_FDCWD, nativePath(to));
}

int renameNoReplaceAt(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to)
{
    // The kernel checks and renames in one step here, so no other program can take the name in
    // between.
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three numbers say that the kernel or the file system lacks this rename. Any other,
    // such as EEXIST or ENOENT, is the real answer and is returned.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system without that rename: a hard link also refuses an existing
    // name (and, without AT_SYMLINK_FOLLOW, links a link itself).
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) == 0) {
        ::unlinkat(fromFolder, from.constData(), 0);
        // The file had both names for a moment; with the old one dropped, the result is that of a
        // rename.
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor hard links (some network and removable file systems): look, then
    // rename.
    struct stat info = {};
    // Does not follow links, so a link that leads nowhere still counts as a taken name.
    if (::fstatat(toFolder, to.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
}

// A folder that cannot be opened is passed over in silence, since syncing is an extra to a write
// that is already done.
void syncFolder(const QString &folder)
{
    const Descriptor fd(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        syncFolder(fd.get());
}

void syncFolder(int folder)
{
    if (folder >= 0)
        ::fsync(folder);
}

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        // Leaves `other` at -1, so one object alone closes the number. Closed twice, it could by
        // then belong to a file opened elsewhere.
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int Descriptor::close()
{
    // Forgets the number before closing, so the destructor does not close it again even when this
    // close fails. On an object already closed the result is 0.
    const int fd = std::exchange(m_fd, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

int openFolderAt(int parent, const QByteArray &name, Descriptor &folder)
{
    // Refuses a link even when it leads to a folder, so a walk down from `parent` does not leave
    // the tree through its last step.
    folder = Descriptor(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return folder.isOpen() ? 0 : errno;
}

// Gives the words for an entry that is not a usable folder. The last answer covers whatever is
// left, a folder included, so ask about an entry known not to be one.
QString entryKind(int parent, const QByteArray &name)
{
    struct stat info = {};
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return QStringLiteral("it is missing");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a link");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("it is a file");
    return QStringLiteral("it is not a folder");
}

int folderEntries(int folder, QList<QByteArray> &names)
{
    names.clear();
    // A descriptor of its own, so the listing starts at the beginning and the
    // caller's descriptor stays as it was; closedir closes it.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return errno;
    // On success the listing takes over `own`. On failure it is still ours to close, and the error
    // is saved first because close may change errno.
    DIR *listing = ::fdopendir(own);
    if (!listing) {
        const int error = errno;
        ::close(own);
        return error;
    }
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is reset in each round because the work in between may set it.
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry) {
            error = errno;
            break;
        }
        // A copy, since the next readdir may overwrite the entry. Names come in the file system's
        // order, unsorted.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    // A listing cut short is dropped whole, so that a caller does not take it for the full
    // contents.
    if (error)
        names.clear();
    return error;
}

// Reads from the descriptor's current position and leaves it open for its owner; a second call
// goes on where the first one stopped.
Status readOpenFile(int file, const QString &shownPath, qint64 maxBytes, QByteArray &bytes, QString *reason)
{
    bool more = false;
    return readOpened(file, shownPath, maxBytes, OverBound::Refuse, bytes, more, reason);
}

} // namespace device
