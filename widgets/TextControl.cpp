/*
 * Reads and writes three kinds of control through one interface, choosing the kind by qobject_cast
 * on each access. show() records both the given text and what the control made of it, and value()
 * compares against that pair to tell whether the text has changed since.
 */
#include "widgets/TextControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

TextControl::TextControl(QWidget *control) : m_control(holdsText(control) ? control : nullptr) {}

bool TextControl::holdsText(const QWidget *control)
{
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QComboBox *>(control)
           || qobject_cast<const QPlainTextEdit *>(control);
}

QString TextControl::shown() const
{
    if (auto *edit = qobject_cast<QLineEdit *>(m_control))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(m_control))
        return box->currentText();
    if (auto *lines = qobject_cast<QPlainTextEdit *>(m_control))
        return lines->toPlainText();
    return QString();
}

void TextControl::show(const QString &text)
{
    // Given again what it shows for it already, the control is left alone
    // too: a text box would otherwise lose its cursor to every page change.
    const QString now = shown();
    // For example, "a\r\nb" reads back from a text box as "a\nb": it differs from the text, but
    // the second test recognises it.
    const bool showsIt = now == text || (text == m_given && now == m_shown);
    if (!showsIt) {
        if (auto *edit = qobject_cast<QLineEdit *>(m_control))
            edit->setText(text);
        else if (auto *box = qobject_cast<QComboBox *>(m_control))
            box->setEditText(text);
        else if (auto *lines = qobject_cast<QPlainTextEdit *>(m_control))
            lines->setPlainText(text);
    }
    m_given = text;
    m_shown = shown();
}

QString TextControl::value() const
{
    // Without this, an absent control would match the empty m_shown and give back m_given.
    if (!m_control)
        return QString();
    const QString now = shown();
    return now == m_shown ? m_given : now;
}
