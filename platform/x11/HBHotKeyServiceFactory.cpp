// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBHotKeyServiceFactory.h"

#include "HBNullHotKeyService.h"
#include "X11Connection.h"
#include "X11HotKeyService.h"

namespace HBHotKeyServiceFactory {

// A hot-key service that failed to reach the X server is destroyed here, and the null service
// takes its place; the result is never null.
std::unique_ptr<HBHotKeyService> create()
{
    if (X11Connection::isAvailable()) {
        auto service = std::make_unique<X11HotKeyService>();
        if (service->isConnected())
            return service;
    }
    return std::make_unique<HBNullHotKeyService>();
}

} // namespace HBHotKeyServiceFactory
