// SPDX-License-Identifier: GPL-3.0-or-later
#include "KelvoraResources.h"

#include <QFile>

namespace KelvoraResources {

QString imagePath(const QString &name)
{
    // A drawing made at build time first: it comes at its own size and twice it and needs
    // neither an SVG renderer nor an image decoder, which the shelf's first frame would
    // otherwise load. Else the vector artwork, sharp at every scale factor.
    for (const char *suffix : {".rgba", ".svg"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace KelvoraResources
