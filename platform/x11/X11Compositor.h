// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBCompositor.h"

#include <memory>

class XcbEventNotifier;
struct X11CompositorPrivate;

/// The compositing manager of an X11 screen. By the EWMH ("Window Manager Specification",
/// compositing managers), a compositing manager owns the selection _NET_WM_CM_S<screen>
/// for as long as it runs; XFixes reports every change of its owner on a connection of
/// this object's own, so a compositor started or stopped later is followed.
class X11Compositor : public HBCompositor
{
    Q_OBJECT
public:
    /// Connects to the X server of $DISPLAY and reads the selection's owner.
    explicit X11Compositor(QObject *parent = nullptr);
    ~X11Compositor() override;

    /// Whether the X server could be reached and reports selection owners.
    bool isConnected() const;

    bool isActive() const override;

private:
    void readEvents();

    std::unique_ptr<X11CompositorPrivate> m_x;
    std::unique_ptr<XcbEventNotifier> m_events;
};
