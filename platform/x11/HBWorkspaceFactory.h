// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBWorkspace.h"

#include <memory>

namespace HBWorkspaceFactory {

/// The workspace for this session: the X11 one when X11 is available (X11Connection) and
/// the X server answers, otherwise the null workspace.
std::unique_ptr<HBWorkspace> create();

} // namespace HBWorkspaceFactory
