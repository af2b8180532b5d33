// SPDX-License-Identifier: GPL-3.0-or-later
// Item pictures: generation requests, the picture rules, stacked pictures and swatches,
// saved thumbnails and their replacement, drawn with a renderer that stands in for the
// desktop's thumbnails and icons.
#include "HBItemPictureRenderer.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPaths.h"
#include "LayeredDrawing.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <QtEndian>

#include <atomic>

namespace {

namespace T = PasteboardTypes;

// Thumbnails are the files themselves (pictures the test wrote); a file whose name says
// "unrenderable" has none. Type icons are plain squares that carry their extension.
class FakeRenderer final : public HBItemPictureRenderer
{
public:
    // Counts every call, then returns a null image for any path containing "unrenderable";
    // otherwise it loads the file and scales it to fit the requested size with its aspect ratio
    // kept, so a 256x256 picture asked for at 256x256 comes back unchanged.
    QImage thumbnailForFile(const QString &path, const QSize &size) const override
    {
        ++thumbnails;
        if (path.contains(QLatin1StringView("unrenderable")))
            return {};
        const QImage image(path);
        // A file that fails to load stays null rather than being scaled, so callers see the same
        // null as for the unrenderable case.
        return image.isNull() ? image : image.scaled(size, Qt::KeepAspectRatio);
    }
    // Always null, so any fallback a test sees must come from the type icon below.
    QImage iconForFile(const QString &, const QSize &) const override { return {}; }
    // Counts the call and returns a gray square of the asked size whose "extension" text key
    // records the extension, letting tests tell which type icon was picked by reading that key.
    QImage iconForFileType(const QString &extension, const QSize &size) const override
    {
        ++typeIcons;
        QImage icon(size, QImage::Format_ARGB32);
        icon.fill(Qt::gray);
        icon.setText(QStringLiteral("extension"), extension);
        return icon;
    }
    // Mutable so the const overrides can count; atomic because pictures are also drawn on worker
    // threads while the test thread reads or resets these.
    mutable std::atomic<int> thumbnails{0};
    mutable std::atomic<int> typeIcons{0};
};

// Writes a solid square PNG into the test home folder and returns its path; a failed save is
// reported but the path is still returned.
QString writePicture(const QString &name, const QColor &color, const QSize &size = {256, 256})
{
    const QString path = TestSupport::home() + u'/' + name;
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path, "png"));
    return path;
}

// Builds 8 bytes of four 16-bit components in the order red, green, blue, alpha, each written at
// offsets 0, 2, 4 and 6 in host byte order.
QByteArray colorData(quint16 red, quint16 green, quint16 blue, quint16 alpha)
{
    QByteArray data(8, '\0');
    // The init-statement keeps the running index i for the range-for, so each value lands two
    // bytes after the previous one.
    for (int i = 0; const quint16 value : {red, green, blue, alpha})
        qToUnaligned(value, data.data() + 2 * i++);
    return data;
}

// The single type added is also made the main type, which is what icon generation reads.
PasteboardItem *itemWithMainType(const QString &type, const QByteArray &data)
{
    PasteboardItem *item = PasteboardItem::create();
    PasteboardType *main = PasteboardType::create();
    main->setType(type);
    main->setData(data);
    item->addTypesObject(main);
    item->setMainType(main);
    return item;
}

class ItemIconsTest : public StoreTest
{
protected:
    // Installs the fake renderer for all picture drawing, then records every object posted with
    // IconChanged; m_guard as the context object ends the connection when the fixture is
    // destroyed.
    void SetUp() override
    {
        StoreTest::SetUp();
        HBItemPictureRenderer::setShared(m_renderer);
        QObject::connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted, &m_guard,
            [this](const QString &name, QObject *object) {
                if (name == HBNotifications::IconChanged)
                    m_iconChanged.append(object);
            });
    }
    // The shared renderer is cleared before the base teardown so no later drawing reaches this
    // fixture's renderer.
    void TearDown() override
    {
        HBItemPictureRenderer::setShared(nullptr);
        StoreTest::TearDown();
    }
    // Counts how many times the item appears in the list, so a count of 2 waits for a second
    // IconChanged notice for the same item.
    bool waitForIconChange(const QObject *item, qsizetype count = 1)
    {
        return TestSupport::waitUntil([&] { return m_iconChanged.count(item) >= count; });
    }

    std::shared_ptr<FakeRenderer> m_renderer = std::make_shared<FakeRenderer>();
    QObject m_guard;
    // May hold the same object several times, once per notice, in the order they were posted.
    QList<QObject *> m_iconChanged;
};

} // namespace

// A second request made while the first is still generating is answered at once with a null image
// instead of being queued.
TEST_F(ItemIconsTest, SecondRequestWhileOneRunsGetsNothingAtOnce)
{
    PasteboardItem *item = PasteboardItem::create();
    const QByteArray red = colorData(65535, 0, 0, 65535);
    std::optional<QImage> first;
    std::optional<QImage> second;
    // The result comes back through the callback, so first stays empty until the main thread runs
    // the completion.
    item->generateImagePreviewForType(T::NSColorPboardType, red, [&](const QImage &image) { first = image; });
    item->generateImagePreviewForType(
        T::NSColorPboardType, red, [&](const QImage &image) { second = image; });
    ASSERT_TRUE(second.has_value()) << "the second request is answered at once";
    EXPECT_TRUE(second->isNull());
    EXPECT_FALSE(first.has_value()) << "the first completes on the main thread, later";
    EXPECT_TRUE(item->isGeneratingIcon());

    // Waiting lets the event loop deliver the first result: a red swatch, whose centre pixel is
    // checked.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first->pixelColor(128, 128), QColor(Qt::red));
    EXPECT_FALSE(item->isGeneratingIcon());
    // Once it has completed, the next request runs again.
    std::optional<QImage> third;
    // Generation is idle again, so this third request is not answered at once and arrives later
    // with a real picture.
    item->generateImagePreviewForType(T::NSColorPboardType, red, [&](const QImage &image) { third = image; });
    EXPECT_FALSE(third.has_value());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return third.has_value(); }));
    EXPECT_FALSE(third->isNull());
}

TEST_F(ItemIconsTest, PictureRulesByType)
{
    // A single web address to a picture, serialised as an XML string array.
    const QByteArray web = PropertyList::xmlStringArray({QStringLiteral("https://example.org/a.png")});
    struct Case
    {
        QString type;
        QByteArray data;
        const char *typeIcon; // the extension of the stand-by picture; nullptr: no picture
        bool pending;
    };
    // Web addresses, TIFF and Chromium image HTML get a "jpg" stand-by and are marked pending; an
    // empty filename list, PDF, empty data and an empty type give no picture.
    const Case cases[] = {
        {T::NSURLPboardType, web, "jpg", true},
        {T::NSFilenamesPboardType, PropertyList::xmlStringArray({QStringLiteral("http://x/y")}), "jpg", true},
        {T::NSFilenamesPboardType, PropertyList::xmlStringArray({}), nullptr, false},
        {T::WebURLsWithTitlesPboardType, "links", "webloc", false},
        {T::NSStringPboardType, "text", "txt", false},
        {T::NSRTFPboardType, "{\\rtf1}", "rtf", false},
        {T::NSRTFDPboardType, "rtfd", "rtf", false},
        {T::NSVCardPboardType, "BEGIN:VCARD", "vcard", false},
        {T::NSFontPboardType, "font", "ttf", false},
        {T::NSTIFFPboardType, "II*", "jpg", true},
        {T::ChromiumImageHTML, "<img>", "jpg", true},
        {T::NSHTMLPboardType, "<p>", "html", false},
        {T::NSPDFPboardType, "%PDF", nullptr, false},
        {T::NSStringPboardType, {}, nullptr, false},
        {QString(), "data", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.type + u' ' + QString::fromUtf8(c.data)));
        // Called directly, without an item, to check the rules synchronously.
        const PasteboardItem::Preview preview
            = PasteboardItem::actuallyGenerateImagePreviewForType(c.type, c.data);
        EXPECT_EQ(preview.pending, c.pending);
        // Cases with no type icon only need a null image; the extension and size checks would fail
        // on it.
        if (!c.typeIcon) {
            EXPECT_TRUE(preview.image.isNull());
            continue;
        }
        EXPECT_EQ(preview.image.text(QStringLiteral("extension")), QString::fromLatin1(c.typeIcon));
        EXPECT_EQ(preview.image.size(), QSize(256, 256));
    }
}

// The item holds a web address followed by a local file path, and the address comes first.
TEST_F(ItemIconsTest, WebAddressFirstGivesStandByPictureAndPendingState)
{
    PasteboardItem *item = itemWithMainType(T::NSURLPboardType,
        PropertyList::xmlStringArray({QStringLiteral("https://example.org/photo.jpg"),
            writePicture(QStringLiteral("b.png"), Qt::blue)}));
    // Generates without saving a thumbnail, so imagePath must stay empty afterwards.
    item->generateIconShouldSave(false);
    ASSERT_TRUE(waitForIconChange(item));
    EXPECT_TRUE(item->iconIsPending());
    EXPECT_EQ(item->iconImage().text(QStringLiteral("extension")), QStringLiteral("jpg"));
    EXPECT_TRUE(item->imagePath().isEmpty()) << "not asked to save";
}

// The swatch fills the whole 256x256 image with the colour, rounding only the corners.
TEST_F(ItemIconsTest, ColorSwatchFillsARoundedSquare)
{
    // 32896 is 128 times 257, so the 16-bit green scales down to 128 in 8 bits, giving the
    // expected colour (0, 128, 255).
    const QImage swatch = PasteboardItem::actuallyGenerateImagePreviewForType(
        T::NSColorPboardType, colorData(0, 32896, 65535, 65535))
                              .image;
    ASSERT_EQ(swatch.size(), QSize(256, 256));
    EXPECT_EQ(swatch.pixelColor(128, 128), QColor(0, 128, 255));
    EXPECT_EQ(swatch.pixelColor(128, 0), QColor(0, 128, 255)) << "the rectangle covers the whole image";
    EXPECT_LT(swatch.pixelColor(0, 0).alpha(), 255) << "with rounded corners";
    // Data that is not an 8-byte colour gives no swatch at all.
    EXPECT_TRUE(PasteboardItem::actuallyGenerateImagePreviewForType(T::NSColorPboardType, "no colour")
                    .image.isNull());
}

TEST_F(ItemIconsTest, StackedPictureOfThreeSquares)
{
    // Origin at the top left here: a picture at height y above the bottom with height h
    // spans the rows 256 - y - h to 256 - y.
    const QStringList paths{writePicture(QStringLiteral("first.png"), Qt::red),
        writePicture(QStringLiteral("second.png"), Qt::green),
        writePicture(QStringLiteral("third.png"), Qt::blue)};
    // Three file paths give three pictures drawn one above another, each narrower and higher than
    // the one in front.
    const QImage stacked = LayeredDrawing::nv_imageWithFilePaths(paths, {256, 256});
    ASSERT_EQ(stacked.size(), QSize(256, 256));
    struct Expected
    {
        const char *name;
        QColor color;
        int x, width;
        double y, height;
    };
    const Expected expected[] = {
        {"first", Qt::red, 13, 230, 0, 230},
        {"second", Qt::green, 26, 204, 38.5, 204},
        {"third", Qt::blue, 38, 179, 77, 179},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        // For example, the second picture has a top of 256 - 38.5 - 204 = 13.5, rounded up to row
        // 14, and the check reads row 15; the first gives 26, the third 0.
        const int top = int(std::ceil(256 - e.y - e.height));
        // The visible band of each picture: above the ones in front of it.
        EXPECT_EQ(stacked.pixelColor(e.x, top + 1), e.color);
        EXPECT_EQ(stacked.pixelColor(e.x + e.width - 1, top + 1), e.color);
        // Transparent beside each picture proves its left and right edges are at exactly x and x +
        // width.
        EXPECT_EQ(stacked.pixelColor(e.x - 1, top + 1).alpha(), 0) << "left of it";
        EXPECT_EQ(stacked.pixelColor(e.x + e.width, top + 1).alpha(), 0) << "right of it";
    }
    EXPECT_EQ(stacked.pixelColor(128, 0), QColor(Qt::blue)) << "the third reaches the top";
    EXPECT_EQ(stacked.pixelColor(38, 0), QColor(Qt::blue));
    EXPECT_EQ(stacked.pixelColor(37, 0).alpha(), 0);
    EXPECT_EQ(stacked.pixelColor(128, 255), QColor(Qt::red)) << "the first lies at the bottom, in front";
    EXPECT_EQ(stacked.pixelColor(26, 25), QColor(Qt::green)) << "the second ends above the first's top";
    EXPECT_EQ(stacked.pixelColor(26, 26), QColor(Qt::red));
    // Row 12 is above the second's top at 13.5, so only the third shows there, while row 14 is
    // inside the second.
    EXPECT_EQ(stacked.pixelColor(128, 12), QColor(Qt::blue)) << "the second starts at 13.5 from the top";
    EXPECT_EQ(stacked.pixelColor(128, 14), QColor(Qt::green));

    // Paths past the third are left out.
    const QStringList five = paths
        + QStringList{writePicture(QStringLiteral("fourth.png"), Qt::yellow),
            writePicture(QStringLiteral("fifth.png"), Qt::cyan)};
    // The stacked image equals the three-path one, so the fourth and fifth paths change nothing.
    EXPECT_EQ(LayeredDrawing::nv_imageWithFilePaths(five, {256, 256}), stacked);
    // Two paths: the first in front at 230 wide, the second behind it at 204, both 26 high
    // above the bottom (where the first hides the second).
    const QImage two = LayeredDrawing::nv_imageWithFilePaths(paths.mid(0, 2), {256, 256});
    // Row 255 - 26 = 229 is inside the first picture, whose left edge is at column 13.
    EXPECT_EQ(two.pixelColor(13, 255 - 26), QColor(Qt::red));
    EXPECT_EQ(two.pixelColor(12, 255 - 26).alpha(), 0);
    // With only two pictures nothing reaches row 25 at column 128, which the third filled before.
    EXPECT_EQ(two.pixelColor(128, 25).alpha(), 0);
    // One path is its own picture; without a thumbnail, its extension's icon.
    EXPECT_EQ(
        LayeredDrawing::nv_imageWithFilePaths({paths.at(1)}, {256, 256}).pixelColor(0, 0), QColor(Qt::green));
    // The file contains "unrenderable", so the fake renderer gives no thumbnail and the PDF type
    // icon is used.
    EXPECT_EQ(LayeredDrawing::nv_imageWithFilePaths({QStringLiteral("/no/unrenderable.pdf")}, {256, 256})
                  .text(QStringLiteral("extension")),
        QStringLiteral("pdf"));
    // An empty path list gives a null image, not an empty stack.
    EXPECT_TRUE(LayeredDrawing::nv_imageWithFilePaths({}, {256, 256}).isNull());
}

// A picture arriving by URL replaces the icon and its saved thumbnail only when it can be
// rendered, whether the call comes from the main thread or a worker.
TEST_F(ItemIconsTest, UpdateIconWithURLReplacesOrKeepsThePicture)
{
    struct Case
    {
        const char *name;
        bool renderable;
        bool fromWorker;
    };
    const Case cases[] = {
        {"a picture, main thread", true, false},
        {"a picture, from a worker", true, true},
        {"unrenderable, main thread", false, false},
        {"unrenderable, from a worker", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PasteboardItem *item = PasteboardItem::create();
        // The item is stored before its icon is saved, so the icon belongs to a saved object.
        ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
        QImage old(256, 256, QImage::Format_ARGB32);
        old.fill(Qt::red);
        item->setIconImage(old);
        item->saveIcon(old);
        ASSERT_TRUE(waitForIconChange(item));
        // This path is compared afterwards to show whether the thumbnail was replaced or kept.
        const QString oldThumbnail = item->imagePath();
        ASSERT_TRUE(QFileInfo(oldThumbnail).isFile());
        // Marking the item pending lets the wait below tell when the update has run, since it
        // clears this flag in all four cases.
        item->setIconIsPending(true);
        // Only notices from the update itself should count from here on.
        m_iconChanged.clear();

        const QString file = c.renderable ? writePicture(QStringLiteral("arrived.png"), Qt::blue)
                                          : writePicture(QStringLiteral("unrenderable.png"), Qt::blue);
        const QUrl url = QUrl::fromLocalFile(file);
        if (c.fromWorker) {
            // The worker is joined before the waits, so whatever it posts must still reach the
            // main thread's event loop to be seen.
            std::unique_ptr<QThread> worker(QThread::create([item, url] { item->updateIconWithURL(url); }));
            worker->start();
            worker->wait();
        } else {
            item->updateIconWithURL(url);
        }
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !item->iconIsPending(); }));
        ASSERT_TRUE(waitForIconChange(item));
        // A rendered file gives blue; an unrenderable one keeps the red icon set before.
        EXPECT_EQ(item->iconImage().pixelColor(0, 0), c.renderable ? QColor(Qt::blue) : QColor(Qt::red));
        if (c.renderable) {
            EXPECT_NE(item->imagePath(), oldThumbnail);
            EXPECT_FALSE(QFileInfo::exists(oldThumbnail)) << "the old thumbnail goes";
            EXPECT_EQ(QImage(item->imagePath()).pixelColor(0, 0), QColor(Qt::blue));
        } else {
            EXPECT_EQ(item->imagePath(), oldThumbnail);
            EXPECT_TRUE(QFileInfo(oldThumbnail).isFile()) << "the old thumbnail stays";
        }
        QFile::remove(file);
    }
}

// A saved thumbnail is read back after the store reopens, instead of drawing the picture again.
TEST_F(ItemIconsTest, SavedThumbnailIsLoadedNotRegeneratedAfterARestart)
{
    PasteboardItem *item = itemWithMainType(T::NSStringPboardType, "a note");
    ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
    item->generateIcon();
    ASSERT_TRUE(waitForIconChange(item));
    ASSERT_FALSE(item->imagePath().isEmpty());
    const QString thumbnail = item->imagePath();
    const QString folder = QFileInfo(thumbnail).absolutePath();
    EXPECT_EQ(folder, HBPaths::thumbnailsDirectory());
    // The thumbnail file may not be readable by group or others.
    EXPECT_EQ(QFileInfo(thumbnail).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const HBObjectID id = item->objectID();

    // Closing and setting up the store again stands in for a restart; the item is found again by
    // its object ID.
    HBObjectStore::shared()->close();
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    // The counters are reset so any drawing after the reopen can be detected.
    m_renderer->typeIcons = 0;
    m_renderer->thumbnails = 0;
    auto *fetched = HBObjectStore::shared()->defaultContext()->objectWithID<PasteboardItem>(id);
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->imagePath(), thumbnail);
    EXPECT_EQ(fetched->iconImageFile(), thumbnail) << "read from its file when shown";
    fetched->loadIconIfNeeded();
    EXPECT_FALSE(fetched->isGeneratingIcon());
    // A text item's thumbnail is the gray "txt" type icon, and its text key survives the PNG round
    // trip.
    EXPECT_EQ(fetched->iconImage().text(QStringLiteral("extension")), QStringLiteral("txt"));
    EXPECT_EQ(fetched->iconImage().size(), QSize(256, 256));
    EXPECT_EQ(m_renderer->typeIcons + m_renderer->thumbnails, 0) << "nothing was generated";

    // Without its file the picture is made again, unsaved.
    QFile::remove(thumbnail);
    HBObjectStore::shared()->close();
    // The items noted so far are gone with the context; a new one may take an old one's
    // address, and would count as changed before its picture is made.
    m_iconChanged.clear();
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    fetched = HBObjectStore::shared()->defaultContext()->objectWithID<PasteboardItem>(id);
    ASSERT_NE(fetched, nullptr);
    fetched->loadIconIfNeeded();
    EXPECT_TRUE(fetched->isGeneratingIcon());
    ASSERT_TRUE(waitForIconChange(fetched));
    EXPECT_EQ(fetched->iconImageInMemory().text(QStringLiteral("extension")), QStringLiteral("txt"));
    // The item still reports the same path even though this picture was made without saving.
    EXPECT_EQ(fetched->imagePath(), thumbnail);
}

// A released picture is drawn again on demand, and the pending state and saved thumbnails follow
// the rules below.
TEST_F(ItemIconsTest, ReleasedPictureIsMadeAgainWhenNeeded)
{
    PasteboardItem *swatch = itemWithMainType(T::NSColorPboardType, colorData(65535, 0, 0, 65535));
    swatch->generateIconShouldSave(false);
    ASSERT_TRUE(waitForIconChange(swatch));
    ASSERT_EQ(swatch->iconImageInMemory().size(), QSize(256, 256));
    // The version is kept to show that releasing does not change it but a new drawing does.
    const quint64 version = swatch->iconVersion();

    swatch->releaseIconImage();
    EXPECT_TRUE(swatch->iconImageInMemory().isNull());
    EXPECT_EQ(swatch->iconVersion(), version) << "what was drawn from it is still right";
    // At full size for whoever asks, made again and not kept.
    const QImage remade = swatch->iconImage();
    ASSERT_EQ(remade.size(), QSize(256, 256));
    EXPECT_EQ(remade.pixelColor(128, 128), QColor(Qt::red));
    EXPECT_TRUE(swatch->iconImageInMemory().isNull());
    // A row that needs it again has it made off the main thread.
    swatch->loadIconIfNeeded();
    // This is the second IconChanged notice for the swatch; the first came from the first
    // generation.
    ASSERT_TRUE(waitForIconChange(swatch, 2));
    EXPECT_EQ(swatch->iconImageInMemory().pixelColor(128, 128), QColor(Qt::red));
    EXPECT_NE(swatch->iconVersion(), version);

    // A stand-by made again leaves the pending state as it was meanwhile.
    PasteboardItem *web = itemWithMainType(
        T::NSURLPboardType, PropertyList::xmlStringArray({QStringLiteral("https://example.org/a.jpg")}));
    web->generateIconShouldSave(false);
    ASSERT_TRUE(waitForIconChange(web));
    ASSERT_TRUE(web->iconIsPending());
    // Pending is cleared before releasing, so the check below shows regeneration did not set it
    // back.
    web->setIconIsPending(false);
    web->releaseIconImage();
    web->loadIconIfNeeded();
    ASSERT_TRUE(waitForIconChange(web, 2));
    EXPECT_FALSE(web->iconImageInMemory().isNull());
    EXPECT_FALSE(web->iconIsPending());

    // With a saved thumbnail, which may hold another picture, the item keeps its own.
    PasteboardItem *saved = itemWithMainType(T::NSStringPboardType, "a note");
    // Saves a thumbnail, which gives this item an imagePath.
    saved->generateIcon();
    ASSERT_TRUE(waitForIconChange(saved));
    ASSERT_FALSE(saved->imagePath().isEmpty());
    saved->releaseIconImage();
    // With a saved thumbnail the release keeps the picture in memory.
    EXPECT_FALSE(saved->iconImageInMemory().isNull());
}
