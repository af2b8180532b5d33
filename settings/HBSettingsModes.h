// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

/// The settings whose values are modes, stored as integers under their keys
/// (HBSettingsKeys). The stored numbers are the enumerators' values and never change;
/// a value outside them, read from a hand-edited file, converts unchanged.

/// "windowPosition": the shelf's screen side and height.
enum class HBWindowPosition : qint64 {
    LeftTop = 0,
    LeftMiddle = 1,
    LeftBottom = 2,
    RightTop = 3,
    RightMiddle = 4,
    RightBottom = 5,
};

/// A shelf position with its menu title (untranslated: menus show
/// QCoreApplication::translate("HBWindowPosition", title)).
struct HBWindowPositionEntry
{
    HBWindowPosition position;
    const char *title;
};

/// The positions in the order every position menu lists them (the shelf's own and the
/// appearance pane's).
inline constexpr HBWindowPositionEntry HBWindowPositionEntries[] = {
    {HBWindowPosition::LeftTop, QT_TRANSLATE_NOOP("HBWindowPosition", "Left Top")},
    {HBWindowPosition::LeftMiddle, QT_TRANSLATE_NOOP("HBWindowPosition", "Left Middle")},
    {HBWindowPosition::LeftBottom, QT_TRANSLATE_NOOP("HBWindowPosition", "Left Bottom")},
    {HBWindowPosition::RightTop, QT_TRANSLATE_NOOP("HBWindowPosition", "Right Top")},
    {HBWindowPosition::RightMiddle, QT_TRANSLATE_NOOP("HBWindowPosition", "Right Middle")},
    {HBWindowPosition::RightBottom, QT_TRANSLATE_NOOP("HBWindowPosition", "Right Bottom")},
};

/// "draggingBehavior": what a drag of droppable content in another application shows.
enum class HBDraggingBehavior : qint64 {
    /// The shelf with its drop overlay.
    ShowShelf = 0,
    /// The drop-only window below the pointer.
    ShowDropWindow = 1,
    /// The shelf while the pointer is near its screen edge.
    ShowShelfNearScreenEdge = 2,
};

/// "dragOperation": what a drag out of the shelf offers the receiver.
enum class HBDragOperation : qint64 {
    Copy = 0,
    /// Copy or move, as the receiver chooses.
    CopyOrMove = 1,
};

/// "windowHidingBehavior": how the exception list is read.
enum class HBWindowHidingBehavior : qint64 {
    /// The listed applications keep the shelf from showing.
    HideForListedApps = 0,
    /// Only the listed applications let it show.
    ShowOnlyForListedApps = 1,
};
