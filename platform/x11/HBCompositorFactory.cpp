// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBCompositorFactory.h"

#include "HBNullCompositor.h"
#include "X11Compositor.h"
#include "X11Connection.h"

namespace HBCompositorFactory {

// An X11 compositor whose connection or setup failed is destroyed here and the null compositor
// returned instead, so the caller never gets a null pointer.
std::unique_ptr<HBCompositor> create()
{
    if (X11Connection::isAvailable()) {
        auto compositor = std::make_unique<X11Compositor>();
        if (compositor->isConnected())
            return compositor;
    }
    return std::make_unique<HBNullCompositor>();
}

} // namespace HBCompositorFactory
