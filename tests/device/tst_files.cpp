// The file layer on real files: what a bounded read takes and what it refuses
// (without ever waiting), how an atomic write decides by what is at the path,
// which mode the written file gets, a write that fails on a full disk, and
// the words for file errors.

#include "device/Files.h"
#include "support/FileSupport.h"
#include "support/Tmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using filetest::contentOf;
using filetest::entriesOf;
using filetest::fingerprint;

namespace {

// The bound of the reads below: small, so the files at it can be sparse.
constexpr qint64 Bound = 64 * 1024;

// Sets the process's umask while it lives.
class Umask final
{
public:
    // umask() sets the new mask and returns the one it replaced, so a single call does both jobs.
    // The mask belongs to the whole process. The destructor puts it back even when a failing
    // QVERIFY or QCOMPARE returns early, so one row's mask can't reach the next.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Q_DISABLE_COPY_MOVE(Umask)

private:
    mode_t m_old;
};

// Creates the file or empties an existing one, then writes. A short write counts as failure, so
// callers can put the result straight into QVERIFY.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// stat() follows links, so for a link this is the mode of its target. The mask drops the file type
// and keeps the permission bits along with setuid, setgid and sticky. A failed stat() gives 0,
// which looks the same as a file with no permissions.
mode_t modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Makes at `path` the thing a test row names; `beside` is a folder for what a
// link leads to.
bool make(const QString &kind, const QString &path, const QString &beside)
{
    // Used by the link kinds alone. The tests look for this fixed name in `beside` to see what
    // happened to a link's target.
    const QString aside = beside + QStringLiteral("/aside");
    if (kind == QLatin1String("nothing"))
        return true;
    if (kind == QLatin1String("file"))
        return writeBytes(path, "old");
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("link to a file"))
        return writeBytes(aside, "old") && QFile::link(aside, path);
    if (kind == QLatin1String("link to a pipe"))
        return ::mkfifo(QFile::encodeName(aside).constData(), 0600) == 0 && QFile::link(aside, path);
    // Nothing is created at `aside`. A symbolic link can be made without its target, which is how
    // the dangling link comes about.
    if (kind == QLatin1String("link to nothing"))
        return QFile::link(aside, path);
    // A kind not listed above fails the caller's QVERIFY, so a misspelt row can't pass unnoticed.
    return false;
}

} // namespace

// QTest runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot of the same name without that ending. The test body then runs once per row, with fresh
// temporary folders each time, so rows don't depend on one another.
class FilesTest : public QObject
{
    Q_OBJECT

public:
    explicit FilesTest(bool canMount) : m_canMount(canMount) {}

private slots:
    void readFile_takesARegularFileWithinItsBound_data();
    void readFile_takesARegularFileWithinItsBound();
    void readFileStart_keepsTheBytesWithinTheBound_data();
    void readFileStart_keepsTheBytesWithinTheBound();
    void write_decidesByWhatIsAtThePath_data();
    void write_decidesByWhatIsAtThePath();
    void write_givesTheFileItsMode_data();
    void write_givesTheFileItsMode();
    void writeOutput_writesAPipeOrDeviceDirectly_data();
    void writeOutput_writesAPipeOrDeviceDirectly();
    void write_onAFullDiskKeepsTheOldFile_data();
    void write_onAFullDiskKeepsTheOldFile();
    void permissionDenied_isToldAsSuch();
    void fileErrorReason_data();
    void fileErrorReason();

private:
    // Decided once in main, before the tests start. When false, the full-disk test skips itself
    // and the others run as usual.
    bool m_canMount;
};

void FilesTest::readFile_takesARegularFileWithinItsBound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<qint64>("size"); // of a regular file, made sparse
    QTest::addColumn<Status::Code>("code");
    QTest::addColumn<QString>("reason"); // empty: read

    const auto Ok = Status::Code::Ok;
    const auto NotFound = Status::Code::NotFound;
    QTest::newRow("a regular file") << "file" << false << qint64(3) << Ok << "";
    QTest::newRow("an empty file") << "file" << false << qint64(0) << Ok << "";
    // The bound is inclusive: 65536 bytes are read, and 65537, in the next row, are refused.
    QTest::newRow("exactly at the bound") << "file" << false << Bound << Ok << "";
    QTest::newRow("one byte over the bound") << "file" << false << Bound + 1 << Status::Code::InvalidArgument
                                             << "it is larger than 64 KiB and was not read";
    QTest::newRow("missing") << "nothing" << true << qint64(0) << NotFound << "there is no such file";
    QTest::newRow("a folder") << "folder" << true << qint64(0) << NotFound << "it is a folder, not a file";
    // Opening a pipe must not wait for a writer: the test would hang.
    QTest::newRow("a pipe") << "pipe" << true << qint64(0) << NotFound << "it is not a regular file and was not read";
    QTest::newRow("a link, followed") << "link to a file" << true << qint64(3) << Ok << "";
    // Refused for being a link, although its target is a regular file well within the bound. The
    // row above reads the same kind of link when following is allowed.
    QTest::newRow("a link, not followed") << "link to a file" << false << qint64(0) << NotFound
                                          << "it is a link, not a file, and was not read";
    QTest::newRow("a link to a pipe, followed") << "link to a pipe" << true << qint64(0) << NotFound
                                                << "it is not a regular file and was not read";
    QTest::newRow("a link leading nowhere") << "link to nothing" << true << qint64(0) << NotFound
                                            << "there is no such file";
}

void FilesTest::readFile_takesARegularFileWithinItsBound()
{
    QFETCH(QString, kind);
    QFETCH(bool, follow);
    QFETCH(qint64, size);
    QFETCH(Status::Code, code);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    const QString path = folder.filePath("x");
    QVERIFY(make(kind, path, folder.path()));
    // For a link it is the target that gets resized, since that is the file whose size counts when
    // the link is followed.
    if (kind == "file" || kind == "link to a file") {
        QFile file(kind == "file" ? path : folder.filePath("aside"));
        // make() left the bytes "old" in the file. Cutting to 0 first drops them, so growing again
        // gives zero bytes only; with resize(3) alone the file would still hold "old" and the
        // comparison with zeros below would fail.
        QVERIFY(file.resize(0) && file.resize(size)); // sparse: no disk used
    }

    // Both outputs start with stale text, so the read has to reset them itself: the reason must be
    // empty after a success, and the bytes must be empty after a refusal.
    QByteArray bytes("left from before");
    QString why = "left from before";
    const Status status = device::readFile(path, Bound, bytes, follow ? device::FollowLinks::Yes : device::FollowLinks::No, &why);
    QCOMPARE(status.code(), code);
    QCOMPARE(why, reason);
    if (reason.isEmpty()) {
        QCOMPARE(bytes.size(), size);
        QCOMPARE(bytes, QByteArray(size, '\0'));
    } else {
        QVERIFY(bytes.isEmpty());
        QCOMPARE(status.message(), QStringLiteral("The file \"%1\" could not be read: %2.").arg(path, reason));
    }
}

void FilesTest::readFileStart_keepsTheBytesWithinTheBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("kept");
    QTest::addColumn<bool>("more");

    QTest::newRow("below the bound") << Bound - 1 << Bound - 1 << false;
    QTest::newRow("at the bound") << Bound << Bound << false;
    QTest::newRow("one byte over") << Bound + 1 << Bound << true;
    // 65,536,000 bytes, of which 65536 are kept. The file is grown by resizing, so this length
    // costs hardly any disk.
    QTest::newRow("far over") << Bound * 1000 << Bound << true;
}

// A long file is not refused here: its start is read, never more.
void FilesTest::readFileStart_keepsTheBytesWithinTheBound()
{
    QFETCH(qint64, size);
    QFETCH(qint64, kept);
    QFETCH(bool, more);

    QTemporaryDir folder;
    const QString path = folder.filePath("x");
    QByteArray start;
    // Counting lines ("0", "1", "2" and so on) make the content differ from place to place, so
    // bytes taken from a wrong offset would show. It runs to at least two bytes past the bound, so
    // the first bytes that must not be returned are real data too.
    for (int i = 0; start.size() < Bound + 2; ++i)
        start += QByteArray::number(i) + '\n';
    // Rows up to Bound + 1 are written at their full length, and the resize below changes nothing.
    // The "far over" row writes Bound + 2 real bytes, and the resize adds the rest as zeros.
    QVERIFY(writeBytes(path, start.left(std::min(size, Bound + 2))));
    QVERIFY(QFile(path).resize(size));

    QByteArray bytes;
    // Starts as the opposite of the expected answer, so a call that never sets it fails in either
    // case.
    bool moreRead = !more;
    QVERIFY(device::readFileStart(path, Bound, bytes, moreRead));
    QCOMPARE(bytes, start.left(kept));
    QCOMPARE(moreRead, more);
}

void FilesTest::write_decidesByWhatIsAtThePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<device::Existing>("existing");
    QTest::addColumn<QString>("reason"); // empty: written
    QTest::addColumn<QByteArray>("after"); // what is at the path then ("link": the link made)

    const auto Replace = device::Existing::Replace;
    const auto Keep = device::Existing::Keep;
    // The form fingerprint() gives a regular file: its type, then its content. Comparing type and
    // content together catches a pipe or link that was turned into a file.
    const QByteArray written = "file new";
    QTest::newRow("nothing") << "nothing" << Replace << "" << written;
    QTest::newRow("a file") << "file" << Replace << "" << written;
    // The file it leads to gets the new bytes; the link stays.
    QTest::newRow("a link to a file") << "link to a file" << Replace << "" << QByteArray("link");
    // Replacing the link would drop it, writing through would make a file
    // wherever it points.
    QTest::newRow("a link leading nowhere") << "link to nothing" << Replace << "It is a link that leads nowhere"
                                            << QByteArray("link");
    QTest::newRow("a folder") << "folder" << Replace << "It is a folder" << QByteArray("folder");
    QTest::newRow("a pipe") << "pipe" << Replace << "It is not a regular file" << QByteArray("named pipe");
    QTest::newRow("a link to a pipe") << "link to a pipe" << Replace << "It is not a regular file"
                                      << QByteArray("link");

    // With Keep, any name already taken is a refusal. The dangling link counts as taken as well,
    // though following it finds no file.
    QTest::newRow("never replacing: nothing") << "nothing" << Keep << "" << written;
    QTest::newRow("never replacing: a file") << "file" << Keep << "A file of that name is already there"
                                             << QByteArray("file old");
    QTest::newRow("never replacing: a link leading nowhere")
        << "link to nothing" << Keep << "A file of that name is already there" << QByteArray("link");
}

// What is at the path decides: a regular file (through a link) is replaced,
// anything else is left exactly as it was. No temporary file stays behind.
void FilesTest::write_decidesByWhatIsAtThePath()
{
    QFETCH(QString, kind);
    QFETCH(device::Existing, existing);
    QFETCH(QString, reason);
    QFETCH(QByteArray, after);

    QTemporaryDir root;
    // The written path lives in its own subfolder and link targets one level up. Listing both
    // folders at the end shows a leftover temporary file whether it was made beside the link or
    // beside its target.
    const QString folder = root.filePath("in");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/x";
    QVERIFY(make(kind, path, root.path()));
    const QByteArray asideBefore = fingerprint(root.filePath("aside"));

    QString why = "left from before";
    const Status status = device::writeFileAtomically(path, "new", existing, &why);
    QCOMPARE(why, reason);
    QCOMPARE(status.isOk(), reason.isEmpty());
    if (!status)
        QCOMPARE(status.message(), QStringLiteral("The file \"%1\" could not be written. %2.").arg(path, reason));
    // The table can't hold the link's target, because the temporary folder's name is known only at
    // run time. "link" therefore stands for "link to " plus the full path of `aside`.
    QCOMPARE(fingerprint(path), after == "link" ? "link to " + QFile::encodeName(root.filePath("aside")) : after);
    // The only kind where the target may change. For a link leading nowhere, the other branch
    // checks that `aside` still doesn't exist, so nothing was written through the link.
    if (kind == "link to a file")
        QCOMPARE(fingerprint(root.filePath("aside")), QByteArray("file new"));
    else
        QCOMPARE(fingerprint(root.filePath("aside")), asideBefore);
    QCOMPARE(entriesOf(folder), QStringList{"x"});
    const bool aside = kind == "link to a file" || kind == "link to a pipe";
    QCOMPARE(entriesOf(root.path()), aside ? (QStringList{"aside", "in"}) : QStringList{"in"});
}

void FilesTest::write_givesTheFileItsMode_data()
{
    QTest::addColumn<int>("oldMode"); // 0: no file there
    QTest::addColumn<int>("umask");
    QTest::addColumn<device::Existing>("existing");
    QTest::addColumn<int>("mode");

    const auto Replace = device::Existing::Replace;
    const auto Keep = device::Existing::Keep;
    // For an existing file the old mode wins and the umask has no say. The next two rows tell the
    // cases apart: treated as new files they would come out as 0666 under umask 0 and 0600 under
    // umask 077.
    QTest::newRow("0640 kept") << 0640 << 022 << Replace << 0640;
    QTest::newRow("0600 kept under a wide umask") << 0600 << 0 << Replace << 0600;
    QTest::newRow("0664 kept under a narrow umask") << 0664 << 077 << Replace << 0664;
    // A new file gets 0666 without the umask's bits: 0666 & ~022 is 0644, and with 027 it is 0640.
    QTest::newRow("new, umask 022") << 0 << 022 << Replace << 0644;
    QTest::newRow("new, umask 027") << 0 << 027 << Replace << 0640;
    QTest::newRow("new, umask 077") << 0 << 077 << Replace << 0600;
    QTest::newRow("new, never replacing, umask 002") << 0 << 002 << Keep << 0664;
}

void FilesTest::write_givesTheFileItsMode()
{
    QFETCH(int, oldMode);
    QFETCH(int, umask);
    QFETCH(device::Existing, existing);
    QFETCH(int, mode);

    QTemporaryDir folder;
    const QString path = folder.filePath("x");
    if (oldMode) {
        QVERIFY(writeBytes(path, "old"));
        // chmod() ignores the umask, so the file gets exactly the row's mode whatever mask the
        // test process was started with.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(oldMode)), 0);
    }
    // Must be a named object. An unnamed one would be destroyed at the end of this statement, and
    // the write below would run under the old mask.
    const Umask mask(static_cast<mode_t>(umask));
    QCOMPARE(int(device::newFileMode()), 0666 & ~umask);
    QVERIFY(device::writeFileAtomically(path, "new", existing));
    QCOMPARE(contentOf(path), QByteArray("new"));
    QCOMPARE(int(modeOf(path)), mode);
    QCOMPARE(entriesOf(folder.path()), QStringList{"x"});
}

void FilesTest::writeOutput_writesAPipeOrDeviceDirectly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a link to a pipe") << "link to a pipe";
    QTest::newRow("a file") << "file";
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("a character device") << "/dev/null";
}

// A pipe or a device the user names as the output is written, not replaced by
// a file; a file is replaced whole as every write does.
void FilesTest::writeOutput_writesAPipeOrDeviceDirectly()
{
    QFETCH(QString, kind);
    QTemporaryDir root;
    // A kind that begins with a slash is itself the path to write, so make() is not called for it
    // and nothing is created.
    const QString path = kind.startsWith('/') ? kind : root.filePath("out");
    if (!kind.startsWith('/'))
        QVERIFY(make(kind, path, root.path()));
    const QByteArray before = fingerprint(path);
    // 13 bytes repeated 20000 times are 260,000 bytes, so the write can finish only while the
    // reader below keeps draining the pipe.
    const QByteArray bytes = QByteArray("BEGIN:VCARD\r\n").repeated(20000); // more than a pipe holds

    QByteArray received;
    std::thread reader;
    if (kind.contains("pipe")) {
        // Reading needs its own thread: opening a pipe for reading waits for a writer, and this
        // thread is about to be that writer.
        reader = std::thread([&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            char buffer[4096];
            // read() returns 0 once the writing end is closed, which ends the loop. If the open
            // failed, nothing is read and `received` stays empty.
            for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
                received.append(buffer, got);
            if (fd >= 0)
                ::close(fd);
        });
    }
    const Status status = device::writeOutput(path, bytes);
    // Joined before any check. A failing QVERIFY2 returns at once, and destroying a std::thread
    // that is still joinable ends the program. The join also makes it correct to look at
    // `received` from this thread.
    if (reader.joinable())
        reader.join();
    QVERIFY2(status, qPrintable(status.message()));
    if (kind.contains("pipe") || kind.startsWith('/')) {
        // The pipe, link or device is still what it was before, so the bytes went into it and no
        // file took its place.
        QCOMPARE(fingerprint(path), before);
        if (kind.contains("pipe"))
            QCOMPARE(received, bytes);
    } else {
        QCOMPARE(contentOf(path), bytes);
    }
}

void FilesTest::write_onAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<device::Existing>("existing");
    QTest::newRow("replacing") << device::Existing::Replace;
    QTest::newRow("never replacing") << device::Existing::Keep;
}

// A write that finds no room says so; the old file stays whole and no
// temporary file is left, also when the temporary file was made and then
// could not be filled.
void FilesTest::write_onAFullDiskKeepsTheOldFile()
{
    QFETCH(device::Existing, existing);
    if (!m_canMount)
        QSKIP("This machine lets the test mount no file system of its own.");
    Tmpfs disk(256);
    QVERIFY(disk.isMounted());
    const QString old = disk.path() + "/old";
    // Old and new content use different letters and lengths, so even a partly overwritten file
    // would differ from this.
    const QByteArray oldBytes(20000, 'o');
    QVERIFY(writeBytes(old, oldBytes));
    // The temporary file can be made (a name takes no room here), but not
    // filled.
    disk.fill();

    // The Keep row needs a free name. Aimed at the old file it would be refused because the name
    // is taken, and never get as far as the full disk.
    const QString path = existing == device::Existing::Replace ? old : disk.path() + "/new";
    QString why;
    const Status status = device::writeFileAtomically(path, QByteArray(100000, 'n'), existing, &why);
    QCOMPARE(status.code(), Status::Code::DiskFull);
    QCOMPARE(why, QStringLiteral("The disk is full"));
    QCOMPARE(contentOf(old), oldBytes);
    QCOMPARE(entriesOf(disk.path()), (QStringList{"filler", "old"}));

    // The same failure one layer down, with the temporary file used directly. `temporary` is still
    // alive when the folder is listed below, so the half-written file must have been removed by
    // the failed write itself, not by the destructor.
    device::TemporaryFile temporary;
    const Status direct = temporary.write(disk.path(), QByteArray(100000, 'n'), 0644);
    QCOMPARE(direct.code(), Status::Code::DiskFull);
    QCOMPARE(direct.message(),
             QStringLiteral("A file could not be written in the folder \"%1\". The disk is full.").arg(disk.path()));
    QVERIFY(temporary.path().isEmpty());
    QCOMPARE(entriesOf(disk.path()), (QStringList{"filler", "old"}));
}

// Permissions do not stop the superuser, so this runs only for other users.
void FilesTest::permissionDenied_isToldAsSuch()
{
    if (::geteuid() == 0)
        QSKIP("Running as the superuser, whom no permission stops.");
    QTemporaryDir folder;
    const QString secret = folder.filePath("secret");
    QVERIFY(writeBytes(secret, "secret"));
    // Mode 0 shuts out the owner too, so the read fails although this same process made the file.
    QCOMPARE(::chmod(QFile::encodeName(secret).constData(), 0), 0);
    QByteArray bytes;
    QString why;
    const Status read = device::readFile(secret, Bound, bytes, device::FollowLinks::Yes, &why);
    QCOMPARE(read.code(), Status::Code::AccessDenied);
    QCOMPARE(why, QStringLiteral("Permission denied"));

    const QString closed = folder.filePath("closed");
    QVERIFY(QDir().mkpath(closed));
    QVERIFY(writeBytes(closed + "/x", "old"));
    // Without write permission on the folder no entry can be created or renamed in it. The file x
    // itself stays writable, so its unchanged content below also shows that the write didn't fall
    // back to overwriting it in place.
    QCOMPARE(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
    // The result is checked only after the folder's mode is put back. A failing QCOMPARE returns
    // at once, and QTemporaryDir could not delete x from a folder that is still read-only.
    const Status written = device::writeFileAtomically(closed + "/x", "new", device::Existing::Replace, &why);
    ::chmod(QFile::encodeName(closed).constData(), 0755);
    QCOMPARE(written.code(), Status::Code::AccessDenied);
    QCOMPARE(why, QStringLiteral("Permission denied"));
    QCOMPARE(contentOf(closed + "/x"), QByteArray("old"));
    QCOMPARE(entriesOf(closed), QStringList{"x"});
}

void FilesTest::fileErrorReason_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<Status::Code>("code");

    QTest::newRow("ENOSPC") << ENOSPC << "The disk is full" << Status::Code::DiskFull;
    QTest::newRow("EDQUOT") << EDQUOT << "The disk is full" << Status::Code::DiskFull;
    QTest::newRow("EACCES") << EACCES << "Permission denied" << Status::Code::AccessDenied;
    QTest::newRow("EPERM") << EPERM << "Permission denied" << Status::Code::AccessDenied;
    QTest::newRow("EROFS") << EROFS << "Permission denied: the disk is read-only" << Status::Code::ReadOnly;
    // This error and the next have words of their own but share the general IoError code, so only
    // the text tells them apart.
    QTest::newRow("ENOTDIR") << ENOTDIR << "A folder in its path is a file" << Status::Code::IoError;
    QTest::newRow("EEXIST") << EEXIST << "A file of that name is already there" << Status::Code::IoError;
}

// The errors a user can act on read in plain words, the same wherever a file
// fails; the sentences of failed reads and writes end with them.
void FilesTest::fileErrorReason()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QFETCH(Status::Code, code);
    QCOMPARE(device::fileErrorReason(error), reason);
    QCOMPARE(device::fileErrorCode(error), code);
}

int main(int argc, char **argv)
{
    // Done first, while no thread has been started here. On Linux a new thread inherits the mount
    // namespace of the thread that creates it, so everything started later sees the same mounts.
    const bool canMount = enterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    FilesTest test(canMount);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_files.moc"
