// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayeredDrawing.h"

#include "HBItemPictureRenderer.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace LayeredDrawing {

namespace {

// Thumbnails are requested at this bound whatever size the caller wants; pictureForPath fits them
// afterwards.
constexpr QSize thumbnailSize(256, 256);

QImage fitted(const QImage &image, const QSize &size)
{
    // Smaller images are enlarged too: 100×50 fitted into 200×200 differs from its scaled size of
    // 200×100, so it is scaled.
    if (image.isNull() || image.size() == image.size().scaled(size, Qt::KeepAspectRatio))
        return image;
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage nv_generateQuicklookIconWithURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    return HBItemPictureRenderer::shared()->thumbnailForFile(url.toLocalFile(), thumbnailSize);
}

QImage nv_generateQuicklookIconWithPath(const QString &path)
{
    // A string beginning with "file" is parsed as a URL, and a URL that is not local yields a null
    // image.
    if (path.startsWith(QLatin1StringView("file")))
        return nv_generateQuicklookIconWithURL(QUrl(path));
    return nv_generateQuicklookIconWithURL(QUrl::fromLocalFile(path));
}

QImage pictureForPath(const QString &path, const QSize &size)
{
    QImage picture = nv_generateQuicklookIconWithPath(path);
    if (picture.isNull()) {
        const auto renderer = HBItemPictureRenderer::shared();
        picture = renderer->iconForFile(path, size);
        if (picture.isNull())
            picture = renderer->iconForFileType(QFileInfo(path).suffix(), size);
    }
    return fitted(picture, size);
}

QImage nv_imageWithFilePaths(const QStringList &paths, const QSize &size)
{
    if (paths.isEmpty() || size.isEmpty())
        return {};
    if (paths.size() == 1)
        return pictureForPath(paths.first(), size);

    QList<QImage> pictures;
    // Only the first three paths are tried, and those without a picture are dropped, so count
    // below is the number of pictures that made it, not of paths.
    for (const QString &path : paths.mid(0, 3)) {
        QImage picture = pictureForPath(path, size);
        if (!picture.isNull())
            pictures.append(std::move(picture));
    }
    if (pictures.isEmpty())
        return {};
    // The last path is drawn first, so that the first ends up in front.
    std::reverse(pictures.begin(), pictures.end());

    // The geometry is worked out with the origin at the bottom left, in single precision,
    // and turned over only to draw: the widths and heights are whole numbers, the heights
    // above the bottom can be halves.
    const float width = float(size.width());
    const float height = float(size.height());
    const auto count = float(pictures.size());
    constexpr float step = 0.1f;
    // For width 200 and 3 pictures: floor(200 − 60) = 140, so lift = (200 − 140) × 0.5 = 30.
    const float lift = (width - std::floor(width - count * step * width)) * 0.5f;

    // A premultiplied ARGB image filled transparent keeps the area no picture covers see-through.
    QImage stacked(size, QImage::Format_ARGB32_Premultiplied);
    stacked.fill(Qt::transparent);
    QPainter painter(&stacked);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QImage &picture = pictures.at(i);
        // With width 200 and 3 pictures, i = 0 (the last path, behind) gets w = 140 and y = 60,
        // while i = 2 (the first path, in front) gets w = 180 and y = 0.
        const float w = std::floor(width - (count - float(i)) * step * width);
        const float h = std::floor(float(picture.height()) / float(picture.width()) * w);
        const float x = std::floor(width * 0.5f - 0.5f * w);
        float y = (count - float(i) - 1) * lift;
        // A tall picture is pushed down so its top stays inside the image.
        if (y + h > height)
            y = height - h;
        // The rectangle's top turns the bottom-left y into Qt's top-left origin.
        painter.drawImage(QRectF(x, height - y - h, w, h), picture);
    }
    painter.end();
    return stacked;
}

} // namespace LayeredDrawing
