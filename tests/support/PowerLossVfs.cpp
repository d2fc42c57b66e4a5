/*
 * Puts a layer over SQLite's default VFS that models what a disk would still hold after a power
 * cut, for the files of one folder. Writes and truncates gather as pending changes of an inode
 * until xSync folds them into its durable content; names are tracked apart, as live and durable
 * maps. Writes, truncates, syncs and deletes count as events, and from a chosen event on the
 * watched files fail. restoreDurableImages() then rewrites the folder to what survived. The object
 * must exist before the database is opened and outlive its connections, which are closed before
 * the restore.
 */
#include "support/PowerLossVfs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// One pending change of a file: a write of `data` at `offset`, or a truncate
// to `offset`.
struct Change
{
    bool truncate = false;
    qint64 offset = 0;
    QByteArray data;
};

// A file's data, apart from the name that may point at it.
struct Inode
{
    QByteArray durable;          // content as of the last xSync
    std::vector<Change> pending; // changes since then, in order
};

// Plays one change onto `content`. `length` says how many bytes of a write arrive, so the same
// code serves whole and torn writes; a truncate ignores it. A gap is filled with zeros: a 2-byte
// write at offset 6 of a 4-byte file gives 8 bytes, with bytes 4 and 5 zero.
void apply(QByteArray &content, const Change &change, qsizetype length)
{
    if (change.truncate) {
        content.resize(change.offset, '\0');
        return;
    }
    const qsizetype end = change.offset + length;
    if (content.size() < end)
        content.resize(end, '\0');
    std::memcpy(content.data() + change.offset, change.data.constData(), static_cast<size_t>(length));
}

// The path without its last part and slash: "/a/b" gives "/a", and a name without a slash gives an
// empty text.
QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash);
}

} // namespace

// SQLite keeps the address of `vfs` while it is registered, and each open file points back to this
// state, so the object must stay in place on the heap until both are done with it.
struct PowerLossVfs::State
{
    sqlite3_vfs vfs{};
    sqlite3_vfs *below = nullptr;
    bool registered = false;
    QByteArray folder;          // with a trailing '/'
    QByteArray canonicalFolder; // the same, symbolic links resolved

    // When false, a sync of a watched file skips the lower VFS but still makes the data durable in
    // the model.
    bool forwardSyncs = true;
    std::uint64_t events = 0;
    // The number of the first event to fail, or 0 for no cut.
    std::uint64_t cutAt = 0;
    bool powerLost = false;

    // Starts at 1 because 0 stands for "no inode".
    int nextInode = 1;
    // Names map to numbers rather than to content, so a name deleted and created again can have a
    // new live inode while its durable entry still leads to the old one.
    std::map<int, Inode> inodes;
    std::map<QByteArray, int> live;    // name -> inode, as the folder is now
    std::map<QByteArray, int> durable; // name -> inode, as the disk would show after a cut
    std::set<QByteArray> databases;    // main database names, for their "-shm"

    bool watches(const char *path) const
    {
        // SQLite passes a null name for temporary files, and those are left alone.
        if (!path)
            return false;
        // Either spelling of the folder may arrive, depending on whether links were resolved. The
        // trailing '/' keeps "/tmp/ab" from matching a watched "/tmp/a".
        const QByteArray name(path);
        return name.startsWith(folder) || name.startsWith(canonicalFolder);
    }

    // Counts one write or sync event; false when the power is (now) off.
    bool event()
    {
        if (powerLost)
            return false;
        // With cutAt 3, events 1 and 2 succeed and event 3 is itself refused. Once the power is
        // off nothing more is counted.
        ++events;
        if (cutAt != 0 && events >= cutAt)
            powerLost = true;
        return !powerLost;
    }

    // The inode the name points at now, recording a file on disk that the model
    // has not met yet as durable as found; 0 when the name is free.
    int known(const QByteArray &name)
    {
        if (const auto it = live.find(name); it != live.end())
            return it->second;
        QFile file(QString::fromLocal8Bit(name));
        if (!file.exists())
            return 0;
        const int id = nextInode++;
        if (file.open(QIODevice::ReadOnly))
            inodes[id].durable = file.readAll();
        // A file that was there before the model met it counts as having reached the disk, name
        // and content alike.
        live[name] = id;
        durable[name] = id;
        return id;
    }

    // The directory holding `name` reaches the disk: every name in it becomes
    // durable as it is now (created names stay, deleted ones go).
    void syncDirectory(const QByteArray &name)
    {
        // Only names directly in this directory are touched, not those in its subfolders. The
        // first pass drops durable names that are no longer live; the second adds new names and
        // points recreated ones at their present inode.
        const QByteArray dir = directoryOf(name);
        for (auto it = durable.begin(); it != durable.end();) {
            if (directoryOf(it->first) == dir && !live.count(it->first))
                it = durable.erase(it);
            else
                ++it;
        }
        for (const auto &[liveName, id] : live) {
            if (directoryOf(liveName) == dir)
                durable[liveName] = id;
        }
    }
};

namespace {

using State = PowerLossVfs::State;

// SQLite allocates the memory for this and sees it as a sqlite3_file, so `base` must stay the
// first member. No constructor or destructor runs: vfsOpen() sets every field, and `name` is a
// plain pointer that shimClose() deletes.
struct ShimFile
{
    sqlite3_file base;
    State *state;
    sqlite3_file *real; // the lower VFS's file, in the same allocation
    bool watched;
    bool syncsDirectory; // the lower VFS syncs the directory at this file's first xSync
    int inode;
    QByteArray *name;
};

// Rounds the size up to a multiple of 8, so that the lower VFS's file starts aligned: 50 would
// become 56, and 56 stays 56.
constexpr int realOffset = (sizeof(ShimFile) + 7) & ~7;

ShimFile *shim(sqlite3_file *file) { return reinterpret_cast<ShimFile *>(file); }
sqlite3_file *real(sqlite3_file *file) { return shim(file)->real; }
// True for a watched file once the power is off; files outside the folder go on working.
bool dead(sqlite3_file *file) { return shim(file)->watched && shim(file)->state->powerLost; }

// Works after a power cut too, so that a connection can still be closed and its lower file handle
// released.
int shimClose(sqlite3_file *file)
{
    ShimFile *f = shim(file);
    int rc = SQLITE_OK;
    if (f->real->pMethods)
        rc = f->real->pMethods->xClose(f->real);
    delete f->name;
    f->name = nullptr;
    return rc;
}

int shimRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    if (dead(file))
        return SQLITE_IOERR_READ;
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int shimWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    ShimFile *f = shim(file);
    if (!f->watched)
        return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
    // The event is counted before the lower write, so the write at which the power goes reaches
    // neither the real file nor the pending list.
    if (!f->state->event())
        return SQLITE_IOERR_WRITE;
    const int rc = f->real->pMethods->xWrite(f->real, buffer, amount, offset);
    // The bytes are copied, since SQLite's buffer is only lent for the call. A failed write is not
    // recorded.
    if (rc == SQLITE_OK)
        f->state->inodes[f->inode].pending.push_back(
            Change{false, offset, QByteArray(static_cast<const char *>(buffer), amount)});
    return rc;
}

int shimTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    ShimFile *f = shim(file);
    if (!f->watched)
        return f->real->pMethods->xTruncate(f->real, size);
    if (!f->state->event())
        return SQLITE_IOERR_TRUNCATE;
    const int rc = f->real->pMethods->xTruncate(f->real, size);
    // For a truncate, `offset` carries the new size and there is no data.
    if (rc == SQLITE_OK)
        f->state->inodes[f->inode].pending.push_back(Change{true, size, QByteArray()});
    return rc;
}

int shimSync(sqlite3_file *file, int flags)
{
    ShimFile *f = shim(file);
    if (!f->watched)
        return f->real->pMethods->xSync(f->real, flags);
    // A sync refused here leaves the pending changes pending, so they can be lost in the restore.
    if (!f->state->event())
        return SQLITE_IOERR_FSYNC;
    const int rc = f->state->forwardSyncs ? f->real->pMethods->xSync(f->real, flags) : SQLITE_OK;
    if (rc == SQLITE_OK) {
        Inode &inode = f->state->inodes[f->inode];
        // The changes must be replayed in the order they were made, since a later one may
        // overwrite or cut off an earlier one.
        for (const Change &change : inode.pending)
            apply(inode.durable, change, change.data.size());
        inode.pending.clear();
        // Makes the file's name durable as well, once per opened file; later syncs cover only the
        // content.
        if (f->syncsDirectory) {
            f->state->syncDirectory(*f->name);
            f->syncsDirectory = false;
        }
    }
    return rc;
}

int shimFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    if (dead(file))
        return SQLITE_IOERR_FSTAT;
    return real(file)->pMethods->xFileSize(real(file), size);
}

int shimLock(sqlite3_file *file, int level)
{
    if (dead(file))
        return SQLITE_IOERR_LOCK;
    return real(file)->pMethods->xLock(real(file), level);
}

// Unlocking is not refused after a power cut, unlike locking, so a failing connection can still
// let go of its locks.
int shimUnlock(sqlite3_file *file, int level) { return real(file)->pMethods->xUnlock(real(file), level); }

int shimCheckReservedLock(sqlite3_file *file, int *result)
{
    if (dead(file))
        return SQLITE_IOERR_CHECKRESERVEDLOCK;
    return real(file)->pMethods->xCheckReservedLock(real(file), result);
}

int shimFileControl(sqlite3_file *file, int op, void *arg)
{
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}

int shimSectorSize(sqlite3_file *file) { return real(file)->pMethods->xSectorSize(real(file)); }

int shimDeviceCharacteristics(sqlite3_file *file)
{
    // Torn writes stay inside their own range, so power-safe overwrite holds;
    // atomic, sequential and safe-append writes are not part of the model.
    constexpr int notModelled = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K |
                                SQLITE_IOCAP_ATOMIC2K | SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K |
                                SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K | SQLITE_IOCAP_ATOMIC64K |
                                SQLITE_IOCAP_SAFE_APPEND | SQLITE_IOCAP_SEQUENTIAL | SQLITE_IOCAP_BATCH_ATOMIC;
    // With these flags cleared, SQLite does not leave out journal steps and syncs that rely on
    // such guarantees.
    return real(file)->pMethods->xDeviceCharacteristics(real(file)) & ~notModelled;
}

int shimShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    if (dead(file))
        return SQLITE_IOERR_SHMMAP;
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, memory);
}

int shimShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    // Only taking a lock fails after the cut; releasing one still goes through.
    if (dead(file) && (flags & SQLITE_SHM_LOCK))
        return SQLITE_IOERR_SHMLOCK;
    return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
}

void shimShmBarrier(sqlite3_file *file) { real(file)->pMethods->xShmBarrier(real(file)); }

int shimShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int shimFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    if (dead(file)) {
        *pointer = nullptr; // the caller then reads through xRead, which fails
        return SQLITE_OK;
    }
    return real(file)->pMethods->xFetch(real(file), offset, amount, pointer);
}

int shimUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

// The entries follow the field order of sqlite3_io_methods. Version 3 is what makes SQLite look at
// the shared memory and fetch entries at the end.
const sqlite3_io_methods shimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

State *stateOf(sqlite3_vfs *vfs) { return static_cast<State *>(vfs->pAppData); }
// Forwarded calls must pass the lower VFS itself as their first argument, not this one, because
// its functions work on their own structure.
sqlite3_vfs *below(sqlite3_vfs *vfs) { return stateOf(vfs)->below; }

int vfsOpen(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    State *state = stateOf(vfs);
    ShimFile *f = shim(file);
    // SQLite calls xClose only when pMethods is set, so it stays null until the open has succeeded
    // in full.
    f->base.pMethods = nullptr;
    f->state = state;
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + realOffset);
    f->real->pMethods = nullptr;
    f->watched = state->watches(name);
    f->syncsDirectory = false;
    f->inode = 0;
    f->name = nullptr;

    if (f->watched && state->powerLost)
        return SQLITE_IOERR;
    const QByteArray path = f->watched ? QByteArray(name) : QByteArray();
    // Must come before the lower open, which may create the file: afterwards a new file would look
    // like one already on disk and be taken as durable.
    if (f->watched)
        state->known(path);
    const int rc = state->below->xOpen(state->below, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // SQLite will not close this file, as the outer pMethods is still null, so a lower file
        // left half open is closed here.
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        f->real->pMethods = nullptr;
        return rc;
    }
    if (f->watched) {
        int id = state->live.count(path) ? state->live[path] : 0;
        if (id == 0) {
            // Created just now: a new file under a name only the live folder has.
            id = state->nextInode++;
            // Creates an empty inode. The name is not put into `durable`, so a power cut before a
            // directory sync removes the file again.
            state->inodes[id];
            state->live[path] = id;
        }
        f->inode = id;
        f->name = new QByteArray(path);
        // The lower VFS syncs the folder at the first sync of a journal it
        // may have created, so that the journal's name survives a power cut.
        f->syncsDirectory = (flags & SQLITE_OPEN_CREATE) &&
                            (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL));
        if (flags & SQLITE_OPEN_MAIN_DB)
            state->databases.insert(path);
    }
    f->base.pMethods = &shimMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    State *state = stateOf(vfs);
    if (!state->watches(name))
        return state->below->xDelete(state->below, name, syncDir);
    if (!state->event())
        return SQLITE_IOERR_DELETE;
    const QByteArray path(name);
    // Records a file the model has not met as durable before it goes, so that a delete whose
    // directory was not synced can be undone by the restore.
    state->known(path);
    const int rc = state->below->xDelete(state->below, name, syncDir);
    // A name that was already missing is dropped from the live map too, but only a real delete
    // with `syncDir` set makes the removal durable.
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT) {
        state->live.erase(path);
        if (syncDir && rc == SQLITE_OK)
            state->syncDirectory(path);
    }
    return rc;
}

int vfsAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    State *state = stateOf(vfs);
    if (state->powerLost && state->watches(name))
        return SQLITE_IOERR_ACCESS;
    return state->below->xAccess(state->below, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return below(vfs)->xFullPathname(below(vfs), name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *vfs, const char *name) { return below(vfs)->xDlOpen(below(vfs), name); }
void vfsDlError(sqlite3_vfs *vfs, int size, char *out) { below(vfs)->xDlError(below(vfs), size, out); }
void (*vfsDlSym(sqlite3_vfs *vfs, void *handle, const char *symbol))(void)
{
    return below(vfs)->xDlSym(below(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs *vfs, void *handle) { below(vfs)->xDlClose(below(vfs), handle); }
int vfsRandomness(sqlite3_vfs *vfs, int size, char *out) { return below(vfs)->xRandomness(below(vfs), size, out); }
int vfsSleep(sqlite3_vfs *vfs, int microseconds) { return below(vfs)->xSleep(below(vfs), microseconds); }
int vfsCurrentTime(sqlite3_vfs *vfs, double *now) { return below(vfs)->xCurrentTime(below(vfs), now); }
int vfsGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    return below(vfs)->xGetLastError ? below(vfs)->xGetLastError(below(vfs), size, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *now)
{
    return below(vfs)->xCurrentTimeInt64(below(vfs), now);
}
int vfsSetSystemCall(sqlite3_vfs *vfs, const char *name, sqlite3_syscall_ptr call)
{
    return below(vfs)->xSetSystemCall(below(vfs), name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs *vfs, const char *name)
{
    return below(vfs)->xGetSystemCall(below(vfs), name);
}
const char *vfsNextSystemCall(sqlite3_vfs *vfs, const char *name)
{
    return below(vfs)->xNextSystemCall(below(vfs), name);
}

bool writeWhole(const QByteArray &name, const QByteArray &content)
{
    QFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The flush brings out write errors that buffering would otherwise hide from the result.
    return file.write(content) == content.size() && file.flush();
}

} // namespace

PowerLossVfs::PowerLossVfs(const QString &folder) : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.below = sqlite3_vfs_find(nullptr);
    // The forwarding functions call methods that exist only from version 3 on. With an older VFS
    // or none, nothing is registered and isValid() returns false.
    if (!s.below || s.below->iVersion < 3)
        return;
    s.folder = QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath())) + '/';
    s.canonicalFolder = QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/';

    sqlite3_vfs &vfs = s.vfs;
    vfs.iVersion = 3;
    // SQLite allocates this many bytes per file: the shim's own part, then the lower VFS's file at
    // realOffset.
    vfs.szOsFile = realOffset + s.below->szOsFile;
    vfs.mxPathname = s.below->mxPathname;
    vfs.zName = "telvane-power-loss";
    vfs.pAppData = &s;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    vfs.xSetSystemCall = vfsSetSystemCall;
    vfs.xGetSystemCall = vfsGetSystemCall;
    vfs.xNextSystemCall = vfsNextSystemCall;
    // The 1 makes this the default VFS, so code that opens a database without naming a VFS goes
    // through it.
    s.registered = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}

PowerLossVfs::~PowerLossVfs()
{
    if (m_state->registered)
        sqlite3_vfs_unregister(&m_state->vfs);
}

bool PowerLossVfs::isValid() const { return m_state->registered; }

void PowerLossVfs::setForwardSyncs(bool forward) { m_state->forwardSyncs = forward; }

// The number counts from the construction of the object, not from this call: after 10 events, 12
// lets one more succeed. A number already passed cuts the power at the next event.
void PowerLossVfs::cutPowerAt(std::uint64_t event) { m_state->cutAt = event; }

std::uint64_t PowerLossVfs::events() const { return m_state->events; }

bool PowerLossVfs::powerLost() const { return m_state->powerLost; }

// Rewrites the folder as the disk would show it after the cut. With Loss::Torn part of the
// unsynced changes survives, chosen by `seed`; otherwise all of them are lost. Names are visited
// in sorted order, so the same seed and history give the same choices.
bool PowerLossVfs::restoreDurableImages(Loss loss, std::uint32_t seed)
{
    State &s = *m_state;
    std::mt19937 random(seed);
    std::set<QByteArray> names;
    // Both maps are needed: a name only in `live` has to be removed, and one only in `durable` has
    // to come back.
    for (const auto &entry : s.live)
        names.insert(entry.first);
    for (const auto &entry : s.durable)
        names.insert(entry.first);

    bool ok = true;
    std::map<int, QByteArray> restored; // inode -> what its name now holds on disk
    for (const QByteArray &name : names) {
        const auto it = s.durable.find(name);
        if (it == s.durable.end()) {
            QFile::remove(QString::fromLocal8Bit(name));
            continue;
        }
        const Inode &inode = s.inodes[it->second];
        QByteArray content = inode.durable;
        // With three pending changes, a `reached` of 1 applies the first whole, perhaps a prefix
        // of the second, and drops the third; a `reached` of 3 applies all.
        if (loss == Loss::Torn && !inode.pending.empty()) {
            // The disk carried out the changes in order up to `reached`, and
            // the one there only as a prefix of its bytes.
            const size_t reached = std::uniform_int_distribution<size_t>(0, inode.pending.size())(random);
            for (size_t i = 0; i < reached; ++i)
                apply(content, inode.pending[i], inode.pending[i].data.size());
            // A truncate happens whole or not at all, and a single byte cannot be split.
            if (reached < inode.pending.size() && !inode.pending[reached].truncate &&
                inode.pending[reached].data.size() > 1) {
                const Change &torn = inode.pending[reached];
                // At least one byte is always missing: a write of 4096 bytes keeps 0 to 4095.
                const qsizetype prefix = std::uniform_int_distribution<qsizetype>(0, torn.data.size() - 1)(random);
                if (prefix > 0)
                    apply(content, torn, prefix);
            }
        }
        // The write stands before `ok` so that the remaining files are still restored after one
        // fails.
        ok = writeWhole(name, content) && ok;
        restored[it->second] = content;
    }
    // The shared memory index is not part of the model; SQLite rebuilds it from the write-ahead
    // log.
    for (const QByteArray &database : s.databases)
        QFile::remove(QString::fromLocal8Bit(database + "-shm"));

    // From here on the restored files are the durable state and the power is on.
    std::map<int, Inode> inodes;
    // Only inodes with a durable name are carried over, with no pending changes.
    for (auto &[id, content] : restored)
        inodes[id].durable = std::move(content);
    s.inodes = std::move(inodes);
    s.live = s.durable;
    // The event count is left running, so a further cut has to be set relative to events().
    s.powerLost = false;
    s.cutAt = 0;
    return ok;
}
