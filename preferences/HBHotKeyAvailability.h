// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBKeyCombo.h"

#include <functional>

/// What trying a key combination as the global hot key showed.
enum class HBHotKeyAvailability {
    /// It can be had (or Kelvora holds it already).
    Available,
    /// Another program holds it.
    InUse,
    /// No key of the keyboard gives it, or this session lets no program grab keys.
    Unavailable,
};

/// Tries a combination without keeping it. The preferences window asks through this before
/// it stores a recorded hot key; whoever owns the hot-key registry provides it.
using HBHotKeyChecker = std::function<HBHotKeyAvailability(const HBKeyCombo &combo)>;
