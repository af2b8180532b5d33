// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

/// The desktop's shared thumbnail cache, as the freedesktop Thumbnail Managing Standard
/// lays it out: "large" thumbnails (at most 256 × 256) in $XDG_CACHE_HOME/thumbnails/large,
/// each a PNG named by the MD5 of the file's URI, carrying that URI ("Thumb::URI") and the
/// file's modification time in whole seconds ("Thumb::MTime"). File managers fill it too,
/// so a file they have shown costs us nothing. Any thread.
namespace HBThumbnailCache {

/// The cache's folder for large thumbnails.
QString largeDirectory();
/// The URI a file's entry is kept under: its absolute path as a file URI.
QString uriForPath(const QString &absolutePath);
/// The entry's file for a URI.
QString entryPath(const QString &uri);
/// The entry for `uri` when it is fresh: its Thumb::URI is `uri` and its Thumb::MTime is
/// `modified`. Null when there is none, or it is stale or unreadable.
QImage read(const QString &uri, qint64 modified);
/// Keeps `thumbnail` as the entry for `uri` with the file's modification time and size:
/// written to a temporary file in the folder and renamed over the entry, so a reader never
/// sees half of one. Folders are made 0700, the entry 0600. False when it could not be kept.
bool write(const QString &uri, qint64 modified, qint64 fileSize, const QImage &thumbnail);
/// Whether `absolutePath` lies inside the thumbnail cache itself (never thumbnailed).
bool isInsideCache(const QString &absolutePath);

} // namespace HBThumbnailCache
