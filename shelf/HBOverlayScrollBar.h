// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;

/// The shelf list's scroll bar: a thin rounded thumb laid over the list's right edge, in
/// the shelf's own text colour (white on dark shelves, black on light ones), shown only
/// while the list scrolls (and a moment after) or while the pointer is over the list, and
/// taking no room from the rows. It follows the scroll area's own vertical scroll bar,
/// which stays hidden, and can be dragged. Main thread only.
class HBOverlayScrollBar : public QWidget
{
    Q_OBJECT

public:
    /// The strip it takes at the list's edge, and the thumb's width in it (wider while the
    /// pointer is on it).
    static constexpr int stripWidth = 10;
    static constexpr int thinWidth = 4;
    static constexpr int wideWidth = 7;
    /// How long it stays after the list stopped scrolling, in milliseconds.
    static constexpr int lingerMs = 900;
    /// Kept this far from the list's top and bottom, clear of the shelf's rounded corners.
    static constexpr int endInset = 6;

    /// Lays itself over `area`'s viewport, as its child.
    explicit HBOverlayScrollBar(QAbstractScrollArea *area);

    /// The shelf's colour (the setting windowColor); the thumb takes the text colour for it.
    void setWindowColor(const QColor &color);
    QColor thumbColor() const;

    /// Whether there is anything to scroll.
    bool canScroll() const;
    /// Whether it shows now.
    bool isShowing() const { return isVisible(); }
    /// The thumb, in this widget's coordinates.
    QRect thumbRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void updateShown();
    void scrolled();
    void dragTo(int y);

    /// Its parent: always there while the bar is.
    QAbstractScrollArea *const m_area;
    /// Compared with, never called: events may arrive while the area is being destroyed.
    const QObject *const m_viewport;
    QColor m_windowColor;
    QTimer m_linger;
    bool m_areaHovered = false;
    bool m_hovered = false;
    bool m_dragging = false;
    int m_dragOffset = 0;
};
