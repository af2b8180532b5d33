// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBWindowHints.h"

/// The EWMH hints, asked of the window manager through Qt's own connection. Each call does
/// nothing unless Qt runs on xcb and the window has a native window. On a hidden window the
/// hint is written as a property, read by the window manager when it maps the window; on a
/// shown one the change is asked of the window manager by a client message to the root
/// window, as EWMH requires for mapped windows.
class X11WindowHints final : public HBWindowHints
{
    Q_OBJECT
public:
    using HBWindowHints::HBWindowHints;

    /// _NET_WM_DESKTOP 0xFFFFFFFF and _NET_WM_STATE_STICKY, or back on the current desktop.
    void setOnAllWorkspaces(QWindow *window, bool on) override;
    /// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER.
    void setSkipTaskbar(QWindow *window, bool skip) override;
};
