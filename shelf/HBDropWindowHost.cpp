// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDropWindowHost.h"

#include "HBDropOnlyWindowController.h"
#include "HBInputMonitor.h"
#include "HBShelfGeometry.h"
#include "PasteboardItem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

HBDropWindowHost::HBDropWindowHost(QWidget *shelfWindow, QObject *parent)
    : QObject(parent)
    , m_shelfWindow(shelfWindow)
{ }

HBDropWindowHost::~HBDropWindowHost() = default;

QScreen *HBDropWindowHost::screenForCurrentMouseLocation() const
{
    const QPoint mouse = HBInputMonitor::sharedMonitor()->mouseLocation();
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Screens are tried in QGuiApplication's order; the first whose geometry holds the pointer
    // wins, so where frames overlap the earlier screen is chosen.
    for (QScreen *screen : screens) {
        if (screen->geometry().contains(mouse))
            return screen;
    }
    if (m_shelfWindow && m_shelfWindow->screen())
        return m_shelfWindow->screen();
    return QGuiApplication::primaryScreen();
}

void HBDropWindowHost::show()
{
    // Only a controller with a release pending is retired. One that is still shown is reused and
    // just moved under the pointer.
    if (m_controller && m_releasePending) {
        // A new drag within the release delay: the old window fades out and goes as planned,
        // this drag gets a fresh one that the old release must not take away.
        m_retired.push_back(std::move(m_controller));
        m_releasePending = false;
    }
    if (!m_controller) {
        m_controller = HBDropOnlyWindowController::controller();
        HBDropOnlyWindowController *controller = m_controller.get();
        // The signals are relayed once per new controller, and the connections end when that
        // controller is destroyed.
        connect(controller, &HBDropOnlyWindowController::dropStarted, this, &HBDropWindowHost::dropStarted);
        connect(controller, &HBDropOnlyWindowController::dropEnded, this, &HBDropWindowHost::dropEnded);
        connect(controller, &HBDropOnlyWindowController::itemWillBeAnnounced, this,
            &HBDropWindowHost::itemWillBeAnnounced);
    }
    QWidget *window = m_controller->window();
    // Without a window nothing is shown, but the controller is kept for the next call.
    if (!window)
        return;
    const QPoint mouse = HBInputMonitor::sharedMonitor()->mouseLocation();
    const QScreen *screen = screenForCurrentMouseLocation();
    // With no screen at all, the frame handed on is the window's own size placed at the origin.
    const QRect screenFrame = screen ? screen->geometry() : QRect(QPoint(0, 0), window->size());
    window->setGeometry(HBShelfGeometry::dropWindowFrame(mouse, screenFrame, window->size()));
    m_controller->showWindow();
}

void HBDropWindowHost::hide()
{
    if (!m_controller)
        return;
    m_controller->hideWindow();
    // Repeated hides call hideWindow again, but only one release is scheduled per controller.
    if (m_releasePending)
        return;
    m_releasePending = true;
    // This is a guarded pointer: if the controller is destroyed before the timer fires, release()
    // gets null and returns.
    const QPointer<HBDropOnlyWindowController> controller = m_controller.get();
    QTimer::singleShot(releaseDelay, this, [this, controller] { release(controller); });
}

void HBDropWindowHost::release(HBDropOnlyWindowController *controller)
{
    if (!controller)
        return;
    // While a drop is arriving, the release waits for windowDidClose. The queued single-shot
    // connection retries the release once, after the signal has been handled.
    if (controller->isHidePending()) {
        // A drop is still arriving: the window stays until it is in and the window closed.
        const QPointer<HBDropOnlyWindowController> pending = controller;
        connect(
            controller, &HBDropOnlyWindowController::windowDidClose, this,
            [this, pending] { release(pending); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    if (m_controller.get() == controller) {
        // Resetting destroys the current controller, and clearing the flag lets a later hide()
        // schedule a fresh release.
        m_controller.reset();
        m_releasePending = false;
        return;
    }
    // A retired controller is found by pointer and destroyed; one that is not listed is left
    // alone.
    std::erase_if(m_retired, [controller](const auto &retired) { return retired.get() == controller; });
}
