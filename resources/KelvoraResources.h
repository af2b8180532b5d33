// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Kelvora's compiled-in artwork, found by name as the interface refers to it.
namespace KelvoraResources {
/// The resource path of the image `name`: its drawing made at build time
/// (":/images/<name>.rgba", with "<name>@2x.rgba" beside it at twice the size), else its
/// vector artwork (".svg"); empty when there is no such image.
QString imagePath(const QString &name);

/// A drawing made at build time is raw pixels, read without an image decoder: these 8 bytes,
/// the width and the height as unsigned 32-bit little-endian numbers, then the rows top to
/// bottom, each pixel 4 bytes R, G, B, A with the colour premultiplied by the alpha.
inline constexpr char rawImageMagic[] = "KVRGBA01";
} // namespace KelvoraResources
