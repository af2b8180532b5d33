// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBHotKeyService.h"

/// Grabs nothing: without X11 no program may take keys from the others.
class HBNullHotKeyService final : public HBHotKeyService
{
    Q_OBJECT
public:
    using HBHotKeyService::HBHotKeyService;

    GrabResult grab(quint64, quint32, Modifiers) override { return GrabResult::Unavailable; }
    void ungrab(quint64) override { }
};
