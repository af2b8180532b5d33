// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBManagedObject.h"

#include "HBEntity.h"
#include "HBObjectContext.h"
#include "HBStoredRow.h"

HBManagedObject::HBManagedObject(HBEntity entity, HBObjectContext *context)
    : m_context(context)
    , m_entity(entity)
{ }

HBManagedObject::~HBManagedObject() = default;

void HBManagedObject::willChangeField(int field)
{
    // Without a context (its deletion saved) nothing is marked, so a later save writes nothing for
    // it.
    if (m_context)
        m_context->markChanged(this, field);
}

HBManagedObject *HBManagedObject::relatedObject(HBEntity entity, qint64 rowId) const
{
    // Row id 0 stands for no related row, so no lookup is made.
    if (!m_context || rowId == 0)
        return nullptr;
    return m_context->objectWithID({entity, rowId});
}

void HBManagedObject::readStoredRow(const HBStoredRow &row)
{
    const int fieldCount = int(HBEntityDescription::of(m_entity).columns.size());
    for (int field = 0; field < fieldCount; ++field) {
        // Fields the row leaves out keep their current value and are read on first use through
        // readStoredField().
        if (row.has(field))
            setPrimitiveValue(field, row.value(field));
    }
}

bool HBManagedObject::readStoredField(int field, QVariant *value) const
{
    // Short-circuits: without a context or a positive row id (not saved yet) there is no stored
    // row, so the context is never asked.
    return m_context && m_rowId > 0 && m_context->readField(this, field, value);
}
