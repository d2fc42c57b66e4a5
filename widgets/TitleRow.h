#pragma once

// The title row of our dialogs whose template has no OK: one row above the
// template's area with the dialog's caption at the left and an "OK" push
// button (control 1, accessible name "OK") at the right. OK and Return
// confirm (QDialog::accept, the dialog's own override if it has one); the
// window manager's close button and Escape take the dialog's cancel route
// (QDialog::reject), as QDialog does for every close.
//
// widgets/DialogTemplate adds the row by itself; a dialog laid out otherwise
// can make one and give it its place (the top of the dialog, rowHeight()).

#include <QWidget>

class QDialog;
class QLabel;
class QPushButton;

class TitleRow : public QWidget
{
    Q_OBJECT

public:
    // A child of `dialog` (which owns it); the caption follows the dialog's
    // window title. `dialog` must not be null.
    explicit TitleRow(QDialog *dialog);

    // The row's height in pixels.
    static int rowHeight();

    QPushButton *okButton() const { return m_ok; }
    QLabel *caption() const { return m_caption; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QDialog *m_dialog;             // the parent
    QLabel *m_caption = nullptr;   // child, owned by this row
    QPushButton *m_ok = nullptr;   // child, owned by this row
};
