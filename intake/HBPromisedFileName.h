// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// The names and addresses of files another program promises to write for a drop (X
/// Direct Save). The name comes from the other program and is not trusted: whatever it
/// holds, the file it names lies directly in the folder the drop chose.
namespace HBPromisedFileName {

/// The name the promised file gets, from the name the drag's source suggests: its last
/// path component (after "/" or "\"; up to a NUL) with surrounding white space trimmed, control
/// characters replaced by "_", leading dots dropped (no hidden file, no "." or ".."), and
/// cut to 255 bytes of UTF-8, keeping a short extension. "Untitled" when nothing is left.
QString safeFileName(const QByteArray &suggested);

/// The file:// URI of a local path that the XDS protocol asks for: with this
/// machine's host name when it is a plain DNS name, the path percent-encoded.
QByteArray destinationUri(const QString &path);

} // namespace HBPromisedFileName
