// SPDX-License-Identifier: GPL-3.0-or-later
#include "JVMagicalButton.h"

#include "HBUserDefaults.h"
#include "NSColorHelpers.h"
#include "NVImages.h"

#include <QPainter>

// The colour starts at the setting's default so that an image is chosen before the controller
// hands one in; didAdd turns true only after that first evaluation.
JVMagicalButton::JVMagicalButton(QWidget *parent)
    : NVButton(parent)
    , m_windowColor(HBUserDefaults::defaultWindowColor())
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize({18, 18});
    updateForWindowColor();
    m_didAdd = true;
}

// The name is kept only for the imageName property; the icon comes from NVImages, and
// setOriginalImage() re-evaluates which image shows.
void JVMagicalButton::setImageName(const QString &name)
{
    m_imageName = name;
    setOriginalImage(NVImages::iconNamed(name));
}

void JVMagicalButton::setOriginalImage(const QIcon &image)
{
    m_originalImage = image;
    updateForWindowColor();
}

void JVMagicalButton::setDarkImage(const QIcon &image)
{
    m_darkImage = image;
    updateForWindowColor();
}

void JVMagicalButton::setDarkImageName(const QString &name)
{
    setDarkImage(NVImages::iconNamed(name));
}

void JVMagicalButton::setWindowColor(const QColor &color)
{
    m_windowColor = color;
    updateForWindowColor();
}

void JVMagicalButton::updateForWindowColor()
{
    updateImageForColor(m_windowColor);
}

void JVMagicalButton::updateImageForColor(const QColor &color)
{
    // A luminosity at or above the light threshold counts as a light shelf and shows the dark
    // image; below it the original image shows.
    m_lastCheck = nv_luminosity(color);
    m_showsDark = m_lastCheck >= nv_lightLuminosityThreshold;
    setIcon(m_showsDark ? m_darkImage : m_originalImage);
}

void JVMagicalButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Example: a 30 by 24 button gives d = 22, so the disc sits at (4, 1), with opacity 0.28 while
    // pressed and 0.16 while only hovered.
    if (isHovered() || isDown()) {
        // A soft disc behind the image, light on dark shelves and dark on light ones.
        QColor disc = m_showsDark ? QColor(0, 0, 0) : QColor(255, 255, 255);
        disc.setAlphaF(isDown() ? 0.28f : 0.16f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        const int d = qMin(width(), height()) - 2;
        painter.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
    }
    const QIcon shown = icon();
    if (shown.isNull())
        return;
    // The base class paints nothing here: the icon is centred at iconSize(), so 18 by 18 in a 30
    // by 24 button lands at (6, 3), greyed out when disabled.
    const QSize size = iconSize();
    const QRect target(
        (width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    shown.paint(&painter, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
