// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

/// A vector drawing (an SVG file or resource) drawn sharp at any size. It is read through
/// Qt's image plugins, so that the SVG library is loaded when a drawing is first needed
/// rather than with the program. The last size drawn is kept.
class NVVectorImage
{
public:
    explicit NVVectorImage(QString path);

    /// The size the drawing declares; empty when it cannot be read.
    QSize defaultSize() const { return m_defaultSize; }
    /// Draws the drawing into `bounds` (logical coordinates) at the painter's pixel density.
    void render(QPainter *painter, const QRectF &bounds) const;

private:
    QString m_path;
    QSize m_defaultSize;
    mutable QImage m_drawn;
};
