// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWindow;

/// Window-manager hints that Qt has no API for. The X11 implementation writes the EWMH
/// hints; the null one, in place until the program installs another, does nothing. Each
/// call works on hidden windows (the window manager reads the hint when it maps the
/// window) and on shown ones. Main thread only.
class HBWindowHints : public QObject
{
    Q_OBJECT
public:
    explicit HBWindowHints(QObject *parent = nullptr);
    ~HBWindowHints() override;

    /// Puts the window on every workspace, or back on the current one only.
    virtual void setOnAllWorkspaces(QWindow *window, bool on) = 0;
    /// Keeps the window out of task bars and pagers, or lets it back in.
    virtual void setSkipTaskbar(QWindow *window, bool skip) = 0;

    /// The hints the program uses; the null hints until some are installed.
    static HBWindowHints *sharedHints();
    /// Installs the program's hints (not taken over: the caller keeps them alive; when they
    /// are destroyed, sharedHints() falls back to the null hints).
    static void setSharedHints(HBWindowHints *hints);
};
