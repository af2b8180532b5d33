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

} // namespace HBPdfPages

/// The PDF module's one entry point, looked up by name.
using HBPdfFirstPage = bool (*)(const QString &path, int extent, QImage *page);
inline constexpr char HBPdfFirstPageSymbol[] = "kelvora_pdf_first_page";
