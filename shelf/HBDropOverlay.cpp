// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDropOverlay.h"

#include "HBAnimationRunner.h"
#include "HBArrowAnimator.h"
#include "HBDraggingTableView.h"
#include "HBNoInteractionImageView.h"
#include "HBRoundedCornersScrollView.h"
#include "HBUserDefaults.h"
#include "HBWindowBackgroundView.h"
#include "NSColorHelpers.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

// The arrow animator is created with the same settings and is a child of this object, so it is
// destroyed with the overlay.
HBDropOverlay::HBDropOverlay(HBUserDefaults &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_arrow(new HBArrowAnimator(settings, this))
{ }

HBDropOverlay::~HBDropOverlay()
{
    // Stops a running fade so that its step and completion callbacks, which use the views, cannot
    // fire after the overlay is gone.
    stopAnimations();
}

void HBDropOverlay::stopAnimations()
{
    HBAnimationRunner::stop(m_animation);
}

void HBDropOverlay::setViews(const HBShelfViews &views)
{
    m_views = views;
    // The arrow gets its view even when there is no overlay view, so show() can still animate the
    // arrow in that case.
    m_arrow->setArrowView(m_views.arrowImageView);
    if (!m_views.overlayView)
        return;
    m_views.overlayView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The opacity effect is owned by the overlay view, and the view stays hidden at opacity 0
    // until show() runs.
    m_opacity = new QGraphicsOpacityEffect(m_views.overlayView);
    m_opacity->setOpacity(0);
    m_views.overlayView->setGraphicsEffect(m_opacity);
    m_views.overlayView->hide();
}

int HBDropOverlay::fadeDuration(bool animated) const
{
    // Zero makes the fade jump to its end. For example, an animated call with disableAnimations
    // set gives 0 ms, not 200.
    return animated && !m_settings.disableAnimations() ? animationDuration : 0;
}

void HBDropOverlay::updateArtwork()
{
    if (!m_views.arrowImageView)
        return;
    // A light window colour gets the dark arrow, and a dark one gets the light arrow.
    const bool light = nv_isLightColor(m_settings.windowColor());
    m_views.arrowImageView->setImageName(
        light ? QStringLiteral("icon-arrow-dark") : QStringLiteral("icon-arrow"));
}

void HBDropOverlay::show(bool animated)
{
    m_arrow->animateArrow();
    if (!m_views.overlayView)
        return;
    // The callbacks hold a guarded pointer, so a step that runs after the effect is gone does
    // nothing.
    const QPointer<QGraphicsOpacityEffect> opacity(m_opacity);
    const auto applyOpacity = [opacity](const QVariant &value) {
        if (opacity)
            opacity->setOpacity(value.toDouble());
    };
    if (m_shown) {
        // Only a fade in progress (the view visible with opacity below 1) is turned back; a fully
        // shown overlay is left alone. The reversal runs with duration 0.
        if (m_animation && !m_views.overlayView->isHidden() && m_opacity->opacity() < 1) {
            // Shown again while fading out: fade back in.
            HBAnimationRunner::run(this, m_animation, m_opacity->opacity(), 1.0, 0, applyOpacity);
        }
        return;
    }
    m_shown = true;
    m_views.tableView->clearSelection();
    m_opacity->setOpacity(0);
    // The overlay covers the whole content view and is raised above the list and the options bar.
    m_views.overlayView->setGeometry(m_views.contentView->rect());
    m_views.overlayView->show();
    m_views.overlayView->raise();
    // Saving the frame marks the list's layout as changed; remove() rebuilds the list's frame only
    // while this is set.
    m_originalTableFrame = m_views.scrollView->geometry();
    HBAnimationRunner::run(this, m_animation, 0.0, 1.0, fadeDuration(animated), applyOpacity, [this] {
        // The list reaches over the options bar while content may be dropped.
        m_listCoversOptions = true;
        // The list takes the full content rect, and the options bar hides, only when the fade in
        // completes, not at its start.
        m_views.scrollView->setGeometry(m_views.contentView->rect());
        m_views.optionsView->hide();
    });
}

void HBDropOverlay::remove(bool animated)
{
    if (!m_views.overlayView || !m_shown)
        return;
    m_views.optionsView->show();
    m_listCoversOptions = false;
    if (!m_originalTableFrame.isNull()) {
        const QRect bounds = m_views.contentView->rect();
        const int optionsHeight = m_views.optionsView->height();
        // The list gets the content height minus the options bar: a 300-high content view with a
        // 40-high bar gives a list at 0,0 that is 260 high.
        m_views.scrollView->setGeometry(0, 0, bounds.width(), bounds.height() - optionsHeight);
        m_originalTableFrame = QRect();
    }
    m_arrow->resetArrow();
    const QPointer<QGraphicsOpacityEffect> opacity(m_opacity);
    HBAnimationRunner::run(
        this, m_animation, m_opacity->opacity(), 0.0, fadeDuration(animated),
        [opacity](const QVariant &value) {
            if (opacity)
                opacity->setOpacity(value.toDouble());
        },
        [this] {
            // isShown() stays true through the whole fade out and turns false only here, so a
            // show() during the fade takes the fade-back branch.
            m_shown = false;
            m_views.overlayView->hide();
        });
}
