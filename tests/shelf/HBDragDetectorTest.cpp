// SPDX-License-Identifier: GPL-3.0-or-later
// The drag detector alone, fed synthetic input events, with the drag selection and the
// pointer played by fakes: what it reports over a gesture and when the gesture ends. No
// window, no store.
#include "HBDragDetector.h"
#include "HBFakeDragSelection.h"
#include "HBFakeInputMonitor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const QStringList fileDrag = {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};

class DragDetector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HBDragSelection::setSharedSelection(&m_selection);
        HBInputMonitor::setSharedMonitor(&m_monitor);
        // As the shelf does: a detected drag lasts until the gesture ends.
        m_detector = std::make_unique<HBDragDetector>([this] { return m_dragging; });
        QObject::connect(m_detector.get(), &HBDragDetector::dragDetected, [this] { m_dragging = true; });
        QObject::connect(m_detector.get(), &HBDragDetector::gestureEnded, [this] { m_dragging = false; });
        QObject::connect(
            &m_selection, &HBDragSelection::changed, m_detector.get(), &HBDragDetector::dragSelectionChanged);
    }
    void TearDown() override
    {
        m_detector.reset();
        HBDragSelection::setSharedSelection(nullptr);
        HBInputMonitor::setSharedMonitor(nullptr);
    }

    void post(HBInputEvent::Type type, QPoint location, int keyCode = 0)
    {
        m_monitor.setMouseLocation(location);
        m_detector->handleEvent(HBInputEvent{type, location, keyCode});
    }

    HBFakeDragSelection m_selection;
    HBFakeInputMonitor m_monitor;
    std::unique_ptr<HBDragDetector> m_detector;
    bool m_dragging = false;
};

TEST_F(DragDetector, OneDetectionPerGestureAndOnlyForANewDragPastTheThreshold)
{
    QSignalSpy detected(m_detector.get(), &HBDragDetector::dragDetected);
    QSignalSpy ended(m_detector.get(), &HBDragDetector::gestureEnded);

    // Motion without a press is no gesture, however far it goes.
    m_selection.beginDrag(fileDrag);
    post(HBInputEvent::LeftMouseDragged, {500, 500});
    EXPECT_EQ(detected.count(), 0);

    post(HBInputEvent::LeftMouseDown, {100, 100});
    post(HBInputEvent::LeftMouseDragged, {114, 114}); // 19.8 points
    EXPECT_EQ(detected.count(), 0);
    EXPECT_NEAR(m_detector->mouseDragDistance(), std::hypot(14.0, 14.0), 1e-9);
    post(HBInputEvent::LeftMouseDragged, {112, 116}); // exactly 20
    EXPECT_EQ(detected.count(), 1);
    post(HBInputEvent::LeftMouseDragged, {160, 160});
    EXPECT_EQ(detected.count(), 1) << "a detected drag is not detected again";

    post(HBInputEvent::LeftMouseUp, {170, 165});
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.first().first().toPoint(), QPoint(170, 165));
    EXPECT_FALSE(m_detector->isLeftButtonDown());

    // The next gesture: the selection still belongs to the drag that just ended.
    post(HBInputEvent::LeftMouseDown, {300, 300});
    post(HBInputEvent::LeftMouseDragged, {300, 340});
    EXPECT_EQ(detected.count(), 1);
    // Its source takes the selection with the pointer at rest past the threshold: seen at once.
    m_selection.beginDrag(std::nullopt);
    EXPECT_EQ(detected.count(), 2) << "a source that does not tell its types may offer anything";
    post(HBInputEvent::LeftMouseUp, {300, 340});

    // Drags of this program's own, and of nothing the shelf takes, count for nothing.
    const std::pair<QStringList, bool> ignored[]
        = {{fileDrag, true}, {{QStringLiteral("application/x-example-internal")}, false}};
    for (const auto &[types, own] : ignored) {
        post(HBInputEvent::LeftMouseDown, {300, 300});
        m_selection.beginDrag(types, own);
        post(HBInputEvent::LeftMouseDragged, {300, 340});
        EXPECT_EQ(detected.count(), 2) << qPrintable(types.join(u' ')) << own;
        post(HBInputEvent::LeftMouseUp, {300, 340});
    }
}

TEST_F(DragDetector, PointerIsReportedWhileFollowedAndEscapeEndsTheGesture)
{
    QSignalSpy updated(m_detector.get(), &HBDragDetector::mousePositionUpdated);
    QSignalSpy ended(m_detector.get(), &HBDragDetector::gestureEnded);

    post(HBInputEvent::LeftMouseDown, {100, 100});
    post(HBInputEvent::LeftMouseDragged, {105, 100});
    EXPECT_EQ(updated.count(), 0);
    m_detector->setNeedsMousePositionUpdates(true);
    post(HBInputEvent::LeftMouseDragged, {110, 100});
    post(HBInputEvent::FlagsChanged, {110, 100});
    post(HBInputEvent::LeftMouseDragged, {115, 100});
    EXPECT_EQ(updated.count(), 2) << "drag events only";
    EXPECT_EQ(m_detector->mouseLocation(), QPoint(115, 100));

    post(HBInputEvent::KeyUp, {115, 100}, HBInputEvent::escapeKeyCode + 1);
    EXPECT_EQ(ended.count(), 0) << "only Escape ends a gesture";
    EXPECT_TRUE(m_detector->needsMousePositionUpdates());

    post(HBInputEvent::KeyUp, {115, 100}, HBInputEvent::escapeKeyCode);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(m_detector->needsMousePositionUpdates());
    EXPECT_FALSE(m_detector->isLeftButtonDown());
    post(HBInputEvent::LeftMouseDragged, {120, 100});
    EXPECT_EQ(updated.count(), 2);
}

} // namespace
