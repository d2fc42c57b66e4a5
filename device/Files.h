#pragma once

// The one way the program reads and writes whole files: the settings file, the
// beam folders, note files, the command line's import and export.
//
// Reading takes a regular file whole, within a bound, and never waits: a pipe,
// a device or a folder at the path is refused, not read. Writing goes through
// a temporary file beside the target, so the target is always either the old
// file or the whole new one, and no temporary file is ever left behind.
// Failures name the file and say why in the same words everywhere
// (fileErrorReason). For folders others fill (the inbox), the descriptor
// helpers at the end open a folder without following a link, list it, read
// and rename its entries at its descriptor, never by walking a path again.

#include "data/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

namespace device {

// A file error (an errno value) in plain words fit to end a sentence shown to
// the user, without the final stop: "The disk is full" (ENOSPC, EDQUOT),
// "Permission denied" (EACCES, EPERM), "Permission denied: the disk is
// read-only" (EROFS), "The file is too large" (EFBIG), "A folder in its path
// is a file" (ENOTDIR), "It is a folder" (EISDIR), "Its name is too long"
// (ENAMETOOLONG), "The disk could not be read or written" (EIO), "A file of
// that name is already there" (EEXIST); any other error reads as the system's
// own text for it.
QString fileErrorReason(int errorNumber);

// The Status code of a file error: DiskFull (ENOSPC, EDQUOT), AccessDenied
// (EACCES, EPERM), ReadOnly (EROFS), NotFound (ENOENT), else IoError.
Status::Code fileErrorCode(int errorNumber);

// Whether a read follows a symbolic link at the path itself. A folder others
// fill (the inbox) never does: a link there could lead anywhere. A file the
// user names does.
enum class FollowLinks { No, Yes };

// Reads the whole regular file at `path` into `bytes`, at most `maxBytes`
// bytes of it.
//
// The file is opened with O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC (and
// O_NOFOLLOW when `follow` is No), so the open never waits on a pipe nor takes
// a terminal, and its kind and size are taken from the open descriptor. Fails,
// with `bytes` empty, when:
// - there is nothing at the path, or no regular file: a folder, a pipe, a
//   device, a link when `follow` is No (code NotFound);
// - the file may not be opened (AccessDenied) or cannot be read (IoError);
// - the file is larger than `maxBytes` (InvalidArgument): it is refused
//   unread; a file that grows past the bound while read is refused too.
// The message is a sentence naming the file, "The file "..." could not be
// read: <reason>."; `reason` (when not null) gets the reason alone, for a
// caller that words its own sentence or list: "there is no such file", "it is
// a folder, not a file", "it is not a regular file and was not read", "it is a
// link, not a file, and was not read", "it is larger than 64 MiB and was not
// read" (the bound in MiB, KiB or bytes, whichever is whole), or a
// fileErrorReason. On success `reason` is cleared.
Status readFile(const QString &path, qint64 maxBytes, QByteArray &bytes, FollowLinks follow = FollowLinks::Yes,
                QString *reason = nullptr);

// As readFile, but a file longer than `maxBytes` is not refused: `bytes` gets
// its first `maxBytes` bytes and `more` is true (else false). Links are
// followed.
Status readFileStart(const QString &path, qint64 maxBytes, QByteArray &bytes, bool &more);

// What writing a file does with a file already at its path.
enum class Existing {
    Replace, // it is replaced (a link to a regular file: the file it leads to)
    Keep,    // the write fails and nothing at the path changes
};

// Writes `bytes` as the file at `path`, atomically:
//  1. a temporary file ".telvane-<16 hex digits>.tmp" is made beside the
//     target with O_EXCL and mode 0600, so others never read it half-written;
//  2. all bytes are written, then it gets the target's mode: that of the
//     regular file it replaces, else newFileMode(); it is flushed (fsync);
//  3. it is renamed to the target (Existing::Keep: a rename that refuses to
//     replace anything, see renameNoReplace);
//  4. the folder is flushed, so the rename itself reaches the disk.
// With Existing::Replace a link at `path` that leads to a regular file is
// written through: that file is replaced and the link stays. A folder, a pipe
// or a device at the path (or behind a link), and a link leading nowhere, are
// refused and left alone. The rename goes only over the regular file found
// at the start (the same file: device and inode are looked at again just
// before) or, where nothing was, over nothing: a file or link put there
// meanwhile is never replaced. Where the file system refuses file modes,
// the file keeps the mode it gives (never wider than wanted on one that
// keeps modes).
//
// On failure the file at `path` is untouched, no temporary file remains, and
// the Status (code as fileErrorCode; IoError for what is at the path) says
// "The file "..." could not be written. <Reason>."; `reason` (when not null)
// gets the reason alone, a fileErrorReason, "It is not a regular file", "It
// is a link that leads nowhere" or "It was changed while it was written".
Status writeFileAtomically(const QString &path, const QByteArray &bytes, Existing existing = Existing::Replace,
                           QString *reason = nullptr);

// Writes `bytes` to the output a user names (the command line's export):
// - a pipe (FIFO) or a character device (a terminal, /dev/null, and
//   /dev/stdout, through the links that lead there) is opened for writing
//   without being created or truncated, and written in order; a pipe's open
//   waits for its reader;
// - a block device, a socket or a folder is refused and left alone;
// - anything else (a regular file, through any links to it, or nothing) is
//   written as writeFileAtomically with Existing::Replace.
// Failures read as writeFileAtomically words them.
Status writeOutput(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

// The mode a new file gets: 0666 less the process's umask (read, never
// changed, from /proc/self/status; 0600 where that cannot be read).
mode_t newFileMode();

// A file written whole under a temporary name in a folder, for a caller that
// places it itself (the outbox tries one name after another). Removed when the
// object goes unless release() was called.
class TemporaryFile final
{
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    Q_DISABLE_COPY_MOVE(TemporaryFile)

    // Writes `bytes` to a new file ".telvane-<16 hex digits>.tmp" in `folder`,
    // as steps 1 and 2 of writeFileAtomically, ending with `mode` and flushed
    // to disk. Fails (nothing left behind) with "A file could not be written
    // in the folder "...". <Reason>." and `reason` as writeFileAtomically. At
    // most one write per object.
    Status write(const QString &folder, const QByteArray &bytes, mode_t mode, QString *reason = nullptr);
    // The file's path; empty before a successful write.
    const QString &path() const { return m_path; }
    // The file has been renamed away; it is no longer this object's to remove.
    void release() { m_path.clear(); }

private:
    QString m_path;
};

// Renames `from` to `to` unless something is at `to` (a link leading nowhere
// included): renameat2 with RENAME_NOREPLACE; where the file system lacks it,
// a hard link to the new name then the old name removed; where it has no hard
// links either, a look at `to` then a plain rename (only a program racing for
// the same name could then lose a file). Returns 0, or the error number
// (EEXIST when the name is taken).
int renameNoReplace(const QString &from, const QString &to);

// As renameNoReplace, for the entry `from` of the folder open as `fromFolder`
// and the name `to` in the folder open as `toFolder` (AT_FDCWD: the names are
// paths). Neither name is followed if it is a link: the entry itself moves.
int renameNoReplaceAt(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to);

// Flushes `folder` to disk, so renames and new names in it last; a folder
// that cannot be opened or flushed is let be.
void syncFolder(const QString &folder);
// As above, for a folder already open.
void syncFolder(int folder);

// An open file descriptor, closed when the object goes. Moves, never copies.
class Descriptor final
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now; the error number of a failed close, else 0.
    int close();

private:
    int m_fd = -1;
};

// Opens the folder `name` of the folder open as `parent` (AT_FDCWD: `name` is
// a path) with O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC: a link at
// `name` itself is never followed (the folders leading to it are). Returns 0
// with `folder` open, or the error number with `folder` closed: ELOOP for a
// link, ENOTDIR for anything else that is not a folder, ENOENT when nothing
// is there.
int openFolderAt(int parent, const QByteArray &name, Descriptor &folder);

// What is at `name` in the folder open as `parent`, without following a
// link, in words fit for a parenthesis: "it is a link", "it is a file", "it
// is not a folder"; "it is missing" when nothing is there.
QString entryKind(int parent, const QByteArray &name);

// The names in the folder open as `folder`, "." and ".." left out, in the
// order the folder gives them. Returns 0, or the error number (`names` then
// empty). The folder's own descriptor is neither moved nor closed.
int folderEntries(int folder, QList<QByteArray> &names);

// Opens `name` of the folder open as `folder` for reading as readFile opens a
// file (never following a link at `name` when `follow` is No), and reads
// nothing yet. Fails as readFile fails before reading ("there is no such
// file", "it is a link, not a file, and was not read", a fileErrorReason),
// naming `shownPath`.
Status openForReadingAt(int folder, const QByteArray &name, const QString &shownPath, FollowLinks follow,
                        Descriptor &file, QString *reason = nullptr);

// Reads the whole file open as `file`, as readFile reads it once open: only a
// regular file, at most `maxBytes` bytes, from where the descriptor stands.
// Fails as readFile does, naming `shownPath`.
Status readOpenFile(int file, const QString &shownPath, qint64 maxBytes, QByteArray &bytes,
                    QString *reason = nullptr);

} // namespace device
