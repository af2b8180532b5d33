// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Connection.h"

#include <QGuiApplication>

namespace X11Connection {

// "null" is checked first, so tests get the null services even under xcb; the comparisons are
// exact and case-sensitive.
bool isAvailable()
{
    if (qEnvironmentVariable("KELVORA_PLATFORM") == QLatin1String("null"))
        return false;
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace X11Connection
