#include "app/CTelvaneApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    CTelvaneApp app;
    if (!app.initInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
