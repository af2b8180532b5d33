// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVImages.h"

#include "KelvoraResources.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace {

// Read by Qt's own PNG reader alone. An icon or pixmap made from the file name, even with
// the format named, asks every image plugin whether it reads the file, which loads all of
// them (and the SVG library with its plugin) for a PNG.
QImage readPng(const QString &file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

namespace NVImages {

QIcon iconNamed(const QString &name)
{
    const QString path = KelvoraResources::imagePath(name);
    const QLatin1StringView png(".png");
    if (!path.endsWith(png))
        return path.isEmpty() ? QIcon() : QIcon(path);
    QIcon icon;
    const QString dense = path.chopped(png.size()) + QStringLiteral("@2x.png");
    for (const QString &file : {path, dense}) {
        const QImage image = readPng(file);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace NVImages
