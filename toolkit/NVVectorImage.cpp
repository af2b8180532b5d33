// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVVectorImage.h"

#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

// The declared size is read once, here. An unreadable file leaves it empty, and render() then
// draws nothing.
NVVectorImage::NVVectorImage(QString path)
    : m_path(std::move(path))
    , m_defaultSize(QImageReader(m_path).size())
{ }

void NVVectorImage::render(QPainter *painter, const QRectF &bounds) const
{
    if (!painter || m_defaultSize.isEmpty())
        return;
    // The image size is the logical bounds times the device's pixel ratio. For example, 16×16
    // bounds at ratio 2 read a 32×32 image. A painter without a device counts as ratio 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (bounds.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    // The file is read again only when the pixel size differs from the last image drawn. A failed
    // read leaves the image null, so the next call tries again.
    if (m_drawn.size() != pixels) {
        QImageReader reader(m_path);
        // Drawn by the vector renderer at the size asked for, never scaled from pixels.
        reader.setScaledSize(pixels);
        m_drawn = reader.read();
        if (m_drawn.isNull())
            return;
    }
    painter->drawImage(bounds, m_drawn);
}
