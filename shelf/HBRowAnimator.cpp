// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBRowAnimator.h"

#include "HBDraggingTableView.h"
#include "HBUserDefaults.h"

#include <QPainter>

#include <algorithm>

namespace {

// About one frame of a 60 Hz screen.
constexpr int frameInterval = 16;

} // namespace

HBRowAnimator::HBRowAnimator(HBUserDefaults &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Each tick drops finished animations and repaints the viewport; the timer runs only while
    // something animates.
    m_frames.setInterval(frameInterval);
    connect(&m_frames, &QTimer::timeout, this, &HBRowAnimator::tick);
}

void HBRowAnimator::setView(HBDraggingTableView *view)
{
    m_view = view;
}

qreal HBRowAnimator::progress(const QElapsedTimer &clock)
{
    // The share of `duration` elapsed, held to 0..1: 50 ms of 200 gives 0.25, and anything past
    // 200 ms gives 1.
    return std::clamp(qreal(clock.elapsed()) / duration, qreal(0), qreal(1));
}

void HBRowAnimator::fadeIn(const QList<int> &rows)
{
    // With no view, no model or animations disabled nothing is recorded, so rowEffect() keeps its
    // default of full opacity and no offset.
    if (!m_view || !m_view->model() || m_settings.disableAnimations())
        return;
    const QAbstractItemModel *model = m_view->model();
    for (int row : rows) {
        const QModelIndex index = model->index(row, 0);
        if (!index.isValid())
            continue;
        // The persistent index follows the row through later model changes and turns invalid once
        // the row is removed, which tick() uses to drop it.
        Fade fade{index, {}};
        fade.clock.start();
        m_fades.append(fade);
    }
    start();
}

void HBRowAnimator::slideAway(const QList<int> &rows)
{
    if (!m_view || !m_view->model() || m_settings.disableAnimations())
        return;
    const QAbstractItemModel *model = m_view->model();
    QList<int> removed;
    for (int row : rows) {
        const QModelIndex index = model->index(row, 0);
        // A row listed twice is grabbed and counted once.
        if (!index.isValid() || removed.contains(row))
            continue;
        removed.append(row);
        // The row as it shows now, selection included.
        const QRect frame = m_view->visualRect(index);
        Removed slide{m_view->viewport()->grab(frame), frame, {}};
        slide.clock.start();
        m_removed.append(slide);
    }
    // Sorted so that the walk below can count how many removed rows lie above each row.
    std::sort(removed.begin(), removed.end());
    // Each row below a removed one starts where it is now and moves up into its new place.
    const int pitch = m_view->rowHeight() + m_view->intercellSpacing();
    auto below = removed.cbegin();
    int gap = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        while (below != removed.cend() && *below < row) {
            ++below;
            gap += pitch;
        }
        // Rows above every removed one (gap 0) and the removed rows themselves get no closing.
        // With rows 2 and 5 removed and a pitch of 30, row 3 closes 30 pixels and row 6 closes 60.
        if (gap == 0 || (below != removed.cend() && *below == row))
            continue;
        Closing closing{model->index(row, 0), gap, {}};
        closing.clock.start();
        m_closing.append(closing);
    }
    start();
}

HBRowAnimator::Effect HBRowAnimator::rowEffect(const QModelIndex &index) const
{
    Effect effect;
    for (const Fade &fade : m_fades) {
        if (fade.index == index)
            effect.opacity = progress(fade.clock);
    }
    for (const Closing &closing : m_closing) {
        if (closing.index == index)
            effect.offset = qRound(closing.gap * (1 - progress(closing.clock)));
    }
    return effect;
}

void HBRowAnimator::drawRemovedRows(QPainter *painter) const
{
    for (const Removed &slide : m_removed) {
        const qreal done = progress(slide.clock);
        painter->save();
        painter->setOpacity(1 - done);
        // It slides out of its own place, under the row above rather than over it.
        painter->setClipRect(slide.frame);
        // At half done a 30 pixel row is drawn 15 pixels higher and half transparent.
        painter->drawPixmap(slide.frame.translated(0, -qRound(done * slide.frame.height())), slide.picture);
        painter->restore();
    }
}

bool HBRowAnimator::isAnimating() const
{
    return !m_fades.isEmpty() || !m_removed.isEmpty() || !m_closing.isEmpty();
}

void HBRowAnimator::start()
{
    if (!isAnimating())
        return;
    // A running timer is left as it is, so adding rows mid-animation does not reset the frame
    // rhythm.
    if (!m_frames.isActive())
        m_frames.start();
    if (m_view)
        m_view->viewport()->update();
}

void HBRowAnimator::tick()
{
    // Rows removed meanwhile (their index is no longer valid) stop animating too.
    m_fades.removeIf([](const Fade &fade) { return !fade.index.isValid() || progress(fade.clock) >= 1; });
    // Slides hold only a picture, so time alone ends them.
    m_removed.removeIf([](const Removed &slide) { return progress(slide.clock) >= 1; });
    m_closing.removeIf(
        [](const Closing &closing) { return !closing.index.isValid() || progress(closing.clock) >= 1; });
    if (!isAnimating())
        m_frames.stop();
    // This repaint also draws the last frame at full opacity and no offset after the timer stops.
    if (m_view)
        m_view->viewport()->update();
}
