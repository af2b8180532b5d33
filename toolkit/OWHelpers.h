// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

/// Facts about the desktop's look that the tray icon draws for.
namespace OWHelpers {

/// Whether the panel that hosts tray icons is dark, so that the icon is drawn light. Tray
/// hosts announce no panel colour that every desktop sets, so the application palette
/// stands in for it: a window colour below half luminosity (0.299 R + 0.587 G + 0.114 B)
/// counts as dark. A forced answer (see setDarkModeOverride) wins.
bool isDarkMode();

/// Forces isDarkMode()'s answer; nothing goes back to the palette's answer.
void setDarkModeOverride(std::optional<bool> dark);

} // namespace OWHelpers
