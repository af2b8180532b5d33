// SPDX-License-Identifier: GPL-3.0-or-later
#include "KelvoraResources.h"

#include <QFile>

namespace KelvoraResources {

QString imagePath(const QString &name)
{
    // A drawing made into PNG at build time first: it comes at its own size and twice it
    // ("@2x", which QIcon picks on dense screens) and needs no SVG renderer, which the
    // shelf's first frame would otherwise load. Else the vector artwork, sharp at every
    // scale factor.
    for (const char *suffix : {".png", ".svg"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace KelvoraResources
