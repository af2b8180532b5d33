// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBWindowHints.h"

/// Where no window manager can be given hints (Qt not on xcb, or no X server): does nothing.
class HBNullWindowHints final : public HBWindowHints
{
    Q_OBJECT
public:
    using HBWindowHints::HBWindowHints;

    void setOnAllWorkspaces(QWindow *, bool) override { }
    void setSkipTaskbar(QWindow *, bool) override { }
};
