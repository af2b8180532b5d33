// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPdfPages.h"

#include "HBModuleLoader.h"
#include "PicturesLogging.h"

#include <QMutex>

namespace HBPdfPages {

namespace {

template <typename Function> Function loadModule(const char *symbol)
{
    QString error;
    const auto render = reinterpret_cast<Function>(
        HBModuleLoader::resolve(QStringLiteral("kelvora_pdf.so"), symbol, &error));
    if (!render)
        qCWarning(lcPictures, "The PDF module could not be loaded: %s", qPrintable(error));
    return render;
}

// Poppler's documents are safe on one thread each, but its font and colour caches are
// shared: pages are rendered one at a time.
QMutex &renderMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

QImage firstPage(const QString &path, int extent)
{
    // Loaded once, by the first PDF on whichever thread it comes.
    static const auto render = loadModule<HBPdfFirstPage>(HBPdfFirstPageSymbol);
    if (!render)
        return {};
    QMutexLocker lock(&renderMutex());
    QImage page;
    return render(path, extent, &page) ? page : QImage();
}

QImage page(const QString &path, int index, int width, int *pageCount)
{
    if (pageCount)
        *pageCount = 0;
    static const auto render = loadModule<HBPdfPage>(HBPdfPageSymbol);
    if (!render || index < 0 || width <= 0)
        return {};
    QMutexLocker lock(&renderMutex());
    QImage rendered;
    int count = 0;
    const bool ok = render(path, index, width, &rendered, &count);
    if (pageCount)
        *pageCount = count;
    return ok ? rendered : QImage();
}

} // namespace HBPdfPages
