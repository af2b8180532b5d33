// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Whether the X11 services are to be used: Qt runs on the xcb platform, and
/// KELVORA_PLATFORM does not ask for the null platform ("null", for tests that must not
/// depend on the display they run on). Everything X11-specific stays in the .cpp files of
/// this folder.
namespace X11Connection {
bool isAvailable();
} // namespace X11Connection
