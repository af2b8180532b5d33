// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfRows.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace HBShelfRows {

QList<int> validRows(const QList<int> &rows, int count)
{
    // Sorted in place rather than through a set: a drag of thousands of rows asks this.
    QList<int> valid;
    // Reserved for every row; any out-of-range rows only leave spare capacity.
    valid.reserve(rows.size());
    for (int row : rows) {
        if (row >= 0 && row < count)
            valid.append(row);
    }
    std::sort(valid.begin(), valid.end());
    // Sorting first lets std::unique drop the duplicates: {3, 1, 3, 9} with count 5 keeps {3, 1,
    // 3}, sorts to {1, 3, 3} and ends as {1, 3}.
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

QByteArray encodeRows(const QList<int> &rows)
{
    QByteArray encoded;
    encoded.reserve(rows.size() * 5);
    for (int row : rows) {
        if (!encoded.isEmpty())
            encoded.append(',');
        char digits[16];
        // to_chars writes no terminator, so the length is ptr minus digits; 16 bytes hold any int.
        const auto written = std::to_chars(digits, digits + sizeof digits, row);
        encoded.append(digits, written.ptr - digits);
    }
    return encoded;
}

std::optional<QList<int>> decodeRows(const QByteArray &data, int count)
{
    if (data.isEmpty())
        return std::nullopt;
    std::set<int> rows;
    for (const QByteArray &part : data.split(',')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        // A single unreadable or out-of-range part rejects the whole data, not just that row.
        if (!ok || row < 0 || row >= count)
            return std::nullopt;
        rows.insert(row);
    }
    // The set orders the rows and drops repeats: "4,2,4" gives {2, 4}.
    return QList<int>(rows.cbegin(), rows.cend());
}

} // namespace HBShelfRows
