// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBInputMonitor.h"

#include <memory>

namespace HBInputMonitorFactory {

/// The global input monitor for this session: the X11 one when X11 is available
/// (X11Connection) and the X server answers, otherwise the null monitor.
std::unique_ptr<HBInputMonitor> create();

} // namespace HBInputMonitorFactory
