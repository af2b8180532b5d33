// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBCompositor.h"

/// Where the compositor cannot be asked (Qt not on xcb, or no X server): windows keep
/// drawing translucent, as every Wayland compositor blends them.
class HBNullCompositor final : public HBCompositor
{
    Q_OBJECT
public:
    using HBCompositor::HBCompositor;

    bool isActive() const override { return true; }
};
