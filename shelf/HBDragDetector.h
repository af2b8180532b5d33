// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBInputMonitor.h"

#include <QObject>
#include <QPoint>

#include <functional>

/// Tells a drag of droppable content in another application from other gestures, out of
/// the global input monitor's events and the drag selection: a left-button press whose
/// pointer travelled dragThreshold points while a new drag (not this program's own, not
/// the previous one still owning the selection) offers something the shelf takes. It keeps
/// the gesture's state and reports by signals; what the shelf shows is its owner's
/// business. Main thread only.
class HBDragDetector : public QObject
{
    Q_OBJECT

public:
    /// Pointer travel, in points, after which a press counts as a drag.
    static constexpr double dragThreshold = 20;

    /// `isDragging` tells whether a detected drag is still in progress (no second
    /// detection until it ended).
    explicit HBDragDetector(std::function<bool()> isDragging, QObject *parent = nullptr);

    /// An event of the global monitor.
    void handleEvent(const HBInputEvent &event);
    /// The drag selection changed hands: during a press, the new drag is judged at once
    /// (with the pointer read from the monitor), since its source may take the selection
    /// only after the motion that started the drag reached the monitor.
    void dragSelectionChanged();
    /// Judges the gesture in progress; emits dragDetected() for a new droppable drag.
    void detectDrag();

    /// Straight-line distance of the pointer from where the left button went down.
    double mouseDragDistance() const;
    QPoint dragStartPoint() const { return m_dragStartPoint; }
    /// The pointer at the last event (or the last new drag).
    QPoint mouseLocation() const { return m_mouseLocation; }
    bool isLeftButtonDown() const { return m_leftButtonDown; }

    /// Whether drag events are reported (mousePositionUpdated) until the gesture ends: set
    /// while the shelf follows the pointer to its screen edge.
    bool needsMousePositionUpdates() const { return m_needsMousePositionUpdates; }
    void setNeedsMousePositionUpdates(bool needs) { m_needsMousePositionUpdates = needs; }

Q_SIGNALS:
    /// A press in another application became a drag of droppable content.
    void dragDetected();
    /// The pointer moved during a gesture while needsMousePositionUpdates is set.
    void mousePositionUpdated();
    /// The left button went up (or Escape was released) at `location`: the gesture is over.
    void gestureEnded(const QPoint &location);

private:
    std::function<bool()> m_isDragging;
    QPoint m_dragStartPoint;
    QPoint m_mouseLocation;
    bool m_needsMousePositionUpdates = false;
    /// The left button went down in another application and is not up yet.
    bool m_leftButtonDown = false;
    /// The drag selection's change count at the last release: a drag with this count is
    /// the previous one, still owning the selection.
    qint64 m_lastDragChangeCount;
};
