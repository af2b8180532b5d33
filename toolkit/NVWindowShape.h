// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>

/// Keeps a translucent top-level window with rounded corners looking right whatever the
/// screen does: while a compositing manager runs (HBCompositor) the window stays unshaped
/// and its transparent corners blend with what lies behind; while none runs, transparent
/// pixels would show as black, so the window is cut to its outline instead (a window
/// mask, the X Shape extension on X11) and the corners show the windows behind it. Follows
/// the compositor live and the window's size. Main thread only.
class NVWindowShape : public QObject
{
    Q_OBJECT

public:
    /// The outline in the window's coordinates, for its present size.
    using Outline = std::function<QPainterPath()>;

    /// Shapes `window` by `outline`. Owned by `owner` (the window when none): the object
    /// that `outline` reads from, so that it is never asked once that is gone.
    NVWindowShape(QWidget *window, Outline outline, QObject *owner = nullptr);

    /// Reads the outline and the compositor again (after a change of the outline's shape).
    void update();
    /// Whether the window is cut to its outline now.
    bool isShaped() const { return !m_shape.isEmpty(); }
    /// The region the window is cut to; empty while unshaped.
    QRegion shape() const { return m_shape; }

    /// The region a window of `outline` takes without a compositor: every pixel whose
    /// centre lies inside the outline.
    static QRegion regionOf(const QPainterPath &outline);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    Outline m_outline;
    QRegion m_shape;
};
