// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVWindowShape.h"

#include "HBCompositor.h"

#include <QEvent>

// Without an owner, the shape is parented to the window itself and ends with it.
NVWindowShape::NVWindowShape(QWidget *window, Outline outline, QObject *owner)
    : QObject(owner ? owner : window)
    , m_window(window)
    , m_outline(std::move(outline))
{
    window->installEventFilter(this);
    // The window is reshaped whenever the compositor starts or stops. The update() call that
    // follows applies the first shape at once.
    connect(HBCompositor::sharedCompositor(), &HBCompositor::activeChanged, this, &NVWindowShape::update);
    update();
}

QRegion NVWindowShape::regionOf(const QPainterPath &outline)
{
    // The path is flattened to a polygon with integer points. Winding fill keeps overlapping
    // subpaths inside the region.
    return QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill);
}

void NVWindowShape::update()
{
    if (!m_window)
        return;
    const bool blended = HBCompositor::sharedCompositor()->isActive();
    // Under an active compositor, or without an outline, the shape is empty and the mask is
    // cleared.
    const QRegion shape = blended || !m_outline ? QRegion() : regionOf(m_outline());
    // An unchanged region skips setting the same mask again.
    if (shape == m_shape)
        return;
    m_shape = shape;
    if (m_shape.isEmpty())
        m_window->clearMask();
    else
        m_window->setMask(m_shape);
}

bool NVWindowShape::eventFilter(QObject *watched, QEvent *event)
{
    // A resize asks the outline again for the new size. The event is passed on, not consumed.
    if (watched == m_window && event->type() == QEvent::Resize)
        update();
    return QObject::eventFilter(watched, event);
}
