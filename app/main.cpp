#include "app/CTelvaneApp.h"
#include "filters/CommandLine.h"
#include "sync/SyncCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    // The command line (--import, --export, --query, the sync commands,
    // --help, --version) runs without a window, so it needs no display: no
    // QApplication is made.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (carddav::isSyncCommand(arguments)) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return carddav::runSyncCommand(QCoreApplication::arguments(), out, err, fileno(stdin));
    }
    if (commandline::isCommandLine(arguments)) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return commandline::run(QCoreApplication::arguments(), out, err);
    }
    // The contacts file is opened and its list read on a thread of its own
    // while Qt starts and the window is made; the window takes the outcome.
    std::unique_ptr<device::Device> device = CTelvaneApp::makeDevice();
    device->openInBackground();
    QApplication application(argc, argv);
    CTelvaneApp app(nullptr, std::move(device));
    if (!app.initInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
