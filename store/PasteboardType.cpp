// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasteboardType.h"

#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBStoredRow.h"
#include "PasteboardItem.h"
#include "StoreLogging.h"

#include <QHash>

namespace {

// A list holds thousands of representations with a handful of type names: the rows read on
// one thread share one string per name instead of a copy each.
QString sharedTypeName(QByteArrayView utf8)
{
    if (utf8.isNull())
        return {};
    thread_local QHash<QByteArray, QString> names;
    const auto known = names.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
    if (known != names.constEnd())
        return *known;
    QString name = QString::fromUtf8(utf8);
    // Bounded: type names are few, but a store may hold any text in the column.
    if (names.size() < 256)
        names.insert(utf8.toByteArray(), name);
    return name;
}

} // namespace

PasteboardType::PasteboardType(HBObjectContext *context)
    : HBManagedObject(HBEntity::Type, context)
{ }

PasteboardType *PasteboardType::create(HBObjectContext *context)
{
    HBObjectContext *target = context ? context : HBObjectStore::shared()->defaultContext();
    return static_cast<PasteboardType *>(target->insertNewObject(HBEntity::Type));
}

HBFetchRequest PasteboardType::fetchRequest()
{
    return HBFetchRequest::fetchRequestWithEntityName(QStringLiteral("PasteboardType"));
}

QByteArray PasteboardType::data() const
{
    if (!m_dataLoaded) {
        QVariant stored;
        // When the row can't be read (the object left its context), nothing is cached, and
        // the bytes stay null.
        if (readStoredField(DataField, &stored)) {
            m_data = stored.toByteArray();
            m_dataLoaded = true;
        }
    }
    return m_data;
}

void PasteboardType::setData(const QByteArray &data)
{
    const QByteArray current = this->data();
    if (data == current && data.isNull() == current.isNull())
        return;
    willChangeField(DataField);
    m_data = data;
    m_dataLoaded = true;
}

void PasteboardType::setType(const QString &type)
{
    if (type == m_type && type.isNull() == m_type.isNull())
        return;
    willChangeField(TypeField);
    m_type = type;
}

PasteboardItem *PasteboardType::item() const
{
    return m_item.get([this](qint64 rowId) {
        return qobject_cast<PasteboardItem *>(relatedObject(HBEntity::Item, rowId));
    });
}

void PasteboardType::setItem(PasteboardItem *item)
{
    PasteboardItem *old = this->item();
    if (old == item)
        return;
    if (item && item->managedObjectContext() != managedObjectContext()) {
        qCWarning(lcStore, "[DEBUG] A representation must be in its item's context");
        return;
    }
    willChangeField(ItemField);
    m_item.set(item);
    if (old)
        old->childRemoved(this);
    if (item) {
        // The list is read before the link is added, so that it holds the stored ones too.
        item->types();
        item->childAdded(this);
    }
}

PasteboardType *PasteboardType::clone(HBObjectContext *context) const
{
    PasteboardType *copy = create(context);
    copy->setType(m_type);
    copy->setData(data());
    return copy;
}

HBManagedObject *PasteboardType::owner() const
{
    return item();
}

QVariant PasteboardType::primitiveValue(int field) const
{
    switch (field) {
    case DataField: {
        const QByteArray bytes = data();
        return bytes.isNull() ? QVariant() : QVariant(bytes);
    }
    case TypeField:
        return m_type.isNull() ? QVariant() : QVariant(m_type);
    case ItemField:
        return m_item.storedValue();
    }
    return {};
}

void PasteboardType::setPrimitiveValue(int field, const QVariant &value)
{
    switch (field) {
    case DataField:
        m_data = value.toByteArray();
        m_dataLoaded = true;
        break;
    case TypeField:
        m_type = value.toString();
        break;
    case ItemField:
        m_item.setStoredValue(value);
        break;
    }
}

void PasteboardType::readStoredRow(const HBStoredRow &row)
{
    m_dataLoaded = row.has(DataField);
    m_data = m_dataLoaded ? row.bytes(DataField) : QByteArray();
    m_type = sharedTypeName(row.utf8(TypeField));
    m_item.setStoredRowId(row.integer(ItemField));
}

HBManagedObject *PasteboardType::relatedObjectForField(int field) const
{
    return field == ItemField ? m_item.inMemory() : nullptr;
}
