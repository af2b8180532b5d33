// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBDirectSave.h"

#include <memory>

namespace HBDirectSaveFactory {

/// The direct-save service for this session: the X11 one when X11 is available
/// (X11Connection), otherwise the null one.
std::unique_ptr<HBDirectSave> create();

} // namespace HBDirectSaveFactory
