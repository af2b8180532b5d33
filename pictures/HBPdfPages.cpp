// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPdfPages.h"

#include "HBModuleLoader.h"
#include "PicturesLogging.h"

#include <QMutex>

namespace HBPdfPages {

namespace {

HBPdfFirstPage loadModule()
{
    QString error;
    const auto render = reinterpret_cast<HBPdfFirstPage>(
        HBModuleLoader::resolve(QStringLiteral("kelvora_pdf.so"), HBPdfFirstPageSymbol, &error));
    if (!render)
        qCWarning(lcPictures, "The PDF module could not be loaded: %s", qPrintable(error));
    return render;
}

} // namespace

QImage firstPage(const QString &path, int extent)
{
    // Loaded once, by the first PDF on whichever thread it comes.
    static const HBPdfFirstPage render = loadModule();
    if (!render)
        return {};
    // Poppler's documents are safe on one thread each, but its font and colour caches are
    // shared: pages are rendered one at a time.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QImage page;
    return render(path, extent, &page) ? page : QImage();
}

} // namespace HBPdfPages
