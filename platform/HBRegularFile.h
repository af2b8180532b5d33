// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// Looks at and reads files that Kelvora expects to be plain files, without ever blocking:
/// a path is opened non-blocking and asked what it is before anything is read, so that a
/// FIFO with no writer or a device put in a file's place cannot hold up the program.
namespace HBRegularFile {

enum class Kind {
    Missing,
    Regular,
    /// A FIFO, socket or device, or a file that could not be looked at.
    Other,
};

/// What is at `path` (links followed). Never reads it.
Kind kindOf(const QString &path);

/// The first `maxBytes` of the regular file at `path`; nullopt when it is missing, is not a
/// regular file or cannot be read.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

} // namespace HBRegularFile
