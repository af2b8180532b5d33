// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBOverlayScrollBar.h"

#include "HBUserDefaults.h"
#include "NSColorHelpers.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The shortest the thumb gets, in pixels, so a very long list still leaves something to grab;
// thumbRect caps it at the track's height.
constexpr int minimumThumb = 24;

} // namespace

HBOverlayScrollBar::HBOverlayScrollBar(QAbstractScrollArea *area)
    : QWidget(area)
    , m_area(area)
    , m_viewport(area->viewport())
    , m_windowColor(HBUserDefaults::defaultWindowColor())
{
    setObjectName(QStringLiteral("overlayScrollBar"));
    // Only the thumb is painted, so the rows show through the rest of the strip.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Hidden until updateShown finds something to scroll and a reason to show.
    hide();
    m_linger.setSingleShot(true);
    m_linger.setInterval(lingerMs);
    // When the linger runs out, updateShown checks again; the timer is then inactive, so the bar
    // hides unless the pointer is over the list or a drag is on.
    connect(&m_linger, &QTimer::timeout, this, &HBOverlayScrollBar::updateShown);
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &HBOverlayScrollBar::scrolled);
    // A list that grows or shrinks can start or stop being scrollable.
    connect(bar, &QScrollBar::rangeChanged, this, &HBOverlayScrollBar::updateShown);
    area->installEventFilter(this);
    // Both the area and its viewport are watched, for resizes and for the pointer entering and
    // leaving.
    area->viewport()->installEventFilter(this);
    place();
}

void HBOverlayScrollBar::setWindowColor(const QColor &color)
{
    m_windowColor = color;
    update();
}

QColor HBOverlayScrollBar::thumbColor() const
{
    // The shelf's text colour, a little quieter: a large mark that still stands out.
    QColor color = nv_isLightColor(m_windowColor) ? QColor(Qt::black) : QColor(Qt::white);
    // The thumb is bolder while it is hovered or dragged.
    color.setAlphaF(m_hovered || m_dragging ? 0.75f : 0.55f);
    return color;
}

bool HBOverlayScrollBar::canScroll() const
{
    // Equal bounds mean the content fits in one page.
    return m_area->verticalScrollBar()->maximum() > m_area->verticalScrollBar()->minimum();
}

QRect HBOverlayScrollBar::thumbRect() const
{
    if (!canScroll())
        return {};
    const QScrollBar *bar = m_area->verticalScrollBar();
    const int track = height();
    // The content's whole length in scroll units. For example, with range 0 to 300, a page step of
    // 100 and a 200-pixel track, the total is 400, the thumb is 50 long, travel is 150, and a
    // value of 150 puts the top at 75.
    const double total = double(bar->maximum() - bar->minimum() + bar->pageStep());
    const int length = std::clamp(int(track * bar->pageStep() / total), std::min(minimumThumb, track), track);
    const int travel = track - length;
    const int top = bar->maximum() > bar->minimum()
        ? int(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()) * travel)
        : 0;
    const int thumbWidth = m_hovered || m_dragging ? wideWidth : thinWidth;
    // The thumb sits against the strip's right side with a 2-pixel gap, and grows leftward when
    // widened.
    return {width() - thumbWidth - 2, top, thumbWidth, length};
}

void HBOverlayScrollBar::place()
{
    const QRect viewport = m_area->viewport()->geometry();
    // The height is floored at zero for a viewport shorter than twice the inset.
    setGeometry(viewport.right() + 1 - stripWidth, viewport.top() + endInset, stripWidth,
        std::max(0, viewport.height() - 2 * endInset));
    // Raised above the viewport, its sibling, so it paints over the rows.
    raise();
}

void HBOverlayScrollBar::updateShown()
{
    const bool shown = canScroll() && (m_areaHovered || m_hovered || m_dragging || m_linger.isActive());
    // When visibility does not change, it still repaints, because hovering changes the thumb's
    // width and colour.
    if (shown == isVisible()) {
        update();
        return;
    }
    if (shown) {
        // Placed before showing, so the bar matches the viewport's size at that moment.
        place();
        show();
    } else {
        hide();
    }
}

void HBOverlayScrollBar::scrolled()
{
    m_linger.start();
    updateShown();
}

void HBOverlayScrollBar::paintEvent(QPaintEvent *)
{
    const QRect thumb = thumbRect();
    if (thumb.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbColor());
    // A radius of half the width makes both ends fully round.
    const double radius = thumb.width() / 2.0;
    painter.drawRoundedRect(QRectF(thumb), radius, radius);
}

void HBOverlayScrollBar::dragTo(int y)
{
    QScrollBar *bar = m_area->verticalScrollBar();
    const QRect thumb = thumbRect();
    if (thumb.isEmpty())
        return;
    const int travel = height() - thumb.height();
    if (travel <= 0)
        return;
    // This is the share of the travel the thumb's top moves to. For example, with travel 150, y
    // 100 and an offset of 25, the share is 0.5, which is value 150 for a range of 0 to 300,
    // rounded to nearest.
    const double fraction = std::clamp(double(y - m_dragOffset) / travel, 0.0, 1.0);
    bar->setValue(bar->minimum() + int(fraction * (bar->maximum() - bar->minimum()) + 0.5));
}

void HBOverlayScrollBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !canScroll()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QRect thumb = thumbRect();
    const int y = event->position().toPoint().y();
    // A press beside the thumb brings the thumb's middle there, then drags it.
    m_dragOffset = thumb.contains(thumb.x(), y) ? y - thumb.y() : thumb.height() / 2;
    m_dragging = true;
    // Applied at once, so a press beside the thumb jumps the list there.
    dragTo(y);
    event->accept();
}

void HBOverlayScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        dragTo(event->position().toPoint().y());
    event->accept();
}

void HBOverlayScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    // Any release ends the drag, and the bar lingers a moment before hiding.
    m_linger.start();
    updateShown();
    event->accept();
}

void HBOverlayScrollBar::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    updateShown();
}

void HBOverlayScrollBar::leaveEvent(QEvent *)
{
    m_hovered = false;
    // Leaving starts the linger, so the thumb does not vanish the instant the pointer moves off.
    m_linger.start();
    updateShown();
}

bool HBOverlayScrollBar::eventFilter(QObject *watched, QEvent *event)
{
    // The pointers are only compared, which stays sound while the area is being torn down.
    if (watched == m_area || watched == m_viewport) {
        switch (event->type()) {
        case QEvent::Resize:
            place();
            break;
        case QEvent::Enter:
            m_areaHovered = true;
            updateShown();
            break;
        case QEvent::Leave:
            // The pointer going onto the bar itself leaves the viewport but stays over the list.
            m_areaHovered = m_area->rect().contains(m_area->mapFromGlobal(QCursor::pos()));
            updateShown();
            break;
        default:
            break;
        }
    }
    // Events are never consumed here; the list gets them all.
    return QWidget::eventFilter(watched, event);
}
