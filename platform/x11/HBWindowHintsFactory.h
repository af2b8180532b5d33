// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBWindowHints.h"

#include <memory>

namespace HBWindowHintsFactory {

/// The window hints for this session: the X11 ones when X11 is available
/// (X11Connection), otherwise the null hints.
std::unique_ptr<HBWindowHints> create();

} // namespace HBWindowHintsFactory
