// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBLocalReleaseEventFilter.h"

#include <QCoreApplication>
#include <QMouseEvent>

HBLocalReleaseEventFilter::HBLocalReleaseEventFilter(QObject *parent)
    : QObject(parent)
{
    // Installed on the application object, the filter sees every event sent to any object in the
    // program, so it needs no per-window setup.
    QCoreApplication::instance()->installEventFilter(this);
}

bool HBLocalReleaseEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Seen once per release, at the window it goes to.
    if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType()) {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::LeftButton)
            Q_EMIT released(release->globalPosition().toPoint());
    }
    // It always passes the event on, so releases still reach their widgets.
    return QObject::eventFilter(watched, event);
}
