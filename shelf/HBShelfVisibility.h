// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class HBDropHideGate;

/// The shelf's visibility rules, without the window: its mode (automatic, hidden by the hot
/// key, forced visible), which hides are refused, the re-evaluation rule, and hides put off
/// while a drop is in flight (HBDropHideGate). It decides; the controller carries the
/// decisions out. Main thread only.
class HBShelfVisibility : public QObject
{
    Q_OBJECT

public:
    /// Visibility modes; never stored.
    enum WindowState : qint64 {
        /// Shown while it holds items (unless the frontmost application excludes it).
        Automatic = 0,
        /// Hidden by the hot key: every re-evaluation hides it.
        HiddenByUser = 1,
        /// Shown whatever it holds, while the appearance preferences are open.
        ForcedVisible = 2,
        /// Shown empty at the user's request (hot key, tray menu, `kelvora --toggle`): shown
        /// whatever the frontmost application, until the user hides it or items arrive
        /// (then automatic again).
        ShownByUser = 3,
    };

    /// What to do with the window.
    struct Step
    {
        enum Kind { Show, Hide } kind = Show;
        /// For a hide: whether it goes even with items or during a drag.
        bool force = false;
        bool animated = false;

        friend bool operator==(const Step &, const Step &) = default;
    };

    /// `reevaluate` runs (animated) when a hide that waited for a drop may go.
    explicit HBShelfVisibility(std::function<void()> reevaluate, QObject *parent = nullptr);

    WindowState windowState() const { return m_windowState; }
    WindowState previousWindowState() const { return m_previousWindowState; }

    /// A droppable drag from another application is in progress.
    bool isDragging() const { return m_isDragging; }
    void setDragging(bool dragging) { m_isDragging = dragging; }

    /// The gate hides ask while a drag the shelf can take is over it.
    HBDropHideGate *hideGate() const { return m_hideGate; }

    /// The re-evaluation rule: hidden by the user hides (forced); forced visible shows at
    /// once; otherwise an excluded frontmost application hides (forced), a shelf with items
    /// shows (animated when `forceAnimation`) and an empty one hides (not forced). Hides are
    /// animated when `animated`.
    Step reevaluation(bool hasItems, bool frontmostExcluded, bool animated, bool forceAnimation) const;
    /// Whether a hide may go now: unless `force`, a shelf with items or during a drag stays;
    /// and every hide waits while a drop is in flight (it then comes back through
    /// `reevaluate`).
    bool allowsHide(bool force, bool hasItems);

    /// The hot key was pressed over a shelf that is `visible`: a visible shelf is hidden by
    /// the user until the next press (forced, animated hide); a hidden one goes back to
    /// automatic, or, when it holds nothing (`hasItems` false), is shown empty by the user
    /// (re-evaluate, animated, showing animated). Returns true when the shelf must hide,
    /// false when it must be re-evaluated.
    bool hotKeyPressed(bool visible, bool hasItems = true);
    /// The list holds items now: a shelf shown empty by the user follows the automatic rule
    /// from here on.
    void itemsArrived();
    /// Forced visibility: remembers the mode to return to. A second force keeps the first
    /// mode to return to.
    void forceShow();
    /// Ends forced visibility, back to the mode it interrupted; false, changing nothing,
    /// when the shelf is not forced visible (a late or second reset, or the user's hot key
    /// took over meanwhile: the user's choice stands).
    bool resetForceShow();

private:
    WindowState m_windowState = Automatic;
    WindowState m_previousWindowState = Automatic;
    bool m_isDragging = false;
    HBDropHideGate *m_hideGate;
};
