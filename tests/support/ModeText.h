#pragma once

// The browser's and the settings' modes in test output: a failed QCOMPARE
// shows a view, filter or search mode as its letter and a sort mode as its
// name, and test data columns may hold modes.

#include "browser/BrowserState.h"
#include "settings/Modes.h"

#include <QMetaType>
#include <QString>
#include <QtTest>

namespace ModeTextDetail {

// The letter a mode keeps; a value that is no printable letter as its number.
template <class Mode>
QString letterOf(Mode mode)
{
    const char letter = static_cast<char>(mode);
    return letter > ' ' && letter <= '~' ? QString(QLatin1Char(letter)) : QStringLiteral("(%1)").arg(int(letter));
}

inline char *copy(const QString &text) { return qstrdup(text.toUtf8().constData()); }

} // namespace ModeTextDetail

// A sort mode by its name; a value outside SortMode as its number.
inline QString modeText(SortMode mode)
{
    switch (mode) {
    case SortMode::Default: return QStringLiteral("Default");
    case SortMode::Company: return QStringLiteral("Company");
    case SortMode::Name: return QStringLiteral("Name");
    }
    return QStringLiteral("(%1)").arg(int(mode));
}
inline QString modeText(ViewMode mode) { return ModeTextDetail::letterOf(mode); }
inline QString modeText(FilterMode mode) { return ModeTextDetail::letterOf(mode); }
inline QString modeText(SearchMode mode) { return ModeTextDetail::letterOf(mode); }

namespace QTest {
template <> inline char *toString(const SortMode &mode) { return ModeTextDetail::copy(modeText(mode)); }
template <> inline char *toString(const ViewMode &mode) { return ModeTextDetail::copy(modeText(mode)); }
template <> inline char *toString(const FilterMode &mode) { return ModeTextDetail::copy(modeText(mode)); }
template <> inline char *toString(const SearchMode &mode) { return ModeTextDetail::copy(modeText(mode)); }
} // namespace QTest

Q_DECLARE_METATYPE(SortMode)
Q_DECLARE_METATYPE(ViewMode)
Q_DECLARE_METATYPE(FilterMode)
