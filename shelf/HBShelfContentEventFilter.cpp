// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfContentEventFilter.h"

#include <QEvent>
#include <QWidget>

HBShelfContentEventFilter::HBShelfContentEventFilter(
    QWidget *contentView, DragHandler dragHandler, QObject *parent)
    : QObject(parent)
    , m_contentView(contentView)
    , m_dragHandler(std::move(dragHandler))
{
    // The filter is installed once, when it is made; it takes effect only while the view exists.
    contentView->installEventFilter(this);
}

bool HBShelfContentEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Objects other than the content view are passed on untouched.
    if (watched != m_contentView)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // The resize is reported but not consumed, so the view still handles it.
        Q_EMIT resized();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // Only a handler returning true swallows the drag event; otherwise the view receives it.
        if (m_dragHandler && m_dragHandler(event))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
