// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBCompositor.h"

/// A compositor that tests start and stop by hand.
class HBFakeCompositor final : public HBCompositor
{
    Q_OBJECT
public:
    explicit HBFakeCompositor(bool active, QObject *parent = nullptr)
        : HBCompositor(parent)
        , m_active(active)
    { }

    bool isActive() const override { return m_active; }

    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        Q_EMIT activeChanged(active);
    }

private:
    bool m_active;
};
