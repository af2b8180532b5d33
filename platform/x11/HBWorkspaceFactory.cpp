// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBWorkspaceFactory.h"

#include "HBNullWorkspace.h"
#include "X11Connection.h"
#include "X11Workspace.h"

namespace HBWorkspaceFactory {

// An X11 workspace that is not connected is discarded and the null workspace returned, so the
// caller always receives a usable object.
std::unique_ptr<HBWorkspace> create()
{
    if (X11Connection::isAvailable()) {
        auto workspace = std::make_unique<X11Workspace>();
        if (workspace->isConnected())
            return workspace;
    }
    return std::make_unique<HBNullWorkspace>();
}

} // namespace HBWorkspaceFactory
