// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

/// Pictures made of files: a file's thumbnail and the stacked picture of several files.
/// Safe on any thread; they draw with the installed HBItemPictureRenderer.
namespace LayeredDrawing {

/// The thumbnail of a local file, at most 256 × 256; a null image when none can be made.
QImage nv_generateQuicklookIconWithURL(const QUrl &url);
/// As nv_generateQuicklookIconWithURL(); a string beginning with "file" is read as a URL,
/// anything else as a path.
QImage nv_generateQuicklookIconWithPath(const QString &path);
/// The picture of one path, fitted into `size`: its thumbnail, failing that the icon of
/// the file, failing that the icon of its extension; null when there is none of them.
QImage pictureForPath(const QString &path, const QSize &size);
/// Up to three paths' pictures stacked into one `size` picture: the first path's the
/// largest, at the bottom and in front, each further one 10 % of the width narrower,
/// higher and behind. Paths past the third are left out; null when no path has a picture.
QImage nv_imageWithFilePaths(const QStringList &paths, const QSize &size);

} // namespace LayeredDrawing
