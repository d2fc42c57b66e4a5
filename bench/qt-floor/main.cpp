// qt-floor N PICTURE: a window 240 pixels wide, 301 high (Telvane's main
// window) holding a list view of N rows ("Contact 1", ...), which saves a
// picture of itself once it is up and ends, as Telvane's screenshot mode does.
// What any Qt program that shows such a list pays: loading Qt, the platform,
// the fonts, one window and its first paint.

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool ok = false;
    const int count = arguments.size() == 3 ? arguments[1].toInt(&ok) : 0;
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: qt-floor N PICTURE\n");
        return 2;
    }
    QStringList rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows.append(QStringLiteral("Contact %1").arg(i));
    QStringListModel model(rows);
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.setFixedSize(240, 301);
    view.show();
    const QString picture = arguments[2];
    QTimer::singleShot(0, &view, [&view, &picture] { QApplication::exit(view.grab().save(picture, "PNG") ? 0 : 1); });
    return QApplication::exec();
}
