// SPDX-License-Identifier: GPL-3.0-or-later
// The formats module: the readers that need libplist and libxml2, loaded on first use (see
// FormatReaders::module()).
#include "FormatsModule.h"
#include "FormatReaders.h"

extern "C" Q_DECL_EXPORT const FormatReaders *kelvora_format_readers()
{
    static const FormatReaders readers{
        FormatsModule::propertyListFromData,
        FormatsModule::propertyListToXml,
        FormatsModule::firstElementAttribute,
    };
    return &readers;
}
