// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HTMLImageSource.h"

#include <QByteArray>
#include <QVariant>

/// The readers of outside formats that need libraries of their own: libplist for property
/// lists, libxml2 for HTML. They live in the formats module, loaded on the first property
/// list or HTML fragment, so that the shelf starts without those libraries (and the ones
/// they pull in). Plain function pointers, so that the module needs nothing from the
/// program but this header. Callers check their input (PropertyListGuard) first.
struct FormatReaders
{
    QVariant (*propertyListFromData)(const QByteArray &data);
    QByteArray (*propertyListToXml)(const QVariant &value);
    HTMLImageSource::Result (*firstElementAttribute)(
        const QByteArray &html, const QByteArray &tag, const QByteArray &attribute);

    /// The module's readers, loaded by the first caller on any thread; nullptr, reported
    /// once, when the module can't be loaded.
    static const FormatReaders *module();
};

/// The formats module's one entry point, looked up by name.
using FormatReadersEntry = const FormatReaders *(*)();
inline constexpr char FormatReadersEntrySymbol[] = "kelvora_format_readers";
