#pragma once

#include <QByteArray>
#include <QString>

// A contact's note as the ink editor saves it: the typed text as UTF-8, one zero
// byte, then the drawing section. The typed text is what the contact item shows
// as its body.

// The typed-text part of a note stream: the bytes before the first zero byte
// (all of them when there is none), read as UTF-8. Bytes that are not UTF-8
// read as U+FFFD; every character is kept, a leading U+FEFF too, so a typed text
// saved in front of any drawing reads back as it was (a text without U+0000 or
// unpaired surrogates, which UTF-8 cannot carry here).
QString noteTypedText(const QByteArray &stream);
