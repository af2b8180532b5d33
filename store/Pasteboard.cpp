// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pasteboard.h"

#include "MemoryPasteboard.h"
#include "PropertyList.h"

QString Pasteboard::availableTypeFromArray(const QStringList &candidates) const
{
    // Candidates are tried in their own order, not the pasteboard's, so the caller's first
    // preference wins. An empty string means none is offered.
    const QStringList offered = types();
    for (const QString &candidate : candidates) {
        if (offered.contains(candidate))
            return candidate;
    }
    return {};
}

QVariant Pasteboard::propertyListForType(const QString &type) const
{
    const QByteArray data = dataForType(type);
    // Null data means the type has nothing, which also covers a type added by addTypes without
    // data; nothing is parsed then.
    if (data.isNull())
        return {};
    return PropertyList::fromData(data);
}

bool Pasteboard::setPropertyList(const QVariant &plist, const QString &type)
{
    const QByteArray xml = PropertyList::toXml(plist);
    // Empty XML is taken as a plist that could not be written, and the pasteboard is left as it
    // was.
    if (xml.isEmpty())
        return false;
    return setData(xml, type);
}

MemoryPasteboard::MemoryPasteboard(QList<std::pair<QString, QByteArray>> content)
    : m_content(std::move(content))
    , m_changeCount(1)
{ }

QStringList MemoryPasteboard::types() const
{
    QStringList result;
    result.reserve(m_content.size());
    for (const auto &entry : m_content)
        result.append(entry.first);
    return result;
}

QByteArray MemoryPasteboard::dataForType(const QString &type) const
{
    for (const auto &entry : m_content) {
        if (entry.first == type)
            return entry.second;
    }
    return {};
}

void MemoryPasteboard::clearContents()
{
    m_content.clear();
    ++m_changeCount;
}

void MemoryPasteboard::addTypes(const QStringList &types)
{
    for (const QString &type : types) {
        // Only types not yet present are added, with null data, so existing data and order stay
        // and a type repeated in the input is added once.
        if (!this->types().contains(type))
            m_content.append({type, QByteArray()});
    }
}

bool MemoryPasteboard::setData(const QByteArray &data, const QString &type)
{
    // The first entry of the type gets the new data; otherwise it is appended. The result is
    // always true.
    for (auto &entry : m_content) {
        if (entry.first == type) {
            entry.second = data;
            return true;
        }
    }
    m_content.append({type, data});
    return true;
}
