// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

/// The pictures the store can't draw itself: thumbnails of files and icons of file types.
/// The store owns this interface and the layer that renders them installs itself at start
/// (the program's wiring, or a test); until then a null renderer answers every call with no
/// picture. Calls come from the picture-generation threads, several at once, and from the
/// main thread: implementations must be thread-safe.
class HBItemPictureRenderer
{
public:
    virtual ~HBItemPictureRenderer() = default;

    /// A document-style thumbnail of the local file or folder at `path`, no larger than
    /// `size` and keeping its proportions; a null image when it can't be made.
    virtual QImage thumbnailForFile(const QString &path, const QSize &size) const = 0;
    /// The icon of the file or folder at `path` (by its type), `size` large; null if none.
    virtual QImage iconForFile(const QString &path, const QSize &size) const = 0;
    /// The icon of files whose name ends in `extension` (no dot; empty: a file of no known
    /// type), `size` large; null if none.
    virtual QImage iconForFileType(const QString &extension, const QSize &size) const = 0;

    /// The installed renderer, or the null one. Held by the caller for the call's length,
    /// so that installing another meanwhile is safe.
    static std::shared_ptr<const HBItemPictureRenderer> shared();
    /// Installs `renderer` (nullptr: back to the null renderer).
    static void setShared(std::shared_ptr<const HBItemPictureRenderer> renderer);
};
