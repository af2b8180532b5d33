// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBModuleLoader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace {

// The folder of the running program's binary. Without an application object (a test or a
// fuzzer that needs none) it is read from the kernel's link to the binary, which is what
// the application object reads too.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString binary = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return binary.isEmpty() ? QString() : QFileInfo(binary).path();
}

} // namespace

namespace HBModuleLoader {

QFunctionPointer resolve(const QString &fileName, const char *symbol, QString *error)
{
    const QString program = programFolder();
    QStringList folders;
    if (!program.isEmpty())
        folders.append(program + QStringLiteral("/" KELVORA_MODULE_DIR_FROM_BINARY));
    if (program.startsWith(QStringLiteral(KELVORA_BUILD_DIR "/")))
        folders.append(QStringLiteral(KELVORA_BUILD_MODULE_DIR));
    QStringList errors;
    for (const QString &folder : std::as_const(folders)) {
        QLibrary library(folder + u'/' + fileName);
        if (!library.load()) {
            errors.append(library.errorString());
            continue;
        }
        // Nothing unloads the library: the QLibrary object going away leaves it loaded.
        if (QFunctionPointer function = library.resolve(symbol))
            return function;
        errors.append(library.errorString());
    }
    if (error)
        *error = errors.isEmpty() ? QStringLiteral("no module folder") : errors.join(u"; ");
    return nullptr;
}

} // namespace HBModuleLoader
