// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBItemPictureRenderer.h"

#include <QMutex>

namespace {

// Answers every call with a null image, so code that asks before any renderer is installed needs
// no check of its own.
class NullRenderer final : public HBItemPictureRenderer
{
public:
    QImage thumbnailForFile(const QString &, const QSize &) const override { return {}; }
    QImage iconForFile(const QString &, const QSize &) const override { return {}; }
    QImage iconForFileType(const QString &, const QSize &) const override { return {}; }
};

struct Installed
{
    // Guards only the reading and swapping of the pointer; drawing runs outside the lock, on the
    // caller's copy.
    QMutex mutex;
    std::shared_ptr<const HBItemPictureRenderer> renderer;
};

Installed &installed()
{
    // A function-local static, so it is built once, on first use, from whichever thread asks
    // first.
    static Installed value;
    return value;
}

} // namespace

std::shared_ptr<const HBItemPictureRenderer> HBItemPictureRenderer::shared()
{
    static const auto null = std::make_shared<const NullRenderer>();
    Installed &current = installed();
    QMutexLocker lock(&current.mutex);
    // Hands out a copy of the shared pointer, so a renderer replaced by setShared() meanwhile
    // lives on until every caller drops its copy.
    return current.renderer ? current.renderer : null;
}

void HBItemPictureRenderer::setShared(std::shared_ptr<const HBItemPictureRenderer> renderer)
{
    Installed &current = installed();
    QMutexLocker lock(&current.mutex);
    current.renderer = std::move(renderer);
}
