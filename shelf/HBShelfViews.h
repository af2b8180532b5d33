// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class HBDraggingTableView;
class HBNoInteractionImageView;
class HBOverlayScrollBar;
class HBPanel;
class HBRoundedCornersScrollView;
class HBWindowBackgroundView;
class JVMagicalButton;
class JVMagicalTextField;
class QWidget;

/// The shelf window's parts, as its interface file makes them. They are children of the
/// window, which the controller owns; the collaborators it hands them to get them once the
/// window is loaded and must not use them after the controller's destructor began.
struct HBShelfViews
{
    HBPanel *panel = nullptr;
    HBWindowBackgroundView *contentView = nullptr;
    HBRoundedCornersScrollView *scrollView = nullptr;
    HBDraggingTableView *tableView = nullptr;
    QWidget *optionsView = nullptr;
    JVMagicalButton *clearButton = nullptr;
    JVMagicalButton *settingsButton = nullptr;
    HBWindowBackgroundView *overlayView = nullptr;
    HBNoInteractionImageView *arrowImageView = nullptr;
    JVMagicalTextField *dropLabel = nullptr;
    /// Made by the controller, over the list's scroll view.
    HBOverlayScrollBar *scrollBar = nullptr;
};
