// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

/// The rule a window that takes drops applies to its hides: a hide waits while a drop is in
/// flight (a drag that may drop here is over the window; X11 sources send the drop after the
/// button release that usually asks for the hide), and at most gracePeriod, since a source
/// that vanished mid-drag sends neither its drop nor its leave. The window tells the gate
/// when such a drag comes and goes, and asks it before every hide, forced or not. Main
/// thread only.
class HBDropHideGate : public QObject
{
    Q_OBJECT

public:
    /// How long a hide waits at most for a drop in flight, in milliseconds.
    static constexpr int gracePeriod = 3000;

    /// `hide` runs, one event-loop turn later, when a hide that waited may go: the drop came,
    /// the drag left, or gracePeriod passed.
    explicit HBDropHideGate(std::function<void()> hide, QObject *parent = nullptr);

    /// A drag that may drop here entered the window.
    void dropStarted();
    /// That drag dropped (taken or not) or left: a hide that waited runs.
    void dropEnded();
    /// Whether a drag that may drop here is over the window.
    bool isDropInFlight() const { return m_dropInFlight; }

    /// Asked by a hide: true when it must wait for the drop in flight; it then runs again
    /// through the gate's `hide` at the drop's end or after gracePeriod (from the first
    /// hide that waited), which also forgets the drop.
    bool holdHide();
    /// Whether a hide is waiting (or about to run).
    bool isHidePending() const { return m_hidePending || m_hideQueued; }
    /// A show in between: no hide waits any more (a drop in flight stays known).
    void cancelHide();

private:
    void release();

    std::function<void()> m_hide;
    QTimer m_graceTimer;
    bool m_dropInFlight = false;
    bool m_hidePending = false;
    bool m_hideQueued = false;
};
