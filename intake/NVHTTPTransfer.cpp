// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVHTTPTransfer.h"

#include "IntakeLogging.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>
#include <QUrl>

namespace {

struct Module
{
    NVHTTPTransferStart start = nullptr;
    QString error;
};

// Installed, the module lies in the library folder beside the program's binary folder. A
// program running inside the build tree (the tests' programs too) uses the build's module
// folder; an installed program never loads code from where it was once built.
Module loadModule()
{
    const QString name = QStringLiteral("kelvora_network.so");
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
        if (auto start = reinterpret_cast<NVHTTPTransferStart>(library.resolve(NVHTTPTransferStartSymbol)))
            return {start, {}};
        errors.append(library.errorString());
    }
    Module failed{nullptr, QStringLiteral("The network module could not be loaded: ") + errors.join(u"; ")};
    qCWarning(lcIntake, "%s", qPrintable(failed.error));
    return failed;
}

} // namespace

std::unique_ptr<NVHTTPTransfer> NVHTTPTransfer::start(const QUrl &url, Callbacks callbacks, QString *error)
{
    // Loaded once, by the first download on whichever thread it runs.
    static const Module module = loadModule();
    if (!module.start) {
        if (error)
            *error = module.error;
        return nullptr;
    }
    return std::unique_ptr<NVHTTPTransfer>(module.start(url, std::move(callbacks)));
}
