// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfRows.h"

#include <set>

namespace HBShelfRows {

QList<int> validRows(const QList<int> &rows, int count)
{
    std::set<int> valid;
    for (int row : rows) {
        if (row >= 0 && row < count)
            valid.insert(row);
    }
    return QList<int>(valid.cbegin(), valid.cend());
}

QByteArray encodeRows(const QList<int> &rows)
{
    QByteArrayList parts;
    parts.reserve(rows.size());
    for (int row : rows)
        parts.append(QByteArray::number(row));
    return parts.join(',');
}

std::optional<QList<int>> decodeRows(const QByteArray &data, int count)
{
    if (data.isEmpty())
        return std::nullopt;
    std::set<int> rows;
    for (const QByteArray &part : data.split(',')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        if (!ok || row < 0 || row >= count)
            return std::nullopt;
        rows.insert(row);
    }
    return QList<int>(rows.cbegin(), rows.cend());
}

} // namespace HBShelfRows
