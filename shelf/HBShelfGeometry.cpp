// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfGeometry.h"

#include <QGuiApplication>
#include <QRectF>
#include <QScreen>

#include <algorithm>

// A screen's available geometry leaves out the areas the desktop reserves, such as panels, so the
// shelf is placed beside them rather than under them.
QRect HBShelfGeometry::availableArea(const QScreen *screen)
{
    return screen ? screen->availableGeometry() : fallbackScreenArea;
}

QRect HBShelfGeometry::primaryArea()
{
    // With no primary screen (primaryScreen() returns null when there is none), this gives
    // fallbackScreenArea through availableArea().
    return availableArea(QGuiApplication::primaryScreen());
}

bool HBShelfGeometry::isLeftPosition(HBWindowPosition position)
{
    // Rests on the enum's order: every value declared before RightTop counts as a left position.
    return position < HBWindowPosition::RightTop;
}

bool HBShelfGeometry::staysOnSide(HBWindowPosition oldPosition, HBWindowPosition position)
{
    return isLeftPosition(oldPosition) == isLeftPosition(position);
}

double HBShelfGeometry::contentHeight(const Content &content)
{
    // The spacing follows each row, the last one included. An empty list still takes one row. For
    // example, rowHeight 20, spacing 4, optionsHeight 30 and count 0 give max(50, 30) = 50, while
    // count 3 gives max(50, 102) = 102.
    return std::max(double(content.rowHeight + content.optionsHeight),
        double(content.rowHeight + content.spacing) * double(content.count) + content.optionsHeight);
}

HBShelfGeometry::Placement HBShelfGeometry::shelfPlacement(
    HBWindowPosition position, const QRect &area, int width, int currentY, const Content &content)
{
    double height = contentHeight(content);
    // A right shelf's right edge meets the area's right edge: an area 1440 wide at left 0 and a
    // width of 300 give x = 1140.
    const double x = isLeftPosition(position) ? area.left() : area.left() + area.width() - width;
    double y = currentY;
    switch (position) {
    case HBWindowPosition::LeftTop:
    case HBWindowPosition::RightTop:
        y = area.top() + topMargin;
        break;
    case HBWindowPosition::LeftMiddle:
    case HBWindowPosition::RightMiddle:
        y = area.top() + 0.5 * area.height() - 0.5 * height;
        break;
    case HBWindowPosition::LeftBottom:
    case HBWindowPosition::RightBottom:
        y = area.top() + area.height() - height;
        break;
    }
    bool scrolls = false;
    // A shelf too tall is cut to the area less topMargin and ends at the bottom edge. Height 1000
    // in an area 900 high becomes 878, with y = top + 22.
    if (height > area.height() - topMargin) {
        height = area.height() - topMargin;
        scrolls = true;
        y = area.top() + area.height() - height;
    }
    // toAlignedRect() takes the smallest integer rectangle covering the fractional one, such as a
    // half-pixel y from centring.
    return {QRectF(x, y, width, height).toAlignedRect(), scrolls};
}

QRect HBShelfGeometry::hiddenShelfFrame(HBWindowPosition position, const QRect &area, QRect frame)
{
    // Only x changes: the frame keeps its y and size.
    frame.moveLeft(isLeftPosition(position) ? area.left() : area.left() + area.width() - frame.width());
    return frame;
}

bool HBShelfGeometry::isNearScreenEdge(HBWindowPosition position, const QRect &shelfFrame, int pointerX)
{
    // A left shelf at x 0 and 300 wide reacts to pointers at x ≤ 450. A right shelf at x 1140
    // reacts to pointers at x ≥ 990.
    return isLeftPosition(position) ? pointerX <= shelfFrame.x() + shelfFrame.width() + screenEdgeDistance
                                    : pointerX >= shelfFrame.x() - screenEdgeDistance;
}

QRect HBShelfGeometry::dropWindowFrame(QPoint mouse, QRect screenFrame, QSize size)
{
    const int w = size.width();
    const int h = size.height();
    int x = mouse.x() - w / 2;
    int y = mouse.y() + dropWindowPointerDistance;
    const int screenBottom = screenFrame.y() + screenFrame.height();
    const int screenRight = screenFrame.x() + screenFrame.width();
    // Below the pointer unless that crosses the bottom edge; then above it.
    if (y + h > screenBottom)
        y = mouse.y() - dropWindowPointerDistance - h;
    // The right edge is checked before the left edge. A window wider than the screen ends up 10 in
    // from the left. Pointer x 1400, width 200 and screen right 1440 give 1500 > 1440, so x =
    // 1230.
    if (x + w > screenRight)
        x = screenRight - w - dropWindowEdgeMargin;
    if (screenFrame.x() > x)
        x = screenFrame.x() + dropWindowEdgeMargin;
    return QRect(x, y, w, h);
}
