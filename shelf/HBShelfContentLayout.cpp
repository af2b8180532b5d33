// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfContentLayout.h"

#include "HBRoundedCornersScrollView.h"
#include "HBSettingsModes.h"
#include "HBShelfGeometry.h"
#include "HBWindowBackgroundView.h"
#include "JVMagicalButton.h"

#include <algorithm>

void HBShelfContentLayout::layout(bool listCoversOptions)
{
    // Does nothing until setViews has supplied a content view.
    if (!m_views.contentView)
        return;
    const QRect bounds = m_views.contentView->rect();
    const int optionsHeight = m_views.optionsView->height();
    // The options bar keeps its own height and is pinned to the bottom edge at the content view's
    // full width.
    m_views.optionsView->setGeometry(0, bounds.height() - optionsHeight, bounds.width(), optionsHeight);
    if (listCoversOptions)
        m_views.scrollView->setGeometry(bounds);
    else
        m_views.scrollView->setGeometry(0, 0, bounds.width(), std::max(0, bounds.height() - optionsHeight));
    m_views.overlayView->setGeometry(bounds);
}

void HBShelfContentLayout::update(HBWindowPosition position, bool withItems)
{
    if (!m_views.contentView)
        return;
    const bool left = HBShelfGeometry::isLeftPosition(position);
    // A shelf on the left side curves its right-hand corners, the ones facing the screen's
    // interior.
    const int shape
        = left ? HBWindowBackgroundView::CurveRightHandCorners : HBWindowBackgroundView::CurveLeftHandCorners;
    m_views.contentView->setCurvedCorners(shape);
    m_views.scrollView->setCurvedCorners(shape);
    m_views.overlayView->setCurvedCorners(shape);

    // The settings button faces the screen's interior, the clear button the screen edge.
    JVMagicalButton *settings = m_views.settingsButton;
    JVMagicalButton *clear = m_views.clearButton;
    // Without both buttons only the corners change.
    if (!settings || !clear)
        return;
    const int minX = 0;
    const int maxX = m_views.optionsView->width();
    if (left) {
        // For a 300-wide bar and a 30-wide button: x = 300 - 30 - 5 = 265.
        settings->move(maxX - settings->width() - buttonMargin, settings->y());
        clear->move(minX + buttonMargin, clear->y());
    } else {
        clear->move(maxX - clear->width() - buttonMargin, clear->y());
        settings->move(minX + buttonMargin, settings->y());
    }
    clear->setHidden(!withItems);
}
