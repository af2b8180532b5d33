// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

/// Code that the program needs rarely, or only after it has started, lives in modules of its
/// own (shared libraries loaded on first use), so that the libraries they link are not
/// loaded, relocated and paged in at every start.
///
/// Installed, the modules lie in the library folder beside the program's binary folder. A
/// program running inside the build tree (the tests' and benchmarks' programs too) uses the
/// build's module folder; an installed program never loads code from where it was once built.
namespace HBModuleLoader {

/// Loads the module `fileName` (e.g. "kelvora_network.so") and resolves `symbol` in it; null,
/// with `error` set to the loader's reasons when given, when either fails. A loaded module stays loaded for
/// the life of the program. Any thread.
QFunctionPointer resolve(const QString &fileName, const char *symbol, QString *error = nullptr);

} // namespace HBModuleLoader
