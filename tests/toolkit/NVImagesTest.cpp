// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVImages.h"
#include "KelvoraResources.h"

#include <QFile>
#include <QTemporaryDir>

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Renders the icon at the given size and looks for any pixel that is not fully transparent, so an
// icon that lists sizes but draws nothing fails.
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

// Each of the four names must offer drawings at 18 and 36 pixels and actually draw something at
// 18; the arrow is drawn at 80 pixels.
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
    // This artwork has no ready drawings, so the icon renders from its vector source, and must
    // still draw at 32 pixels.
    const QIcon handle = NVImages::iconNamed(QStringLiteral("switchview-handle"));
    EXPECT_FALSE(handle.isNull());
    EXPECT_TRUE(hasInk(handle, QSize(32, 32)));
    EXPECT_TRUE(NVImages::iconNamed(QStringLiteral("no-such-image")).isNull());
}

TEST(NVImagesTest, ARawDrawingIsReadOnlyWhenItsHeaderMatchesItsPixels)
{
    // The header is the magic bytes, then the width and the height, each as four bytes with the
    // lowest byte first; a width of 2 becomes 02 00 00 00.
    const auto header = [](quint32 width, quint32 height) {
        QByteArray bytes(KelvoraResources::rawImageMagic);
        for (const quint32 dimension : {width, height}) {
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(char((dimension >> shift) & 0xff));
        }
        return bytes;
    };
    // One opaque red pixel, one half-transparent green one (premultiplied).
    const QByteArray twoPixels("\xff\x00\x00\xff\x00\x80\x00\x80", 8);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool readable;
    };
    // Only the first case has as many bytes as its header promises. 0x40000000 times 4 is 2^32,
    // which does not fit in 32 bits, and that file must still be refused; "another layout" swaps
    // the leading eight bytes for a different tag.
    const Case cases[] = {
        {"two pixels", header(2, 1) + twoPixels, true},
        {"a pixel missing", header(2, 1) + twoPixels.left(4), false},
        {"a pixel too many", header(1, 1) + twoPixels, false},
        {"no width", header(0, 1), false},
        {"a size that overflows when multiplied", header(0x40000000, 4) + twoPixels, false},
        {"another layout", QByteArray("KVRGBA99") + header(2, 1).mid(8) + twoPixels, false},
        {"a header cut short", header(2, 1).left(10), false},
        {"empty", QByteArray(), false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = folder.filePath(QStringLiteral("image.rgba"));
        // Every case reuses one file name; Truncate drops the bytes left over from a longer
        // earlier case.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        const QImage image = NVImages::rawImage(file);
        EXPECT_EQ(!image.isNull(), c.readable);
        // pixelColor returns a color that is not premultiplied, so the stored green of 0x80 at
        // alpha 0x80 reads back as 0x80 * 255 / 0x80 = 255.
        if (c.readable && !image.isNull()) {
            EXPECT_EQ(image.size(), QSize(2, 1));
            EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
            EXPECT_EQ(image.pixelColor(1, 0).alpha(), 0x80);
            EXPECT_EQ(image.pixelColor(1, 0).green(), 255);
        }
    }
    // A file that does not exist gives a null image, just like a malformed one.
    EXPECT_TRUE(NVImages::rawImage(folder.filePath(QStringLiteral("missing.rgba"))).isNull());
}
