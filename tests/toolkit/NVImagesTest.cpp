// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVImages.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

bool hasInk(const QIcon &icon, const QSize &size)
{
    const QImage image = icon.pixmap(size).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(NVImagesTest, TheShelfsArtworkComesAsDrawingsAtItsSizeAndTwiceIt)
{
    for (const char *name : {"icon-settings", "icon-settings-dark", "icon-clear", "icon-clear-dark"}) {
        SCOPED_TRACE(name);
        const QIcon icon = NVImages::iconNamed(QLatin1String(name));
        const QList<QSize> sizes = icon.availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(18, 18)));
        EXPECT_TRUE(sizes.contains(QSize(36, 36)));
        EXPECT_TRUE(hasInk(icon, QSize(18, 18)));
    }
    const QIcon arrow = NVImages::iconNamed(QStringLiteral("icon-arrow"));
    EXPECT_TRUE(arrow.availableSizes().contains(QSize(80, 80)));
}

TEST(NVImagesTest, ArtworkWithoutDrawingsIsItsVectorAndUnknownNamesAreNothing)
{
    const QIcon handle = NVImages::iconNamed(QStringLiteral("switchview-handle"));
    EXPECT_FALSE(handle.isNull());
    EXPECT_TRUE(hasInk(handle, QSize(32, 32)));
    EXPECT_TRUE(NVImages::iconNamed(QStringLiteral("no-such-image")).isNull());
}
