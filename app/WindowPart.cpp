// The window's part of the program (telvane-window.so, see app/ProgramParts.h).

#include "app/CTelvaneApp.h"
#include "app/ProgramParts.h"
#include "device/Device.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <thread>

extern "C" Q_DECL_EXPORT int telvane_window_main(int argc, char **argv)
{
    // The font configuration (some sixty files of rules and the caches of
    // the font folders) is read the first time a font is asked for, which the
    // window does as soon as Qt has started: it is read on a thread of its
    // own while Qt starts, and Qt's font database finds it read. Fontconfig
    // guards its own start, so a font asked for meanwhile waits for nothing
    // worse than reading it twice.
    std::thread fontConfiguration([] { FcInit(); });
    // The contacts file is opened and its list read on a thread of its own
    // while Qt starts and the window is made; the window takes the outcome.
    std::unique_ptr<device::Device> device = CTelvaneApp::makeDevice();
    device->openInBackground();
    QApplication application(argc, argv);
    fontConfiguration.join();
    CTelvaneApp app(nullptr, std::move(device));
    if (!app.initInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
