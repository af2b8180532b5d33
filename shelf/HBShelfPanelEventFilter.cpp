// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfPanelEventFilter.h"

#include <QEvent>
#include <QWidget>

HBShelfPanelEventFilter::HBShelfPanelEventFilter(QWidget *panel, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
{
    // Installed on the panel alone, so its children's events never reach this filter; entered()
    // and exited() report the panel's own crossings.
    panel->installEventFilter(this);
}

bool HBShelfPanelEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        if (event->type() == QEvent::Enter)
            Q_EMIT entered();
        else if (event->type() == QEvent::Leave)
            Q_EMIT exited();
    }
    // The base class's result is returned, so the event still goes on to the panel; the filter
    // only observes.
    return QObject::eventFilter(watched, event);
}
