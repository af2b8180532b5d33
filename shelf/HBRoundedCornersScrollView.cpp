// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBRoundedCornersScrollView.h"

#include "HBWindowBackgroundView.h"

#include <QPainterPath>
#include <QRegion>

HBRoundedCornersScrollView::HBRoundedCornersScrollView(QWidget *parent)
    : NVNoScrollView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    updateMask();
}

void HBRoundedCornersScrollView::setCurvedCorners(int curvedCorners)
{
    // Asked again for every re-layout of the shelf: the mask, a region of the whole list's
    // outline, is rebuilt only for a new shape (or a new size, in resizeEvent()).
    if (curvedCorners == m_curvedCorners)
        return;
    m_curvedCorners = curvedCorners;
    updateMask();
}

void HBRoundedCornersScrollView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    updateMask();
}

void HBRoundedCornersScrollView::updateMask()
{
    if (width() <= 0 || height() <= 0)
        return;
    const QPainterPath path
        = HBWindowBackgroundView::cornerPath(QRectF(rect()), m_cornerRadius, m_curvedCorners);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void HBRoundedCornersScrollView::resizeEvent(QResizeEvent *event)
{
    NVNoScrollView::resizeEvent(event);
    updateMask();
}
