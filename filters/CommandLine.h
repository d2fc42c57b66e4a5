#pragma once

// The program's command line without a window: --import, --export, --query,
// --help and --version (see helpText() for what each does). It works on the
// data root the environment names, with no display.

#include <QString>
#include <QStringList>

class QTextStream;

namespace commandline {

// Exit statuses.
inline constexpr int Success = 0;
// Anything failed (a message on the error stream); an import stored nothing,
// a query matched nothing.
inline constexpr int Failure = 1;
// An import stored the contacts of every file, but some cards gave no
// contact and were skipped (each file's count is on the error stream).
inline constexpr int CardsSkipped = 2;

// Whether `arguments` (the program's name first) ask for the command line:
// the first argument after the name is --import, --export, --query, --help,
// -h or --version. Anything else starts the window.
bool isCommandLine(const QStringList &arguments);

// Runs the command of `arguments` (the program's name first), printing
// results to `out` and messages to `err`; returns the exit status.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

// The text of --help.
QString helpText();

// Writes "telvane: <message>" on `err` and returns Failure: how every command
// tells a failure. usage() adds where to read how the command is given.
int fail(QTextStream &err, const QString &message);
int usage(QTextStream &err, const QString &message);

} // namespace commandline
