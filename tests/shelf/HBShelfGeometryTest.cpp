// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf's placement maths, without any window.
#include "HBShelfGeometry.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

using P = HBWindowPosition;

// Rows 30 tall with 2 points between them, and a 40-point options bar.
HBShelfGeometry::Content rows(qint64 count)
{
    return {30, 2, 40, count};
}

} // namespace

TEST(ShelfGeometry, EachPositionPlacesTheShelfOnItsSideAtItsHeight)
{
    // A screen area that does not start at the origin, to catch maths that forget its offset.
    const QRect area(100, 50, 1000, 800);
    const int width = 200;
    struct Row
    {
        const char *name;
        P position;
        qint64 count;
        QRect frame;
        bool scrolls;
    };
    // Three rows: 3 × 32 + 40 = 136 tall; empty: one row plus the bar, 70 tall.
    const Row table[] = {
        {"left top", P::LeftTop, 3, {100, 50 + 22, width, 136}, false},
        {"left middle", P::LeftMiddle, 3, {100, 50 + 400 - 68, width, 136}, false},
        {"left bottom", P::LeftBottom, 3, {100, 850 - 136, width, 136}, false},
        {"right top", P::RightTop, 3, {900, 72, width, 136}, false},
        {"right middle", P::RightMiddle, 3, {900, 382, width, 136}, false},
        {"right bottom", P::RightBottom, 3, {900, 714, width, 136}, false},
        {"empty, left top", P::LeftTop, 0, {100, 72, width, 70}, false},
        {"empty, right bottom", P::RightBottom, 0, {900, 780, width, 70}, false},
        // 30 rows need 1000 points: clamped to the area less the top margin, at the bottom.
        {"too tall, left top", P::LeftTop, 30, {100, 72, width, 778}, true},
        {"too tall, right middle", P::RightMiddle, 30, {900, 72, width, 778}, true},
        // Exactly as tall as allowed (23 rows: 23 × 32 + 40 = 776 ≤ 778) does not scroll.
        {"just fits, left bottom", P::LeftBottom, 23, {100, 850 - 776, width, 776}, false},
        // An unknown position keeps the current y on the right side.
        {"unknown position", P(9), 3, {900, 333, width, 136}, false},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        const HBShelfGeometry::Placement placement
            = HBShelfGeometry::shelfPlacement(row.position, area, width, 333, rows(row.count));
        EXPECT_EQ(placement.frame, row.frame);
        EXPECT_EQ(placement.scrolls, row.scrolls);
    }
}

TEST(ShelfGeometry, SidesAndMovesAlongThem)
{
    for (qint64 stored = 0; stored < 6; ++stored)
        EXPECT_EQ(HBShelfGeometry::isLeftPosition(P(stored)), stored < 3) << stored;
    EXPECT_TRUE(HBShelfGeometry::staysOnSide(P::LeftTop, P::LeftBottom));
    EXPECT_TRUE(HBShelfGeometry::staysOnSide(P::RightTop, P::RightBottom));
    EXPECT_FALSE(HBShelfGeometry::staysOnSide(P::LeftBottom, P::RightTop));
    EXPECT_FALSE(HBShelfGeometry::staysOnSide(P::RightMiddle, P::LeftMiddle));

    // A hidden shelf keeps its frame but takes the side its position names.
    const QRect area(0, 0, 1920, 1080);
    const QRect last(0, 300, 250, 400);
    EXPECT_EQ(HBShelfGeometry::hiddenShelfFrame(P::RightMiddle, area, last), QRect(1670, 300, 250, 400));
    EXPECT_EQ(HBShelfGeometry::hiddenShelfFrame(P::LeftMiddle, area, QRect(1670, 300, 250, 400)), last);
}

TEST(ShelfGeometry, ScreenEdgeRuleCountsFromTheInnerEdge)
{
    const QRect left(0, 100, 200, 300); // inner edge at x = 200
    const QRect right(1240, 100, 200, 300); // inner edge at x = 1240
    struct Row
    {
        const char *name;
        P position;
        QRect frame;
        int pointerX;
        bool near;
    };
    const Row table[] = {
        {"left, on the shelf", P::LeftTop, left, 10, true},
        {"left, at the distance", P::LeftMiddle, left, 350, true},
        {"left, one point beyond", P::LeftBottom, left, 351, false},
        {"right, at the distance", P::RightTop, right, 1090, true},
        {"right, one point beyond", P::RightMiddle, right, 1089, false},
        {"right, on the shelf", P::RightBottom, right, 1400, true},
    };
    for (const Row &row : table)
        EXPECT_EQ(HBShelfGeometry::isNearScreenEdge(row.position, row.frame, row.pointerX), row.near)
            << row.name;
}

TEST(ShelfGeometry, WithoutAScreenTheFallbackAreaIsUsed)
{
    EXPECT_EQ(HBShelfGeometry::availableArea(nullptr), QRect(0, 0, 1440, 900));
    EXPECT_EQ(HBShelfGeometry::availableArea(nullptr), HBShelfGeometry::fallbackScreenArea);
}
