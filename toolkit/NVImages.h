// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

/// The program's own artwork as icons, found by name (see KelvoraResources::imagePath).
namespace NVImages {

/// The image `name`: its PNG drawings (its own size and "@2x") when the build made them,
/// else its SVG; null when there is neither.
QIcon iconNamed(const QString &name);

} // namespace NVImages
