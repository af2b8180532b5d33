// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDropHideGate.h"

HBDropHideGate::HBDropHideGate(std::function<void()> hide, QObject *parent)
    : QObject(parent)
    , m_hide(std::move(hide))
{
    m_graceTimer.setSingleShot(true);
    m_graceTimer.setInterval(gracePeriod);
    connect(&m_graceTimer, &QTimer::timeout, this, [this] {
        // The source vanished mid-drag: no drop or leave will come.
        m_dropInFlight = false;
        release();
    });
}

void HBDropHideGate::dropStarted()
{
    m_dropInFlight = true;
}

void HBDropHideGate::dropEnded()
{
    m_dropInFlight = false;
    release();
}

bool HBDropHideGate::holdHide()
{
    if (!m_dropInFlight)
        return false;
    if (!m_hidePending) {
        m_hidePending = true;
        m_graceTimer.start();
    }
    return true;
}

void HBDropHideGate::cancelHide()
{
    m_hidePending = false;
    m_hideQueued = false;
    m_graceTimer.stop();
}

void HBDropHideGate::release()
{
    if (!m_hidePending)
        return;
    m_hidePending = false;
    m_graceTimer.stop();
    m_hideQueued = true;
    // Queued: the drag ends inside the toolkit's drop handling, which still uses the
    // window's native window after the handler returns; hiding or closing it there would
    // pull that away.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_hideQueued)
                return; // a show came in between
            m_hideQueued = false;
            m_hide();
        },
        Qt::QueuedConnection);
}
