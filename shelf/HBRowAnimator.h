// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTimer>

class HBDraggingTableView;
class HBUserDefaults;
class QPainter;

/// The shelf list's row animations: new rows fade in, removed rows slide up out of the list
/// while the rows below them close the gap. The model changes at once; the animation only
/// draws over it, so input goes on as usual (a click during a fade acts on the new rows).
/// With the setting disableAnimations on nothing animates. Main thread only.
class HBRowAnimator : public QObject
{
    Q_OBJECT

public:
    /// Duration of a fade or a slide, in milliseconds.
    static constexpr int duration = 200;

    /// `settings` must outlive the animator.
    explicit HBRowAnimator(HBUserDefaults &settings, QObject *parent = nullptr);

    /// The list it draws on (its rows' delegate asks rowEffect(), its paint drawRemovedRows()).
    void setView(HBDraggingTableView *view);

    /// Fades the rows `rows` in; call after they were inserted.
    void fadeIn(const QList<int> &rows);
    /// Slides the rows `rows` away; call just before they are removed, while they still show.
    void slideAway(const QList<int> &rows);

    /// How a row is drawn now: its opacity and how far below its place (in pixels).
    struct Effect
    {
        qreal opacity = 1;
        int offset = 0;
    };
    Effect rowEffect(const QModelIndex &index) const;
    /// Draws the rows sliding away, on the list's viewport.
    void drawRemovedRows(QPainter *painter) const;

    /// Whether an animation is running.
    bool isAnimating() const;

private:
    struct Fade
    {
        QPersistentModelIndex index;
        QElapsedTimer clock;
    };
    struct Removed
    {
        QPixmap picture;
        QRect frame;
        QElapsedTimer clock;
    };
    struct Closing
    {
        QPersistentModelIndex index;
        int gap;
        QElapsedTimer clock;
    };
    static qreal progress(const QElapsedTimer &clock);
    void start();
    void tick();

    HBUserDefaults &m_settings;
    QPointer<HBDraggingTableView> m_view;
    QList<Fade> m_fades;
    QList<Removed> m_removed;
    QList<Closing> m_closing;
    QTimer m_frames;
};
