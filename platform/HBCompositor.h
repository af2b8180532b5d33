// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

/// Whether a compositing manager runs on the screen, followed live. Only with one does a
/// window's translucency blend with what lies behind it; without one the transparent pixels
/// of a window show as black, so windows with rounded corners then cut themselves to shape
/// instead (NVWindowShape). The null implementation, in place until the program installs
/// another, answers that one runs: what was drawn translucent stays so. Main thread only.
class HBCompositor : public QObject
{
    Q_OBJECT
public:
    explicit HBCompositor(QObject *parent = nullptr);
    ~HBCompositor() override;

    /// Whether a compositing manager runs now.
    virtual bool isActive() const = 0;

    /// The compositor state the program uses; the null one until another is installed.
    static HBCompositor *sharedCompositor();
    /// Installs the program's (not taken over: the caller keeps it alive; when it is
    /// destroyed, sharedCompositor() falls back to the null one).
    static void setSharedCompositor(HBCompositor *compositor);

Q_SIGNALS:
    /// A compositing manager started (true) or went away (false).
    void activeChanged(bool active);
};
