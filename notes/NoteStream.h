#pragma once

#include <QByteArray>
#include <QString>

// A contact's note as the ink editor saves it: the typed text as UTF-8, one zero
// byte, then the drawing section. The typed text is what the contact item shows
// as its body.

// The typed-text part of a note stream: the bytes before the first zero byte
// (all of them when there is none), read as UTF-8.
QString noteTypedText(const QByteArray &stream);
