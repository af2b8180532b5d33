// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyList.h"

#include "FormatReaders.h"
#include "PropertyListGuard.h"
#include "PropertyListStringArray.h"

#include <cstdint>
#include <limits>

namespace PropertyList {

QVariant fromData(const QByteArray &data)
{
    // An empty buffer, or one longer than int32_t can count, gives an invalid QVariant before
    // anything is read.
    if (data.isEmpty() || data.size() > std::numeric_limits<int32_t>::max())
        return {};
    // The guard runs before the reader module. Data it refuses also gives an invalid QVariant and
    // never reaches libplist.
    if (!PropertyListGuard::withinLimits(data))
        return {};
    const FormatReaders *readers = FormatReaders::module();
    // When module() gives nullptr, parsing answers an invalid QVariant, as refused data does.
    return readers ? readers->propertyListFromData(data) : QVariant();
}

QByteArray toXml(const QVariant &value)
{
    const FormatReaders *readers = FormatReaders::module();
    return readers ? readers->propertyListToXml(value) : QByteArray();
}

QStringList stringArray(const QByteArray &data)
{
    // The fixed written layout is read first, without the reader module. Only data in any other
    // form takes the full parse below.
    if (std::optional<QStringList> written = PropertyListStringArray::read(data))
        return *written;
    const QVariant value = fromData(data);
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList result;
    for (const QVariant &entry : value.toList()) {
        // Entries that are not strings are skipped rather than converted, so an array of a string
        // and a number yields just the string.
        if (entry.typeId() == QMetaType::QString)
            result.append(entry.toString());
    }
    return result;
}

QByteArray xmlStringArray(const QStringList &strings)
{
    // write answers nothing only when a string holds U+0000. The whole list then goes to the
    // module, not just that string.
    if (std::optional<QByteArray> xml = PropertyListStringArray::write(strings))
        return *xml;
    return toXml(QVariant(strings));
}

} // namespace PropertyList
