// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchHome.h"

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSize>
#include <QString>

/// A photo-like picture: smooth gradients with fine noise, which JPEG can't make small.
/// The same seed every time, so that every run decodes the same file.
inline QImage benchPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x * 255 / size.width() + noise) & 0xff, (y * 255 / size.height() + noise) & 0xff,
                ((x + y) / 16 + noise) & 0xff);
        }
    }
    return image;
}

/// benchPhoto() as a JPEG file `name` in the benchmark's home, made on first use.
inline QString benchPhotoFile(const QString &name, const QSize &size)
{
    const QString path = benchHome() + u'/' + name;
    if (!QFileInfo::exists(path))
        benchPhoto(size).save(path, "JPEG", 90);
    return path;
}
