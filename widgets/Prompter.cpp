/*
 * Default answers behind the public methods of Prompter, which forward to these virtuals. Each
 * call blocks in Qt's own event loop until the box is closed, and the message and file boxes take
 * m_parent as their owner.
 */
#include "widgets/Prompter.h"

#include <QFileDialog>

void Prompter::doInformation(const QString &text, const QString &caption)
{
    QMessageBox::information(m_parent, caption, text, QMessageBox::Ok);
}

QMessageBox::StandardButton Prompter::doQuestion(const QString &text, const QString &caption,
                                                 QMessageBox::StandardButtons buttons)
{
    return QMessageBox::question(m_parent, caption, text, buttons);
}

QString Prompter::doOpenFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, directory, filter);
}

QString Prompter::doSaveFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, directory, filter);
}

// m_parent plays no part here: the dialog keeps the parent it was built with.
int Prompter::doExec(QDialog &dialog) { return dialog.exec(); }
