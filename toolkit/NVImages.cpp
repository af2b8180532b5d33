// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVImages.h"

#include "KelvoraResources.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include <cstring>

namespace {

quint32 readLittleEndian(const char *bytes)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint32(static_cast<unsigned char>(bytes[i]));
    return value;
}

// A drawing made at build time, in the raw layout KelvoraResources.h describes. Read without
// an image decoder: asking Qt's image reader, even for a PNG with its format named, first
// makes it list every image plugin, which the shelf's first frame would pay for. Null for a
// file that is missing, short or not in that layout.
QImage readRaw(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    const qsizetype magic = qsizetype(std::strlen(KelvoraResources::rawImageMagic));
    const qsizetype header = magic + 8;
    if (bytes.size() < header || !bytes.startsWith(KelvoraResources::rawImageMagic))
        return {};
    const quint32 width = readLittleEndian(bytes.constData() + magic);
    const quint32 height = readLittleEndian(bytes.constData() + magic + 4);
    constexpr quint32 largest = 4096;
    if (width == 0 || height == 0 || width > largest || height > largest
        || bytes.size() - header != qsizetype(width) * qsizetype(height) * 4)
        return {};
    const QImage view(reinterpret_cast<const uchar *>(bytes.constData() + header), int(width), int(height),
        int(width) * 4, QImage::Format_RGBA8888_Premultiplied);
    // A copy that owns its pixels, in the layout the painter draws fastest.
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

namespace NVImages {

QIcon iconNamed(const QString &name)
{
    const QString path = KelvoraResources::imagePath(name);
    const QLatin1StringView raw(".rgba");
    if (!path.endsWith(raw))
        return path.isEmpty() ? QIcon() : QIcon(path);
    QIcon icon;
    const QString dense = path.chopped(raw.size()) + QStringLiteral("@2x.rgba");
    for (const QString &file : {path, dense}) {
        const QImage image = readRaw(file);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon applicationIcon()
{
    QIcon icon;
    const QDir drawings(QStringLiteral(":/appicon"), QStringLiteral("*.rgba"));
    for (const QString &file : drawings.entryList(QDir::Files)) {
        const QImage image = readRaw(drawings.filePath(file));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QImage rawImage(const QString &file)
{
    return readRaw(file);
}

} // namespace NVImages
