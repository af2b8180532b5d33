// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPdfPages.h"

#include "PicturesLogging.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace HBPdfPages {

namespace {

// Installed, the module lies in the library folder beside the program's binary folder; a
// program running inside the build tree (the tests' programs too) uses the build's module
// folder. An installed program never loads code from where it was once built.
HBPdfFirstPage loadModule()
{
    const QString name = QStringLiteral("kelvora_pdf.so");
    const QString programFolder
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    QStringList folders;
    if (!programFolder.isEmpty())
        folders.append(programFolder + QStringLiteral("/" KELVORA_MODULE_DIR_FROM_BINARY));
    if (programFolder.startsWith(QStringLiteral(KELVORA_BUILD_DIR "/")))
        folders.append(QStringLiteral(KELVORA_BUILD_MODULE_DIR));
    QStringList errors;
    for (const QString &folder : std::as_const(folders)) {
        QLibrary library(folder + u'/' + name);
        if (!library.load()) {
            errors.append(library.errorString());
            continue;
        }
        // The library stays loaded for the life of the program: nothing unloads it.
        if (auto render = reinterpret_cast<HBPdfFirstPage>(library.resolve(HBPdfFirstPageSymbol)))
            return render;
        errors.append(library.errorString());
    }
    qCWarning(lcPictures, "The PDF module could not be loaded: %s", qPrintable(errors.join(u"; ")));
    return nullptr;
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
