#pragma once

// A password read from the standard input, as the command line's
// --password-stdin takes it (usually from a pipe: `secret-tool lookup ... |
// telvane --sync --password-stdin`), or typed at a terminal.

#include "data/Status.h"

#include <QString>

namespace carddav {

// The longest password read, in bytes of UTF-8.
constexpr qsizetype LongestPassword = 4096;

// Reads one line from the file descriptor `fd`: the bytes up to the first
// line feed (the line break, CR LF too, is dropped; the end of the input
// ends the line as well), as UTF-8. Reads nothing past that line, so the next
// call reads the next line. When `fd` is a terminal, what is typed is not
// shown: echo is off while it reads (the line break still shows) and comes
// back as it was, whatever the outcome; input typed before the call is
// discarded, as it may have been shown. Fails, with `password` empty, with
// Code::Cancelled when the input ends before any byte, InvalidArgument for a
// line longer than LongestPassword (read no further) or not UTF-8, IoError
// when the read fails. Blocks until the line is there; one system call per
// byte read.
Status readPasswordLine(int fd, QString &password);

} // namespace carddav
