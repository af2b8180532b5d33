// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBShelfViews.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class HBArrowAnimator;
class HBUserDefaults;
class QGraphicsOpacityEffect;
class QVariantAnimation;

/// The shelf's drop overlay: the "drop here" layer over the whole window with its animated
/// arrow, faded in while content may be dropped (the list then reaches over the options
/// bar) and out again. Main thread only.
class HBDropOverlay : public QObject
{
    Q_OBJECT

public:
    /// Duration of the fades, in milliseconds.
    static constexpr int animationDuration = 200;

    /// `settings` must outlive the overlay.
    explicit HBDropOverlay(HBUserDefaults &settings, QObject *parent = nullptr);
    ~HBDropOverlay() override;

    /// The window's parts; the overlay view starts absent and lets clicks and drops
    /// through to the list beneath it.
    void setViews(const HBShelfViews &views);

    /// Fades the overlay in (at once unless `animated`) and restarts the arrow; one fading
    /// out comes back at once.
    void show(bool animated);
    /// Fades the overlay out and gives the options bar its place back.
    void remove(bool animated);
    /// Whether the overlay is in place (also while it fades in or out).
    bool isShown() const { return m_shown; }
    /// The list covers the options bar (the overlay finished fading in).
    bool listCoversOptions() const { return m_listCoversOptions; }

    /// The arrow's picture for the setting windowColor: a dark arrow on a light window.
    void updateArtwork();
    HBArrowAnimator *arrow() const { return m_arrow; }

    /// Stops the fade without its completion; for the owner's teardown, before the window
    /// goes.
    void stopAnimations();

private:
    int fadeDuration(bool animated) const;

    HBUserDefaults &m_settings;
    HBShelfViews m_views;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPointer<QVariantAnimation> m_animation;
    HBArrowAnimator *m_arrow;
    /// The scroll view's frame when the overlay was shown; null once the list's layout is
    /// back to normal.
    QRect m_originalTableFrame;
    bool m_shown = false;
    bool m_listCoversOptions = false;
};
