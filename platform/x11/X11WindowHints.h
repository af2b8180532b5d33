// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBWindowHints.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <cstdint>

/// The EWMH hints, asked of the window manager through Qt's own connection. Each call does
/// nothing unless Qt runs on xcb and the window has a native window. On a hidden window the
/// hint is written as a property, read by the window manager when it maps the window; on a
/// shown one the change is asked of the window manager by a client message to the root
/// window, as EWMH requires for mapped windows.
///
/// Window managers differ in what they keep of a window's hints when they map it: KWin puts
/// a window on the current desktop whatever _NET_WM_DESKTOP it was mapped with, and KWin and
/// mutter mark a window that they did not activate on mapping as demanding attention (a
/// flashing task bar entry) even when it never takes the focus. So a native event filter
/// follows the windows put on all workspaces: after each map, and whenever the window
/// manager changes their desktop, they are asked onto all desktops again (at most a few
/// times per map, so a window manager that refuses is not asked for ever), and a
/// _NET_WM_STATE_DEMANDS_ATTENTION that appears on them is taken away again.
class X11WindowHints final : public HBWindowHints, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11WindowHints(QObject *parent = nullptr);
    ~X11WindowHints() override;

    /// _NET_WM_DESKTOP 0xFFFFFFFF and _NET_WM_STATE_STICKY, or back on the current desktop.
    void setOnAllWorkspaces(QWindow *window, bool on) override;
    /// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER.
    void setSkipTaskbar(QWindow *window, bool skip) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void keepOnAllDesktops(uint32_t window);
    void dropDemandsAttention(uint32_t window);

    // Windows put on all workspaces, with the requests sent since their last map.
    QHash<uint32_t, int> m_kept;
    uint32_t m_netWmDesktop = 0;
    uint32_t m_netWmState = 0;
    uint32_t m_demandsAttention = 0;
};
