// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

/// The program's own artwork as icons, found by name (see KelvoraResources::imagePath).
namespace NVImages {

/// The image `name`: its drawings (its own size and "@2x") when the build made them, else
/// its SVG; null when there is neither.
QIcon iconNamed(const QString &name);

/// The application's icon at the sizes drawn for the icon theme at build time (16 to 256
/// pixels); what every window of the program shows as its icon, and the About pane's logo.
QIcon applicationIcon();

/// The drawing in `file`, a raw pixel file as KelvoraResources.h describes; null when the
/// file is missing or not in that layout.
QImage rawImage(const QString &file);

} // namespace NVImages
