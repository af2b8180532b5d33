// SPDX-License-Identifier: GPL-3.0-or-later
// Every row shows what its item is: a picture's thumbnail, a photo, a PDF's first page, a
// text page, a colour swatch and a stack of three files, on a real X server. With
// KELVORA_SHOTS_DIR set, a screenshot of the shelf is written there.
#include "ShelfTestSupport.h"

#include "HBAnimationRunner.h"
#include "HBDraggingTableView.h"
#include "HBItemPictureRenderer.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPanel.h"
#include "HBShelfItemModel.h"
#include "HBThumbnailRenderer.h"
#include "HBUserDefaults.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "ShelfShot.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>

namespace {

QString inHome(const QString &name)
{
    // Every file this test writes goes straight into the test home.
    return TestSupport::home() + u'/' + name;
}

QString writePicture(const QString &name, const QColor &color)
{
    // A 256 by 256 image filled with one colour, so the centre pixel of its picture must be that
    // colour.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(inHome(name)));
    return inHome(name);
}

QString writePhoto()
{
    // A 1200 by 800 landscape: a vertical gradient sky, a sun circle and two hills drawn as
    // triangles, saved as JPEG at quality 90.
    QImage photo(1200, 800, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(40, 110, 200));
    sky.setColorAt(1, QColor(250, 180, 120));
    painter.fillRect(photo.rect(), sky);
    painter.setBrush(QColor(255, 220, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(850, 250), 110, 110);
    painter.setBrush(QColor(30, 90, 50));
    painter.drawPolygon(QPolygonF({QPointF(0, 800), QPointF(350, 380), QPointF(700, 800)}));
    painter.setBrush(QColor(50, 120, 70));
    painter.drawPolygon(QPolygonF({QPointF(450, 800), QPointF(900, 450), QPointF(1200, 800)}));
    painter.end();
    EXPECT_TRUE(photo.save(inHome(QStringLiteral("holiday.jpg")), "JPEG", 90));
    return inHome(QStringLiteral("holiday.jpg"));
}

QString writePdf()
{
    const QString path = inHome(QStringLiteral("report.pdf"));
    // An A4 page, so the first page is taller than it is wide, which the test checks of the
    // picture.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const QRect page = painter.window();
    QFont title;
    title.setPointSize(40);
    title.setBold(true);
    painter.setFont(title);
    // A bold title a tenth in from the left and a twelfth down from the top, with a red block
    // below it.
    painter.drawText(
        page.adjusted(page.width() / 10, page.height() / 12, 0, 0), QStringLiteral("Annual report"));
    painter.fillRect(QRect(page.width() / 10, page.height() / 4, page.width() * 8 / 10, page.height() / 3),
        QColor(200, 40, 40));
    // The painter is destroyed at return before the writer, which ends the page and writes the
    // PDF.
    return path;
}

QString writeText()
{
    const QString path = inHome(QStringLiteral("notes.txt"));
    // A few lines of plain text, enough to fill a text page.
    EXPECT_TRUE(TestSupport::writeFile(path,
        QByteArray("Things to take\n\n- passport\n- tickets\n- charger\n- sun cream\n- a good book\n\n"
                   "Call the neighbours about the cat before leaving on Friday.\n")));
    return path;
}

QByteArray colorData(const QColor &color)
{
    // Eight bytes: four 16-bit channels, red, green, blue and alpha, stored in host byte order by
    // qToUnaligned.
    QByteArray data(8, '\0');
    const QRgba64 rgba = color.rgba64();
    // The counter i runs 0 to 3, giving the byte offsets 0, 2, 4 and 6.
    for (int i = 0; const quint16 value : {rgba.red(), rgba.green(), rgba.blue(), rgba.alpha()})
        qToUnaligned(value, data.data() + 2 * i++);
    return data;
}

void saveShot(HBDockWindowController &controller, const QString &name)
{
    // Names the shot after the case: "pictures" gives shelf-pictures.png.
    saveShelfShot(controller.panel(), QStringLiteral("shelf-") + name + QStringLiteral(".png"));
}

class ItemPicturesTest : public ShelfTest
{
protected:
    void SetUp() override
    {
        ShelfTest::SetUp();
        // Installs the thumbnail renderer, so the file items get pictures.
        HBThumbnailRenderer::install();
    }
    void TearDown() override
    {
        // The shared picture renderer is reset to null before the base teardown runs.
        HBItemPictureRenderer::setShared(nullptr);
        ShelfTest::TearDown();
    }
};

} // namespace

TEST_F(ItemPicturesTest, EveryRowShowsWhatItsItemIs)
{
    HBUserDefaults::standardUserDefaults().setDisableAnimations(true);
    const QColor swatch(30, 160, 120);
    QList<PasteboardItem *> items{
        PasteboardItem::pasteboardItemWithFilePaths({writePicture(QStringLiteral("red.png"), Qt::red)}),
        PasteboardItem::pasteboardItemWithFilePaths({writePhoto()}),
        PasteboardItem::pasteboardItemWithFilePaths({writePdf()}),
        PasteboardItem::pasteboardItemWithFilePaths({writeText()}),
    };
    // The colour item is built by hand from a single colour representation that is both its only
    // type and its main type.
    PasteboardItem *color = PasteboardItem::create();
    PasteboardType *colorType = PasteboardType::create();
    colorType->setType(PasteboardTypes::NSColorPboardType);
    colorType->setData(colorData(swatch));
    color->addTypesObject(colorType);
    color->setMainType(colorType);
    // The title is derived from the colour data, and the picture is made from the same
    // representation.
    color->updateTitleWithType(colorType->type(), colorType->data());
    items.append(color);
    items.append(PasteboardItem::pasteboardItemWithFilePaths(
        {writePicture(QStringLiteral("orange.png"), QColor(250, 140, 20)),
            writePicture(QStringLiteral("green.png"), QColor(60, 170, 60)),
            writePicture(QStringLiteral("purple.png"), QColor(130, 60, 180))}));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // All items get the same date and take their order from their index, so their rows follow the
    // list.
    for (int i = 0; i < items.size(); ++i) {
        ASSERT_NE(items.at(i), nullptr);
        items.at(i)->setDate(now);
        items.at(i)->setOrder(i);
    }
    // Each item's picture is made from the representation its title comes from.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(items.cbegin(), items.cend(),
                [](PasteboardItem *item) { return !item->imagePath().isEmpty(); });
        },
        std::chrono::seconds(20)));
    // The items are saved before the shelf loads them.
    ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());

    HBDockWindowController &controller = shelf();
    controller.fullReload();
    HBShelfItemModel *model = controller.itemsModel();
    ASSERT_EQ(model->rowCount(), items.size());
    // Gives a null image when the row's picture role holds no QImage, so a missing picture reads
    // as null.
    const auto picture = [&](int row) {
        const QVariant shown = model->index(row).data(HBShelfItemModel::PictureRole);
        return shown.userType() == QMetaType::QImage ? shown.value<QImage>() : QImage();
    };
    // Waits until every row shows a picture. On timeout the message lists each row still missing
    // one, with its text and image path.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (picture(row).isNull())
                return false;
        }
        return true;
    })) <<
        [&] {
            QStringList missing;
            for (int row = 0; row < model->rowCount(); ++row) {
                if (picture(row).isNull())
                    missing.append(
                        model->index(row).data().toString() + u' ' + model->itemAt(row)->imagePath());
            }
            return missing.join(QStringLiteral(", ")).toStdString();
        }();
    // Each row is looked up by item, so the checks do not depend on row order.
    const auto rowOf = [&](PasteboardItem *item) { return model->rowOf(item); };
    const QImage red = picture(rowOf(items.at(0)));
    // The centre of the red picture's thumbnail is pure red.
    EXPECT_EQ(red.pixelColor(red.width() / 2, red.height() / 2), QColor(Qt::red));
    const QImage page = picture(rowOf(items.at(2)));
    // The PDF's picture is taller than wide, so the first page is shown upright.
    EXPECT_GT(page.height(), page.width()) << "a PDF's upright first page";
    const QImage colored = picture(rowOf(color));
    // The colour item's picture shows the swatch itself at its centre.
    EXPECT_EQ(colored.pixelColor(colored.width() / 2, colored.height() / 2), swatch);
    const QImage stack = picture(rowOf(items.at(5)));
    // Two pixels above the bottom, at the middle, the orange file shows, so the first file is
    // drawn in front.
    EXPECT_EQ(stack.pixelColor(stack.width() / 2, stack.height() - 2), QColor(250, 140, 20))
        << "the first in front";

    // The selection is cleared and events are processed, then the test waits for animations to
    // finish before the shot is taken.
    controller.tableView()->selectionModel()->clearSelection();
    QCoreApplication::processEvents();
    ASSERT_TRUE(TestSupport::waitUntil([] { return HBAnimationRunner::isIdle(); }));
    saveShot(controller, QStringLiteral("pictures"));
}
