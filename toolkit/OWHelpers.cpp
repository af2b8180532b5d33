// SPDX-License-Identifier: GPL-3.0-or-later
#include "OWHelpers.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Empty until setDarkModeOverride is called; while it holds a value, isDarkMode returns that value
// and skips the palette.
std::optional<bool> g_darkModeOverride;

} // namespace

namespace OWHelpers {

bool isDarkMode()
{
    if (g_darkModeOverride)
        return *g_darkModeOverride;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // A pure mid grey (0.5, 0.5, 0.5) gives exactly 0.5, which does not pass the strict test
    // below, so it counts as light.
    const double luminosity = 0.299 * window.redF() + 0.587 * window.greenF() + 0.114 * window.blueF();
    return luminosity < 0.5;
}

void setDarkModeOverride(std::optional<bool> dark)
{
    // Passing std::nullopt empties the override, so isDarkMode reads the palette again.
    g_darkModeOverride = dark;
}

} // namespace OWHelpers
