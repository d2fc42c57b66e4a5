// The program's front. The command line (--import, --export, --query, --help,
// --version) runs here, without a window and without a display, on Qt Core
// and SQLite alone; a run that opens the window or syncs loads that part of
// the program first (see app/ProgramParts.h).

#include "app/ProgramParts.h"
#include "filters/CommandLine.h"
#include "sync/SyncCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The folder of the running program; empty when it cannot be told.
std::string programFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return std::string();
    path.resize(static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

// Loads `part` and runs its entry with the program's arguments. The module is
// looked for beside the program (where the build puts it), then where an
// installed program keeps it (TELVANE_PARTS_DIR, relative to the program's
// folder). A part that cannot be loaded is told on the error output: status 1.
int runPart(const programparts::Part &part, int argc, char **argv)
{
    const std::string folder = programFolder();
    std::string failure = "its module " + std::string(part.file) + " is missing";
    if (folder.empty())
        failure = "the program's own folder could not be found";
    for (const std::string &place : {folder, folder + "/" TELVANE_PARTS_DIR}) {
        const std::string path = place + '/' + part.file;
        if (folder.empty() || ::access(path.c_str(), F_OK) != 0)
            continue;
        void *module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        const auto entry = module ? reinterpret_cast<programparts::Entry>(::dlsym(module, part.entry)) : nullptr;
        if (entry)
            return entry(argc, argv);
        const char *why = ::dlerror();
        failure = why ? why : path + " holds no entry";
        break;
    }
    std::fprintf(stderr, "telvane: %s could not be started: %s.\n", part.what, failure.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (commandline::isCommandLine(arguments)) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return commandline::run(QCoreApplication::arguments(), out, err);
    }
    if (carddav::isSyncCommand(arguments))
        return runPart(programparts::SyncCommands, argc, argv);
    return runPart(programparts::Window, argc, argv);
}
