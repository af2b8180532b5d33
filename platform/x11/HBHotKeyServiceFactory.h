// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBHotKeyService.h"

#include <memory>

namespace HBHotKeyServiceFactory {

/// The hot-key service for this session: the X11 one when X11 is available
/// (X11Connection) and the X server answers, otherwise the null service.
std::unique_ptr<HBHotKeyService> create();

} // namespace HBHotKeyServiceFactory
