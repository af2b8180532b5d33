// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBThumbnailRenderer.h"

#include "HBPdfPages.h"
#include "HBThumbnailCache.h"
#include "HBTypeIcons.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStringDecoder>
#include <QStringList>

namespace {

// What of a text file its page shows: more would not fit.
constexpr qint64 textPageBytes = 4096;
// How many lines of text a page shows.
constexpr int textPageLines = 11;

bool isReadablePicture(const QMimeType &type)
{
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QByteArray &name : readable) {
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

QImage render(const QString &path)
{
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path);
    constexpr int extent = HBThumbnailRenderer::maximumExtent;
    if (type.inherits(QStringLiteral("application/pdf")))
        return HBPdfPages::firstPage(path, extent);
    if (isReadablePicture(type))
        return HBThumbnailRenderer::decodeReduced(path, extent);
    if (type.inherits(QStringLiteral("text/plain")))
        return HBThumbnailRenderer::textPage(path, extent);
    return {};
}

} // namespace

QImage HBThumbnailRenderer::decodeReduced(const QString &path, int extent)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    // Decoding at the reduced size lets the JPEG decoder skip most of the work (it scales
    // in the DCT): a full decode of a large photo only to shrink it costs many times more.
    // The size is the stored one, before the EXIF turn, which a square bound doesn't mind.
    if (stored.width() > extent || stored.height() > extent)
        reader.setScaledSize(stored.scaled(extent, extent, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

QImage HBThumbnailRenderer::textPage(const QString &path, int extent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(file.read(textPageBytes));
    text.replace(u'\t', QStringLiteral("    "));

    // An A4 sheet's proportions.
    const QSize size(qRound(extent / 1.4142), extent);
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The first lines, large enough to read where file managers show the picture (128 to
    // 256 pixels) and to show as lines of text even at the shelf's row size: a whole page
    // of small print shrinks to a blank sheet there.
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(qMax(6, extent / textPageLines));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    const int margin = extent / 14;
    const QRect area = page.rect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics(font);
    int y = area.top() + metrics.ascent();
    const QStringList lines = text.split(u'\n');
    // Cut at the page's edge, not wrapped: the page shows where each line begins.
    painter.setClipRect(area);
    for (const QString &line : lines) {
        if (y > area.bottom())
            break;
        painter.drawText(area.left(), y, line);
        y += metrics.lineSpacing();
    }
    painter.setClipping(false);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawRect(page.rect().adjusted(0, 0, -1, -1));
    return page;
}

QImage HBThumbnailRenderer::thumbnailForFile(const QString &path, const QSize &size) const
{
    const QFileInfo info(path);
    if (!info.isFile() || size.isEmpty())
        return {};
    const QString absolute = info.absoluteFilePath();
    const QString uri = HBThumbnailCache::uriForPath(absolute);
    const qint64 modified = info.lastModified().toSecsSinceEpoch();
    QImage thumbnail = HBThumbnailCache::read(uri, modified);
    if (thumbnail.isNull()) {
        thumbnail = render(absolute);
        if (thumbnail.isNull())
            return {};
        // The cache's own files are never thumbnailed into it.
        if (!HBThumbnailCache::isInsideCache(absolute))
            HBThumbnailCache::write(uri, modified, info.size(), thumbnail);
    }
    if (thumbnail.width() > size.width() || thumbnail.height() > size.height())
        thumbnail = thumbnail.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return thumbnail;
}

QImage HBThumbnailRenderer::iconForFile(const QString &path, const QSize &size) const
{
    return HBTypeIcons::imageForFile(path, size);
}

QImage HBThumbnailRenderer::iconForFileType(const QString &extension, const QSize &size) const
{
    return HBTypeIcons::imageForExtension(extension, size);
}

void HBThumbnailRenderer::install()
{
    HBItemPictureRenderer::setShared(std::make_shared<const HBThumbnailRenderer>());
}
