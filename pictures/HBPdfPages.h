// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

/// First pages of PDF files, rendered by the PDF module (Poppler and the many libraries it
/// pulls in), which is loaded on the first PDF rather than at start. Any thread; one page
/// is rendered at a time.
namespace HBPdfPages {

/// The first page of the PDF at `path`, its longer side `extent` pixels; null when the file
/// can't be read (or is locked) or the module can't be loaded.
QImage firstPage(const QString &path, int extent);

/// Page `index` (from 0) of the PDF at `path`, `width` pixels wide; null when the file or
/// the page can't be read or the module can't be loaded. `pageCount`, when given, receives
/// the document's number of pages (0 when it can't be read).
QImage page(const QString &path, int index, int width, int *pageCount = nullptr);

} // namespace HBPdfPages

/// The PDF module's one entry point, looked up by name.
using HBPdfFirstPage = bool (*)(const QString &path, int extent, QImage *page);
inline constexpr char HBPdfFirstPageSymbol[] = "kelvora_pdf_first_page";
/// Renders one page at a width in pixels and tells the number of pages.
using HBPdfPage = bool (*)(const QString &path, int index, int width, QImage *page, int *pageCount);
inline constexpr char HBPdfPageSymbol[] = "kelvora_pdf_page";
