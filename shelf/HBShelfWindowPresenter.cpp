// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfWindowPresenter.h"

#include "HBAnimationRunner.h"
#include "HBDraggingTableView.h"
#include "HBPanel.h"
#include "HBRoundedCornersScrollView.h"
#include "HBSettingsModes.h"
#include "HBShelfGeometry.h"
#include "HBUserDefaults.h"

#include <QVariantAnimation>

HBShelfWindowPresenter::HBShelfWindowPresenter(HBUserDefaults &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{ }

HBShelfWindowPresenter::~HBShelfWindowPresenter()
{
    stopAnimations();
}

void HBShelfWindowPresenter::stopAnimations()
{
    HBAnimationRunner::stop(m_frameAnimation);
    HBAnimationRunner::stop(m_alphaAnimation);
}

bool HBShelfWindowPresenter::animationsDisabled() const
{
    return m_settings.disableAnimations();
}

void HBShelfWindowPresenter::run(QPointer<QVariantAnimation> &slot, const QVariant &from, const QVariant &to,
    int duration, std::function<void(const QVariant &)> apply, std::function<void()> completion)
{
    HBAnimationRunner::run(this, slot, from, to, duration, std::move(apply), std::move(completion));
}

void HBShelfWindowPresenter::show(bool animated, qint64 count)
{
    HBPanel *panel = m_views.panel;
    if (!panel)
        return;
    if (animationsDisabled())
        animated = false;

    const HBShelfGeometry::Content content{m_views.tableView->rowHeight(),
        m_views.tableView->intercellSpacing(), m_views.optionsView->height(), count};
    const QRect frame = panel->geometry();
    const HBShelfGeometry::Placement placement
        = HBShelfGeometry::shelfPlacement(HBWindowPosition(m_settings.windowPosition()),
            HBShelfGeometry::primaryArea(), frame.width(), frame.y(), content);
    // Too tall for the screen, the list scrolls: by wheel and by the overlaid scroll bar
    // (HBOverlayScrollBar), never by a scroll bar that takes room from the rows.
    m_views.scrollView->setScrollingEnabled(placement.scrolls);
    const QRect target = placement.frame;

    if (panel->isVisible()) {
        if (m_hiding) {
            // A fade-out in progress gives way: the shelf stays, at its opacity.
            m_hiding = false;
            run(m_alphaAnimation, 0.0, 0.0, 0, [](const QVariant &) {});
            panel->setWindowOpacity(m_settings.windowAlpha());
        }
        // Only a shelf that stands where it was placed slides: one found elsewhere (the
        // window manager placed the new window by its own rule, or an old frame was never
        // applied) goes straight to its place rather than slide in from a stale position.
        const bool displaced = m_frameAnimation.isNull() && panel->geometry() != m_placedFrame;
        m_placedFrame = target;
        // Already there: no move, no resize, no new corner mask.
        if (!m_frameAnimation.isNull() || panel->geometry() != target) {
            run(m_frameAnimation, panel->geometry(), target, animated && !displaced ? animationDuration : 0,
                [panel = QPointer<HBPanel>(panel)](const QVariant &value) {
                    if (panel)
                        panel->setGeometry(value.toRect());
                });
        }
        panel->update();
        return;
    }

    m_placedFrame = target;
    run(m_frameAnimation, target, target, 0,
        [panel](const QVariant &value) { panel->setGeometry(value.toRect()); });
    panel->setWindowOpacity(0);
    panel->show();
    panel->raise();
    m_hiding = false;
    const QPointer<HBPanel> guarded(panel);
    run(
        m_alphaAnimation, 0.0, m_settings.windowAlpha(), animated ? animationDuration : 0,
        [guarded](const QVariant &value) {
            if (guarded)
                guarded->setWindowOpacity(value.toDouble());
        },
        [guarded] {
            if (!guarded)
                return;
            guarded->show();
            guarded->raise();
        });
}

void HBShelfWindowPresenter::hide(bool animated)
{
    HBPanel *panel = m_views.panel;
    if (!panel)
        return;
    const QPointer<HBPanel> guarded(panel);
    const auto hideStep = [this, guarded] {
        m_hiding = false;
        if (!guarded)
            return;
        guarded->hide();
        guarded->setWindowOpacity(m_settings.windowAlpha());
        m_views.tableView->clearSelection();
    };
    if (animated && !animationsDisabled() && panel->isVisible()) {
        m_hiding = true;
        run(
            m_alphaAnimation, panel->windowOpacity(), 0.0, animationDuration,
            [guarded](const QVariant &value) {
                if (guarded)
                    guarded->setWindowOpacity(value.toDouble());
            },
            hideStep);
    } else {
        run(m_alphaAnimation, 0.0, 0.0, 0, [](const QVariant &) {});
        hideStep();
    }
}

void HBShelfWindowPresenter::updateAlpha()
{
    if (!m_views.panel || m_hiding)
        return; // the hide step puts the setting back in place
    if (m_alphaAnimation)
        m_alphaAnimation->setEndValue(m_settings.windowAlpha()); // a fade-in ends at the new value
    else
        m_views.panel->setWindowOpacity(m_settings.windowAlpha());
}
