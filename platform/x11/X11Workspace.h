// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBWorkspace.h"

#include <memory>

class XcbEventNotifier;
struct X11WorkspacePrivate;

/// The workspace of an X11 session with an EWMH window manager. The frontmost
/// application owns the root window's _NET_ACTIVE_WINDOW, followed live through
/// PropertyNotify on a connection of its own; the running applications are the windows
/// of _NET_CLIENT_LIST grouped by process and WM_CLASS.
class X11Workspace : public HBWorkspace
{
    Q_OBJECT
public:
    /// Connects to the X server of $DISPLAY; without one, behaves as the null workspace.
    explicit X11Workspace(QObject *parent = nullptr);
    ~X11Workspace() override;

    /// Whether the X server could be reached.
    bool isConnected() const;

    /// Described when first asked for, not at construction: describing an application
    /// reads the desktop-entry index, which a program's start rarely needs.
    HBRunningApplication frontmostApplication() const override;
    QList<HBRunningApplication> runningApplications() const override;

private:
    void readEvents();
    /// Reads the active window's application; reports a change when `notify` is set.
    void updateFrontmost(bool notify = true);

    std::unique_ptr<X11WorkspacePrivate> m_x;
    std::unique_ptr<XcbEventNotifier> m_events;
    HBRunningApplication m_frontmost;
    bool m_frontmostKnown = false;
};
