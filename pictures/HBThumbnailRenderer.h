// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBItemPictureRenderer.h"

/// The program's picture renderer for the store. A file's thumbnail comes from the desktop's
/// thumbnail cache while its entry is fresh; otherwise it is made (pictures decoded at the
/// reduced size and turned upright, PDF first pages, text files as a written page) and kept
/// in that cache for the next reader. Type icons come from HBTypeIcons. Making one costs
/// nothing: the MIME database, the icon theme and the PDF module are read on first use.
class HBThumbnailRenderer final : public HBItemPictureRenderer
{
public:
    /// The largest thumbnail made: the cache's "large" size.
    static constexpr int maximumExtent = 256;

    QImage thumbnailForFile(const QString &path, const QSize &size) const override;
    QImage iconForFile(const QString &path, const QSize &size) const override;
    QImage iconForFileType(const QString &extension, const QSize &size) const override;

    /// A picture file decoded straight at no more than `extent` on its longer side, turned
    /// as its EXIF orientation says; null when it is no picture Qt reads.
    static QImage decodeReduced(const QString &path, int extent);
    /// The first part of a text file written on a page `extent` high.
    static QImage textPage(const QString &path, int extent);

    /// Installs a renderer into the store (HBItemPictureRenderer::setShared).
    static void install();
};
