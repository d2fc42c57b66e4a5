#pragma once

// A SQLite VFS for tests that simulates a power cut under the files of one
// folder.
//
// While a PowerLossVfs lives it is SQLite's default VFS, so every connection
// opened without naming a VFS goes through it. It forwards every call to the
// VFS that was the default before (the "unix" VFS; a test may choose not to
// forward the syncs, see setForwardSyncs()), and for the files under its
// watched folder it also keeps a model of what the disk has made durable.
//
// The model (the contract tests rely on):
//   - Contents. Each file has a durable image: its content as of its last
//     successful xSync. xWrite and xTruncate after that are pending; an xSync
//     makes all of the file's pending changes durable at once.
//   - Names. The folder has a durable directory: which names exist and which
//     file each names. Creating or deleting a name changes only the live
//     directory. The directory becomes durable (all of its names at once) when
//     the layer below syncs it, which it does at the first xSync of a rollback
//     journal, super-journal or WAL opened with SQLITE_OPEN_CREATE, and at an
//     xDelete with syncDir set. So a file created and never covered by a
//     directory sync is gone after the cut, and a file deleted without syncDir
//     is back after the cut, holding its durable image.
//   - A file already on disk when the VFS first sees its name counts as durable
//     as found.
//   - The "-shm" index of a database is memory shared between connections, not
//     data: after the cut it is deleted (a fresh process rebuilds it).
//   - Files under the folder that never went through this VFS are left alone.
//
// Events. Every xWrite, xTruncate, xSync and xDelete on a watched file is one
// event, numbered from 1. At the event chosen with cutPowerAt() the power is
// lost: that call and every later call that reads, writes, syncs, truncates,
// opens, deletes, locks or sizes a watched file fails with an SQLITE_IOERR
// code and leaves the disk as it is. Calls that only release (xClose, xUnlock,
// xShmUnmap, unlocking xShmLock, xShmBarrier) still pass through, so that
// connections can be closed cleanly after the cut. Files outside the folder are
// never failed.
//
// After the cut, and once every connection to the files is closed, the test
// calls restoreDurableImages(): each watched name is rewritten on disk to what
// the model says survived:
//   - Dropped: every pending change is lost; the durable image is what remains.
//   - Torn:    the disk had carried out the file's pending changes in order up
//              to a seeded point, and the change at that point only partly (a
//              seeded byte prefix of a write: a torn sector or page). This
//              includes losing them all and keeping them all.
// Afterwards the power is back: the restored files are the durable state, no
// cut is set, and calls pass through again.
// A torn write damages only bytes inside its own range, so the VFS keeps
// reporting SQLITE_IOCAP_POWERSAFE_OVERWRITE from the layer below; it masks the
// SEQUENTIAL, SAFE_APPEND and ATOMIC* capabilities, which this model does not
// honour (the "unix" VFS on ext4 and tmpfs reports none of them anyway).
//
// Use: one PowerLossVfs at a time, from one thread; every connection that used
// it must be closed before it is destroyed (its destructor unregisters it and
// the previous default VFS is the default again).

#include <QString>

#include <cstdint>
#include <memory>

class PowerLossVfs
{
public:
    enum class Loss {
        Dropped,
        Torn,
    };

    // Registers the VFS as SQLite's default, watching the files under `folder`
    // (which must exist). Check isValid() before use.
    explicit PowerLossVfs(const QString &folder);
    ~PowerLossVfs();
    PowerLossVfs(const PowerLossVfs &) = delete;
    PowerLossVfs &operator=(const PowerLossVfs &) = delete;

    bool isValid() const;

    // Whether an xSync of a watched file also reaches the disk (the default).
    // The model alone decides what survives the cut, so a test that restores
    // the durable images may turn this off and save the real syncs' time.
    void setForwardSyncs(bool forward);

    // The power goes at event `event` (1-based); 0 means never.
    void cutPowerAt(std::uint64_t event);
    // Events seen so far (including the one that cut the power).
    std::uint64_t events() const;
    bool powerLost() const;

    // Rewrites every watched name on disk to its durable image as the model
    // above describes, and deletes database "-shm" files. `seed` drives the torn
    // points. Precondition: no connection has a watched file open. Returns false
    // (and leaves the disk part-restored) when a file cannot be written.
    bool restoreDurableImages(Loss loss, std::uint32_t seed);

    // The model and the registered VFS (PowerLossVfs.cpp).
    struct State;

private:
    std::unique_ptr<State> m_state;
};
