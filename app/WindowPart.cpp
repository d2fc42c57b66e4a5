// The window's part of the program (telvane-window.so, see app/ProgramParts.h).

#include "app/CTelvaneApp.h"
#include "app/ProgramParts.h"

#include <QApplication>

extern "C" Q_DECL_EXPORT int telvane_window_main(int argc, char **argv)
{
    QApplication application(argc, argv);
    CTelvaneApp app;
    if (!app.initInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
