// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBInputMonitorFactory.h"

#include "HBNullInputMonitor.h"
#include "X11Connection.h"
#include "X11InputMonitor.h"

namespace HBInputMonitorFactory {

std::unique_ptr<HBInputMonitor> create()
{
    if (X11Connection::isAvailable()) {
        auto monitor = std::make_unique<X11InputMonitor>();
        // Without XInput 2 it still reads the pointer from the server; it has said once
        // that it reports no events.
        if (monitor->isConnected())
            return monitor;
    }
    return std::make_unique<HBNullInputMonitor>();
}

} // namespace HBInputMonitorFactory
