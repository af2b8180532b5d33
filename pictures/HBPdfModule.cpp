// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF module: first pages rendered with Poppler, loaded by HBPdfPages on the first PDF.
#include "HBPdfPages.h"

#include <QPainter>

#include <poppler-qt6.h>

extern "C" Q_DECL_EXPORT bool kelvora_pdf_first_page(const QString &path, int extent, QImage *page)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return false;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> first = document->page(0);
    if (!first)
        return false;
    const QSizeF points = first->pageSizeF();
    const qreal longer = qMax(points.width(), points.height());
    if (longer <= 0)
        return false;
    // Points are 1/72 inch: this resolution makes the longer side `extent` pixels.
    const qreal dpi = 72.0 * extent / longer;
    QImage rendered = first->renderToImage(dpi, dpi);
    if (rendered.isNull())
        return false;
    // The page's edge, so that a white page shows on a light shelf.
    rendered = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&rendered);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawRect(rendered.rect().adjusted(0, 0, -1, -1));
    painter.end();
    *page = std::move(rendered);
    return true;
}

extern "C" Q_DECL_EXPORT bool kelvora_pdf_page(
    const QString &path, int index, int width, QImage *page, int *pageCount)
{
    *pageCount = 0;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return false;
    *pageCount = document->numPages();
    if (index < 0 || index >= *pageCount || width <= 0)
        return false;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> wanted = document->page(index);
    if (!wanted)
        return false;
    const qreal pointsWide = wanted->pageSizeF().width();
    if (pointsWide <= 0)
        return false;
    qreal dpi = 72.0 * width / pointsWide;
    // A strip of a page (a receipt roll, a poster's edge) would make an image of gigabytes
    // at the asked width: its height is bounded, and the width shrinks with it.
    constexpr qreal tallest = 8192;
    const qreal pixelsTall = wanted->pageSizeF().height() * dpi / 72.0;
    if (pixelsTall > tallest)
        dpi *= tallest / pixelsTall;
    QImage rendered = wanted->renderToImage(dpi, dpi);
    if (rendered.isNull())
        return false;
    *page = std::move(rendered);
    return true;
}
