// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormatReaders.h"

#include "HBModuleLoader.h"
#include "StoreLogging.h"

namespace {

const FormatReaders *load()
{
    QString reasons;
    // The entry point is looked up by name in the module; a null result leads to the warning
    // carrying whatever text resolve() put in reasons.
    const auto entry = reinterpret_cast<FormatReadersEntry>(
        HBModuleLoader::resolve(QStringLiteral("kelvora_formats.so"), FormatReadersEntrySymbol, &reasons));
    if (entry)
        return entry();
    qCWarning(lcStore, "The formats module could not be loaded: %s", qPrintable(reasons));
    return nullptr;
}

} // namespace

const FormatReaders *FormatReaders::module()
{
    // A function-local static is initialised once even with concurrent callers, so a failed load
    // is cached: no retry and one warning.
    static const FormatReaders *const readers = load();
    return readers;
}
