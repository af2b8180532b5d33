// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <optional>

/// The XML property list of an array of strings, in exactly the form libplist writes it:
/// the form of every file list Kelvora stores. Reading and writing that one form needs no
/// XML parser, so showing, dragging or dropping files never loads the formats module.
/// Anything else (binary lists, other layouts, entities libplist does not write) is left to
/// the module: these answer nothing for it.
namespace PropertyListStringArray {

/// The strings, when `data` is in the written form; nothing otherwise.
std::optional<QStringList> read(QByteArrayView data);

/// The written form of `strings`; nothing for a string holding U+0000, which libplist
/// cuts short where the module would write it.
std::optional<QByteArray> write(const QStringList &strings);

} // namespace PropertyListStringArray
