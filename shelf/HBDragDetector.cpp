// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDragDetector.h"

#include "HBDragPasteboard.h"
#include "HBDragSelection.h"
#include "HBPasteboardHelper.h"

#include <QPointF>

#include <cmath>

HBDragDetector::HBDragDetector(std::function<bool()> isDragging, QObject *parent)
    : QObject(parent)
    , m_isDragging(std::move(isDragging))
    // Whatever owns the drag selection now is an earlier drag, never a new one.
    , m_lastDragChangeCount(HBDragSelection::sharedSelection()->changeCount())
{ }

void HBDragDetector::handleEvent(const HBInputEvent &event)
{
    // The monitor read the pointer for the event; asking the server again would cost a
    // round trip on every motion of a drag.
    m_mouseLocation = event.location;
    switch (event.type) {
    case HBInputEvent::LeftMouseDown:
        m_dragStartPoint = event.location;
        m_leftButtonDown = true;
        return;
    case HBInputEvent::LeftMouseDragged:
        if (m_needsMousePositionUpdates)
            Q_EMIT mousePositionUpdated();
        detectDrag();
        return;
    case HBInputEvent::KeyUp:
        if (event.keyCode != HBInputEvent::escapeKeyCode)
            return;
        [[fallthrough]];
    case HBInputEvent::LeftMouseUp:
        m_needsMousePositionUpdates = false;
        m_leftButtonDown = false;
        m_lastDragChangeCount = HBDragSelection::sharedSelection()->changeCount();
        Q_EMIT gestureEnded(event.location);
        return;
    case HBInputEvent::FlagsChanged:
        return;
    }
}

void HBDragDetector::dragSelectionChanged()
{
    if (!m_leftButtonDown)
        return;
    // Learning the types can take a round trip to the source: done now, while the pointer
    // is still on its way to the threshold, the shelf shows without waiting.
    HBDragSelection::sharedSelection()->offeredTypes();
    m_mouseLocation = HBInputMonitor::sharedMonitor()->mouseLocation();
    detectDrag();
}

void HBDragDetector::detectDrag()
{
    if (!m_leftButtonDown || m_isDragging() || mouseDragDistance() < dragThreshold)
        return;
    // Drags out of the shelf are this program's own; they never show anything.
    const HBDragSelection *selection = HBDragSelection::sharedSelection();
    if (selection->isOwnDrag())
        return;
    // The selection still held by the previous drag: a window or a text selection is being
    // dragged, not content.
    const HBDragPasteboard pasteboard(selection);
    if (pasteboard.changeCount() == m_lastDragChangeCount)
        return;
    // A source that does not tell its types may offer anything; the drop decides.
    if (pasteboard.typesKnown()
        && !HBPasteboardHelper::sharedHelper().pasteboardHasDroppableItems(&pasteboard))
        return;
    Q_EMIT dragDetected();
}

double HBDragDetector::mouseDragDistance() const
{
    const QPointF delta = QPointF(m_mouseLocation - m_dragStartPoint);
    return std::hypot(delta.x(), delta.y());
}
