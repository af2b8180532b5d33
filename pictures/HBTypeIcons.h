// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

class QMimeType;

/// Icons of file types: the icon theme's, found through the MIME database, or, where the
/// theme has none (a desktop without a theme, a bare virtual display), one of a small set
/// drawn here, so that a text, a picture, a PDF, a link, a colour and a folder still look
/// different.
namespace HBTypeIcons {

/// The kinds the drawn set tells apart.
enum class Kind { Document, Text, Picture, Pdf, Link, Color, Folder };

/// The kind a MIME type (or, for types the database does not know, an extension) is drawn as.
Kind kindOf(const QMimeType &type, const QString &extension = {});

/// The icon of files ending in `extension` (no dot; empty: a file of no known type).
/// Main thread; cached per extension.
QIcon iconForExtension(const QString &extension);
/// That icon as a `size` picture. Any thread.
QImage imageForExtension(const QString &extension, const QSize &size);
/// The icon of the file or folder at `path`, by its type, as a `size` picture. Any thread.
QImage imageForFile(const QString &path, const QSize &size);
/// The drawn icon of a kind, whatever the theme has. Any thread.
QImage fallbackImage(Kind kind, const QSize &size);

} // namespace HBTypeIcons
