// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HTMLImageSource.h"

#include <QByteArray>
#include <QVariant>

/// Inside the formats module: the readers FormatReaders hands out.
namespace FormatsModule {

/// PropertyList::fromData() and toXml() over libplist; the data has passed
/// PropertyListGuard.
QVariant propertyListFromData(const QByteArray &data);
QByteArray propertyListToXml(const QVariant &value);

/// HTMLImageSource::firstElementAttribute() over libxml2's HTML parser.
HTMLImageSource::Result firstElementAttribute(
    const QByteArray &html, const QByteArray &tag, const QByteArray &attribute);

} // namespace FormatsModule
