// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBShelfViews.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <functional>

class HBUserDefaults;
class QVariantAnimation;

/// The shelf window's show and hide steps: its frame for the current position and list, the
/// fade in and out, the slide along a screen side, and its opacity (the setting
/// windowAlpha). It carries out what the visibility rules decided; it decides nothing.
/// Main thread only.
class HBShelfWindowPresenter : public QObject
{
    Q_OBJECT

public:
    /// Duration of the fades and moves, in milliseconds.
    static constexpr int animationDuration = 200;

    /// `settings` must outlive the presenter.
    explicit HBShelfWindowPresenter(HBUserDefaults &settings, QObject *parent = nullptr);
    ~HBShelfWindowPresenter() override;

    /// The window to present; nothing happens before it is set.
    void setViews(const HBShelfViews &views) { m_views = views; }

    /// Lays the window out for `count` rows at the current position and shows it: a hidden
    /// window fades in (when `animated`), a shown one slides to its new frame (when
    /// `animated` and it stands where it was last placed) and a fade-out in progress gives
    /// way.
    void show(bool animated, qint64 count);
    /// Hides the window, fading it out first when `animated` and it is shown; the list's
    /// selection is cleared and the opacity put back for the next show.
    void hide(bool animated);
    /// The window's opacity := windowAlpha (a fade-in in progress ends there instead).
    void updateAlpha();

    /// A fade-out is in progress.
    bool isHiding() const { return m_hiding; }
    /// The frame the window was last given (where a running move ends).
    QRect placedFrame() const { return m_placedFrame; }
    /// The window is shown away from where it was last placed, with no move taking it there
    /// (the window manager put the new window where its own rule says): show() puts it back.
    bool isDisplaced() const;

    /// Stops the fades and moves without their completions; for the owner's teardown,
    /// before the window goes.
    void stopAnimations();

private:
    bool animationsDisabled() const;
    /// HBAnimationRunner::run with the presenter as the animations' owner.
    void run(QPointer<QVariantAnimation> &slot, const QVariant &from, const QVariant &to, int duration,
        std::function<void(const QVariant &)> apply, std::function<void()> completion = {});

    HBUserDefaults &m_settings;
    HBShelfViews m_views;
    QPointer<QVariantAnimation> m_frameAnimation;
    QPointer<QVariantAnimation> m_alphaAnimation;
    QRect m_placedFrame;
    bool m_hiding = false;
};
