// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBArrowAnimator.h"

#include "HBAnimationRunner.h"
#include "HBNoInteractionImageView.h"
#include "HBUserDefaults.h"

#include <cmath>

HBArrowAnimator::HBArrowAnimator(HBUserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // The repeating timer starts one sink per tick, each from wherever the arrow stands at that
    // moment.
    m_timer.setInterval(arrowInterval);
    connect(&m_timer, &QTimer::timeout, this, &HBArrowAnimator::actuallyAnimateArrow);
    // The pause is started only by a sink's completion. A sink stopped by resetArrow() never runs
    // its completion, so no return follows it.
    m_pauseTimer.setSingleShot(true);
    m_pauseTimer.setInterval(arrowPause);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] {
        // The arrow is back at its place at once and fades in there.
        if (m_arrow)
            m_arrow->setGeometry(m_originalFrame);
        // The fade has its own slot, so it never cancels the move. One cycle takes 500 + 400 + 400
        // = 1300 ms, which ends before the next 2000 ms tick.
        HBAnimationRunner::run(
            this, m_fadeAnimation, 0.0, 1.0, arrowReturnDuration, [this](const QVariant &value) {
                if (m_arrow)
                    m_arrow->setAlphaValue(value.toDouble());
            });
    });
}

// Stops the ticks and animations while the members they call back into still exist.
HBArrowAnimator::~HBArrowAnimator()
{
    m_timer.stop();
    m_pauseTimer.stop();
    HBAnimationRunner::stop(m_moveAnimation);
    HBAnimationRunner::stop(m_fadeAnimation);
}

void HBArrowAnimator::setArrowView(HBNoInteractionImageView *view)
{
    m_arrow = view;
    if (view)
        m_originalFrame = view->geometry();
}

void HBArrowAnimator::resetArrow()
{
    m_timer.stop();
    m_pauseTimer.stop();
    HBAnimationRunner::stop(m_moveAnimation);
    HBAnimationRunner::stop(m_fadeAnimation);
    // Timers and animations are stopped even when no arrow is set.
    if (!m_arrow)
        return;
    if (m_originalFrame.isValid())
        m_arrow->setGeometry(m_originalFrame);
    m_arrow->setAlphaValue(1);
}

void HBArrowAnimator::animateArrow()
{
    resetArrow();
    // Emitted even when animations are disabled, since the reset has happened either way.
    Q_EMIT restarted();
    if (m_defaults.disableAnimations())
        return;
    // The first sink runs at once, the next one arrowInterval later.
    m_timer.start();
    actuallyAnimateArrow();
}

void HBArrowAnimator::actuallyAnimateArrow()
{
    if (!m_arrow)
        return;
    const QRect from = m_arrow->geometry();
    const QRect target = from.translated(0, arrowDrop);
    HBAnimationRunner::run(
        this, m_moveAnimation, 0.0, 1.0, arrowSinkDuration,
        [this, from, target](const QVariant &value) {
            if (!m_arrow)
                return;
            const double t = value.toDouble();
            // Example: from y 100 and target 110 give y 105 at t 0.5, and alpha 0.5.
            m_arrow->move(from.x(), int(std::lround(from.y() + t * (target.y() - from.y()))));
            m_arrow->setAlphaValue(1 - t);
        },
        [this] { m_pauseTimer.start(); });
}
