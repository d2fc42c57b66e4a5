// The sync commands' part of the program (telvane-sync-commands.so, see
// app/ProgramParts.h): without a window, so it needs no display.

#include "app/ProgramParts.h"
#include "sync/SyncCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

extern "C" Q_DECL_EXPORT int telvane_sync_main(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return carddav::runSyncCommand(QCoreApplication::arguments(), out, err, fileno(stdin));
}
