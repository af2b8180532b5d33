// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBNoInteractionImageView.h"

#include "NVImages.h"

#include <QPainter>

#include <algorithm>

HBNoInteractionImageView::HBNoInteractionImageView(QWidget *parent)
    : QWidget(parent)
{
    // Skipped by Qt's hit testing for the pointer and for drops (QWidget::childAt).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Together with the attribute above and refusing drops, the view never takes focus, clicks or
    // drops from what lies beneath it.
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
}

void HBNoInteractionImageView::setImageName(const QString &name)
{
    m_imageName = name;
    // The name is kept and its icon looked up at once, so setting the same name again reloads and
    // repaints.
    setImage(NVImages::iconNamed(name));
}

void HBNoInteractionImageView::setImage(const QIcon &image)
{
    m_image = image;
    update();
}

void HBNoInteractionImageView::setAlphaValue(double alpha)
{
    // Out-of-range values are pinned, for example 1.4 becomes 1.0 and -0.2 becomes 0, and an alpha
    // of 0 skips painting entirely.
    m_alphaValue = std::clamp(alpha, 0.0, 1.0);
    update();
}

void HBNoInteractionImageView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (m_image.isNull() || m_alphaValue <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_alphaValue);
    // The icon is scaled to fill the whole widget.
    m_image.paint(&painter, rect());
}
