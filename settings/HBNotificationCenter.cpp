// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBNotificationCenter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

HBNotificationCenter *HBNotificationCenter::defaultCenter()
{
    // Built once on the first call, then moved to the application's thread, so post() compares
    // against that thread even when the first call comes from a worker.
    static HBNotificationCenter *const center = [] {
        auto *instance = new HBNotificationCenter;
        if (QCoreApplication *app = QCoreApplication::instance())
            instance->moveToThread(app->thread());
        return instance;
    }();
    return center;
}

void HBNotificationCenter::post(const QString &name, QObject *object)
{
    // On the centre's thread, observers run before post() returns.
    if (QThread::currentThread() == thread()) {
        Q_EMIT posted(name, object);
        return;
    }
    const QPointer<QObject> guarded(object);
    // Tells an object that was never given from one that has since been destroyed; only a
    // notification of the latter is dropped.
    const bool hadObject = object != nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, name, guarded, hadObject] {
            if (hadObject && !guarded)
                return;
            Q_EMIT posted(name, guarded.data());
        },
        Qt::QueuedConnection);
}
