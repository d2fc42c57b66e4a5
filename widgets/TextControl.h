#pragma once

// One text edited in one control: a one-line edit, the edit text of a combo
// box, or a text box.
//
// The control shows the text given to it, but not always as given: a one-line
// edit cannot show a line break as one, a text box turns "\r\n" and a lone
// "\r" into one line break. So the text given back is the given text, exactly,
// for as long as the control still shows what it showed right after it was
// given; once the user has changed it, it is what the control shows.

#include <QString>

class QWidget;

class TextControl final
{
public:
    // Holds no control: shows nothing and gives back an empty text.
    TextControl() = default;
    // `control` must outlive this object; a widget of any other kind than the
    // three is taken as none (see holdsText).
    explicit TextControl(QWidget *control);

    // True for a one-line edit, a combo box and a text box.
    static bool holdsText(const QWidget *control);

    // Puts `text` into the control. A control that already shows it is left
    // as it is (its cursor and selection stay).
    void show(const QString &text);
    // The text given to show(), when the control still shows what it showed
    // then; else the text the control shows now.
    QString value() const;

private:
    QString shown() const;

    QWidget *m_control = nullptr; // owned by its dialog
    QString m_given;
    QString m_shown;
};
