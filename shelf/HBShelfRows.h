// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

/// Row numbers of the shelf's list: their validation, and the private row type's data that
/// carries them from a drag out to a drop on the shelf (the row numbers in ASCII,
/// comma-separated; only this program writes and reads it).
namespace HBShelfRows {

/// Valid rows of a list of `count`, ascending, each once.
QList<int> validRows(const QList<int> &rows, int count);
/// The private row type's data for `rows`.
QByteArray encodeRows(const QList<int> &rows);
/// The rows (ascending, each once), or nullopt when the data is not a list of rows of a list
/// of `count`.
std::optional<QList<int>> decodeRows(const QByteArray &data, int count);

} // namespace HBShelfRows
