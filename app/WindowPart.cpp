// The window's part of the program (telvane-window.so, see app/ProgramParts.h).

#include "app/CTelvaneApp.h"
#include "app/ProgramParts.h"
#include "device/Device.h"

#include <QApplication>

extern "C" Q_DECL_EXPORT int telvane_window_main(int argc, char **argv)
{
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
