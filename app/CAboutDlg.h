#pragma once

// The About box (dialog template 100): the program's picture, name and
// version, and a copyright line on light yellow, with an OK button.

#include <QDialog>

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget *parent = nullptr);

    // The background of the box and of its texts.
    static QColor backgroundColour() { return QColor(255, 255, 150); }
};
