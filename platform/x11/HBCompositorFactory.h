// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBCompositor.h"

#include <memory>

namespace HBCompositorFactory {

/// The compositor state for this session: followed on the X server when X11 is available
/// (X11Connection), otherwise the null one.
std::unique_ptr<HBCompositor> create();

} // namespace HBCompositorFactory
