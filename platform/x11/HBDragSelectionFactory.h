// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBDragSelection.h"

#include <memory>

namespace HBDragSelectionFactory {

/// The drag selection for this session: the X11 one when X11 is available
/// (X11Connection) and the X server answers with XFixes, otherwise the null one.
std::unique_ptr<HBDragSelection> create();

} // namespace HBDragSelectionFactory
