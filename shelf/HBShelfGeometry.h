// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBSettingsModes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

/// Where the shelf and the drop-only window go: pure frame maths over screen areas in
/// screen coordinates (origin top left, y downwards), with no window involved.
class HBShelfGeometry final
{
public:
    /// The area assumed when there is no screen at all.
    static constexpr QRect fallbackScreenArea{0, 0, 1440, 900};
    /// Space left above the shelf at the top of the screen, and above a shelf clamped to
    /// the screen's height.
    static constexpr int topMargin = 22;
    /// How near (in points beyond its inner edge) the pointer must come to the shelf's
    /// screen edge for the screen-edge rule to show the shelf.
    static constexpr int screenEdgeDistance = 150;
    /// The drop-only window's distance from the pointer, and from a screen edge it would cross.
    static constexpr int dropWindowPointerDistance = 100;
    static constexpr int dropWindowEdgeMargin = 10;

    /// What the shelf's height is made of.
    struct Content
    {
        int rowHeight = 0;
        int spacing = 0;
        int optionsHeight = 0;
        qint64 count = 0;
    };

    /// The shelf's frame and whether its list must scroll to fit.
    struct Placement
    {
        QRect frame;
        bool scrolls = false;
    };

    /// The available area of `screen`, or fallbackScreenArea without one.
    static QRect availableArea(const QScreen *screen);
    /// The primary screen's available area, or fallbackScreenArea.
    static QRect primaryArea();

    /// Whether `position` (the setting windowPosition) puts the shelf at the left edge.
    static bool isLeftPosition(HBWindowPosition position);
    /// Whether a change of position keeps the shelf on the same screen side.
    static bool staysOnSide(HBWindowPosition oldPosition, HBWindowPosition position);

    /// The height the list and the options bar need: an empty shelf is one row plus the
    /// options bar tall.
    static double contentHeight(const Content &content);
    /// The shelf's frame `width` wide for `position` in `area`: at the position's side; at
    /// the top (below topMargin), the middle or the bottom; a position outside the six keeps
    /// `currentY`. Too tall for the area, it is as tall as it may be, at the bottom, and scrolls.
    static Placement shelfPlacement(
        HBWindowPosition position, const QRect &area, int width, int currentY, const Content &content);
    /// A hidden shelf's frame: its last `frame`, moved to the side `position` names.
    static QRect hiddenShelfFrame(HBWindowPosition position, const QRect &area, QRect frame);
    /// The screen-edge rule: whether a pointer at `pointerX` is within screenEdgeDistance
    /// beyond the inner edge of a shelf with frame `shelfFrame` at `position`'s side (edges
    /// as coordinates between pixels: the right edge is x + width).
    static bool isNearScreenEdge(HBWindowPosition position, const QRect &shelfFrame, int pointerX);

    /// The drop-only window's frame for the pointer at `mouse` on a screen whose frame is
    /// `screenFrame`: its top edge dropWindowPointerDistance below the pointer, centred on
    /// it, or with its bottom edge that far above the pointer when it would cross the
    /// screen's bottom edge; moved in to dropWindowEdgeMargin from a left or right edge it
    /// would cross. The top is not clamped.
    static QRect dropWindowFrame(QPoint mouse, QRect screenFrame, QSize size);
};
