// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnails of files: the desktop's thumbnail cache, pictures decoded reduced and upright,
// PDF first pages, text pages, and the type icons that stand in when there is none.
#include "HBThumbnailCache.h"
#include "HBThumbnailRenderer.h"
#include "HBTypeIcons.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

QString inHome(const QString &name)
{
    return TestSupport::home() + u'/' + name;
}

QString writePicture(const QString &name, const QColor &color, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(inHome(name)));
    return inHome(name);
}

// A JPEG whose EXIF block says how it is to be turned: an APP1 segment with a big-endian
// TIFF header and one IFD entry, Orientation (0x0112), a SHORT.
QByteArray jpegWithOrientation(const QImage &image, quint16 orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 95));
    const char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
        char(orientation >> 8), char(orientation & 0xff), 0, 0, 0, 0, 0, 0};
    const QByteArray payload = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    jpeg.insert(2, segment);
    return jpeg;
}

bool isReddish(const QColor &color)
{
    return color.red() > 200 && color.green() < 60 && color.blue() < 60;
}

bool isBluish(const QColor &color)
{
    return color.blue() > 200 && color.red() < 60 && color.green() < 60;
}

} // namespace

TEST(ThumbnailRendererTest, DesktopCacheEntryUsedWhileFreshAndReplacedWhenStale)
{
    struct Case
    {
        const char *name;
        bool entry;
        qint64 mtimeOffset; // the entry's Thumb::MTime against the file's
        bool cachedShown;
    };
    const Case cases[] = {
        {"fresh entry", true, 0, true},
        {"stale entry (older Thumb::MTime)", true, -60, false},
        {"no entry", false, 0, false},
    };
    const HBThumbnailRenderer renderer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path
            = writePicture(QString::fromLatin1(c.name) + QStringLiteral(".png"), Qt::green, {64, 48});
        const QFileInfo info(path);
        const qint64 mtime = info.lastModified().toSecsSinceEpoch();
        const QString uri = HBThumbnailCache::uriForPath(info.absoluteFilePath());
        QFile::remove(HBThumbnailCache::entryPath(uri));
        if (c.entry) {
            QImage cached(32, 24, QImage::Format_RGB32);
            cached.fill(Qt::magenta);
            ASSERT_TRUE(HBThumbnailCache::write(uri, mtime + c.mtimeOffset, info.size(), cached));
        }

        const QImage thumbnail = renderer.thumbnailForFile(path, {256, 256});
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_EQ(thumbnail.pixelColor(5, 5), c.cachedShown ? QColor(Qt::magenta) : QColor(Qt::green));

        // What was made is kept for the next reader, as the standard says.
        const QImage entry(HBThumbnailCache::entryPath(uri));
        EXPECT_EQ(entry.text(QStringLiteral("Thumb::URI")), uri);
        EXPECT_EQ(entry.text(QStringLiteral("Thumb::MTime")).toLongLong(), mtime);
        EXPECT_EQ(entry.pixelColor(5, 5), c.cachedShown ? QColor(Qt::magenta) : QColor(Qt::green));
        EXPECT_EQ(QFileInfo(HBThumbnailCache::entryPath(uri)).permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            0);
    }
    const QStringList left = QDir(HBThumbnailCache::largeDirectory()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.filter(QStringLiteral(".kelvora-")).size(), 0) << "no temporary file left";
    EXPECT_EQ(HBThumbnailCache::uriForPath(QStringLiteral("/a b/ü.png")),
        QStringLiteral("file:///a%20b/%C3%BC.png"));
}

TEST(ThumbnailRendererTest, PictureWithExifOrientationSixIsDrawnUpright)
{
    // Stored lying on its side: red on the left, blue on the right. Turned a quarter
    // clockwise, red is on top.
    QImage stored(400, 200, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    QPainter(&stored).fillRect(0, 0, 200, 200, Qt::red);
    const QString path = inHome(QStringLiteral("turned.jpg"));
    ASSERT_TRUE(TestSupport::writeFile(path, jpegWithOrientation(stored, 6)));

    const QImage thumbnail = HBThumbnailRenderer().thumbnailForFile(path, {256, 256});
    ASSERT_EQ(thumbnail.size(), QSize(128, 256));
    EXPECT_TRUE(isReddish(thumbnail.pixelColor(64, 40))) << "red at the top";
    EXPECT_TRUE(isBluish(thumbnail.pixelColor(64, 216))) << "blue at the bottom";
}

TEST(ThumbnailRendererTest, ThumbnailsByKindOfFile)
{
    // A large picture, decoded straight at the reduced size.
    const QString large = writePicture(QStringLiteral("large.png"), Qt::red, {2000, 1000});
    // A PDF whose first page is red and second blue.
    const QString pdf = inHome(QStringLiteral("pages.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(painter.window(), Qt::red);
        writer.newPage();
        painter.fillRect(painter.window(), Qt::blue);
    }
    const QString text = inHome(QStringLiteral("notes.txt"));
    ASSERT_TRUE(TestSupport::writeFile(text, QByteArray("Shopping\n- apples\n- bread\n").repeated(20)));
    const QString binary = inHome(QStringLiteral("blob.bin"));
    ASSERT_TRUE(TestSupport::writeFile(binary, QByteArray("\x00\x01\x02\xff\xfe", 5).repeated(100)));

    const HBThumbnailRenderer renderer;
    const QImage picture = renderer.thumbnailForFile(large, {256, 256});
    EXPECT_EQ(picture.size(), QSize(256, 128));
    EXPECT_EQ(picture.pixelColor(128, 64), QColor(Qt::red));

    const QImage page = renderer.thumbnailForFile(pdf, {256, 256});
    ASSERT_FALSE(page.isNull()) << "the PDF module renders the first page";
    EXPECT_EQ(page.height(), 256);
    EXPECT_NEAR(page.width(), 181, 2) << "an A4 page's proportions";
    EXPECT_TRUE(isReddish(page.pixelColor(page.width() / 2, 128)));

    const QImage written = renderer.thumbnailForFile(text, {256, 256});
    ASSERT_EQ(written.height(), 256);
    EXPECT_LT(written.width(), 256);
    int dark = 0;
    for (int y = 0; y < written.height(); ++y) {
        for (int x = 0; x < written.width(); ++x)
            dark += qGray(written.pixel(x, y)) < 128;
    }
    EXPECT_GT(dark, 200) << "a white page with writing on it";
    EXPECT_EQ(written.pixelColor(written.width() / 2, written.height() - 5), QColor(Qt::white));
    // Drawn at a shelf row's size, the first lines still show as lines of text, not as a
    // blank sheet: a good share of the written part is clearly darker than the paper.
    const QImage rowSized = written.scaledToHeight(36, Qt::SmoothTransformation);
    int inked = 0;
    int counted = 0;
    for (int y = rowSized.height() / 8; y < rowSized.height() / 2; ++y) {
        for (int x = rowSized.width() / 8; x < rowSized.width() * 7 / 8; ++x, ++counted)
            inked += qGray(rowSized.pixel(x, y)) < 200;
    }
    EXPECT_GT(inked * 5, counted) << inked << " of " << counted;

    EXPECT_TRUE(renderer.thumbnailForFile(binary, {256, 256}).isNull())
        << "no thumbnail: the type icon stands in";
    EXPECT_TRUE(renderer.thumbnailForFile(inHome(QStringLiteral("missing.png")), {256, 256}).isNull());
    EXPECT_TRUE(renderer.thumbnailForFile(TestSupport::home(), {256, 256}).isNull())
        << "a folder has its icon";
}

TEST(ThumbnailRendererTest, TypeIconsAreDistinctWithoutATheme)
{
    using K = HBTypeIcons::Kind;
    const K kinds[] = {K::Document, K::Text, K::Picture, K::Pdf, K::Link, K::Color, K::Folder};
    QList<QImage> drawn;
    for (const K kind : kinds)
        drawn.append(HBTypeIcons::fallbackImage(kind, {64, 64}));
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        EXPECT_FALSE(drawn.at(i).isNull());
        for (qsizetype j = i + 1; j < drawn.size(); ++j)
            EXPECT_NE(drawn.at(i), drawn.at(j)) << i << " and " << j << " look alike";
    }

    struct Case
    {
        const char *extension;
        K kind;
    };
    const Case cases[] = {{"txt", K::Text}, {"png", K::Picture}, {"jpg", K::Picture}, {"pdf", K::Pdf},
        {"webloc", K::Link}, {"html", K::Text}, {"odt", K::Document}, {"", K::Document}};
    QMimeDatabase database;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extension);
        const QString extension = QString::fromLatin1(c.extension);
        const QMimeType type = extension.isEmpty()
            ? database.mimeTypeForName(QStringLiteral("application/octet-stream"))
            : database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
        EXPECT_EQ(HBTypeIcons::kindOf(type, extension), c.kind);
        EXPECT_EQ(HBTypeIcons::imageForExtension(extension, {48, 48}).size(), QSize(48, 48));
        EXPECT_FALSE(HBTypeIcons::iconForExtension(extension).pixmap(32).isNull());
    }
    EXPECT_EQ(HBTypeIcons::imageForFile(TestSupport::home(), {48, 48}).size(), QSize(48, 48)) << "a folder";
}

// Pictures of file types are kept for reuse, but not one per kind for good: at the size of an
// item's picture that is a quarter of a MiB for every kind of file the store has held.
TEST(TypeIcons, KeepOnlyAFewPicturesOfFileTypes)
{
    const auto heap = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const size_t before = heap();
    for (int i = 0; i < 40; ++i) {
        const QImage picture = HBTypeIcons::imageForExtension(QStringLiteral("kind%1").arg(i), {256, 256});
        ASSERT_EQ(picture.size(), QSize(256, 256));
    }
    const size_t after = heap();
    EXPECT_LT(after > before ? after - before : 0, size_t(5) << 20) << "40 pictures of 256 KiB stay cached";
}
