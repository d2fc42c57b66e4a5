/*
 * Reads one line byte by byte, decodes it strictly and hands it over only once it has passed every
 * check. readPasswordLine drives the work: an EchoOff object silences a terminal until the call
 * returns, and readByte keeps interrupted and non-blocking reads out of the loop.
 */
#include "sync/PasswordInput.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace carddav {

namespace {

// Turns a terminal's echo off for its lifetime (the line break still
// echoes), and puts the settings back as they were.
class EchoOff final
{
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        // On failure m_changed stays false, so the destructor does not write back settings that
        // were never read.
        if (::tcgetattr(fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_changed = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_changed)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_changed = false;
};

// Reads one byte: 1, 0 at the end of the input, -1 with errno on failure.
// Waits on an input that does not block.
ssize_t readByte(int fd, char &byte)
{
    for (;;) {
        const ssize_t got = ::read(fd, &byte, 1);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        // Sleeps until the descriptor has something to report instead of spinning on EAGAIN; a
        // signal merely leads to another read.
        pollfd wanted{fd, POLLIN, 0};
        if (::poll(&wanted, 1, -1) < 0 && errno != EINTR)
            return -1;
    }
}

} // namespace

Status readPasswordLine(int fd, QString &password)
{
    password.clear();
    std::optional<EchoOff> quiet;
    if (::isatty(fd))
        quiet.emplace(fd);

    QByteArray line;
    bool ended = false; // by a line feed
    char byte = 0;
    ssize_t got = 0;
    while ((got = readByte(fd, byte)) == 1) {
        if (byte == '\n') {
            ended = true;
            break;
        }
        // Tested after the line feed and before the append: 4096 bytes and a line feed pass, a
        // 4097th byte fails.
        if (line.size() == LongestPassword)
            return Status::error(Status::Code::InvalidArgument,
                                 QStringLiteral("The password read is longer than 4 KiB."));
        line.append(byte);
    }
    if (got < 0) {
        // Saved first, since building the message may change errno.
        const int error = errno;
        return Status::ioError(
            QStringLiteral("The password could not be read: %1.").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    // An empty line ended by a line feed is not refused here: it gives an empty password and
    // success.
    if (!ended && line.isEmpty())
        return Status::error(Status::Code::Cancelled, QStringLiteral("The standard input gave no password."));
    if (ended && line.endsWith('\r'))
        line.chop(1);

    // Stateless makes a sequence cut off at the end of the line an error, rather than a state kept
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    if (utf8.hasError())
        return Status::error(Status::Code::InvalidArgument, QStringLiteral("The password read is not UTF-8 text."));
    password = std::move(text);
    return Status::ok();
}

} // namespace carddav
