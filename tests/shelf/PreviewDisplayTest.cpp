// SPDX-License-Identifier: GPL-3.0-or-later
// The preview popover on a real X server: a photo, a source file and a PDF of several pages
// beside their rows, with the shelf at either edge. With KELVORA_SHOTS_DIR set, a picture of
// the shelf with its popover is written there for each.
#include "ShelfTestSupport.h"

#include "HBDraggingTableView.h"
#include "HBMimePasteboard.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPanel.h"
#include "HBPreviewContent.h"
#include "HBPreviewPopover.h"
#include "HBRowAnimator.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

namespace {

QString inHome(const QString &name)
{
    return TestSupport::home() + u'/' + name;
}

// Draws an 1800×1200 JPEG: a gradient sky, a sun and a hill. It is much larger than the popover,
// so the picture view has to scale it down, which the test checks against the view's device
// pixels. A failed save is only an EXPECT, so the test goes on and the later preview checks report
// it.
QString writePhoto()
{
    QImage photo(1800, 1200, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 1200);
    sky.setColorAt(0, QColor(40, 110, 200));
    sky.setColorAt(1, QColor(250, 180, 120));
    painter.fillRect(photo.rect(), sky);
    painter.setBrush(QColor(255, 220, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(1300, 350), 160, 160);
    painter.setBrush(QColor(30, 90, 50));
    painter.drawPolygon(QPolygonF({QPointF(0, 1200), QPointF(520, 560), QPointF(1050, 1200)}));
    painter.end();
    // The same path is built again and returned, so the item points at exactly the file written
    // here.
    EXPECT_TRUE(photo.save(inHome(QStringLiteral("holiday.jpg")), "JPEG", 90));
    return inHome(QStringLiteral("holiday.jpg"));
}

// A short C++ file that the popover is expected to show as Text in a QPlainTextEdit.
QString writeSource()
{
    const QString path = inHome(QStringLiteral("hello.cpp"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The doubled backslash writes a literal \n inside the string literal, so the file on disk is
    // valid source code.
    file.write("#include <iostream>\n\n"
               "// Greets whoever runs it.\n"
               "int main()\n{\n    std::cout << \"Hello, shelf\\n\";\n    return 0;\n}\n");
    return path;
}

// Three A5 pages, each with a heading and a coloured box. The test expects all three to be
// rendered and the stacked pages to be taller than the popover, so the view gets a vertical scroll
// range.
QString writePdf()
{
    const QString path = inHome(QStringLiteral("report.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    // painter.window() is the page in the writer's device units, so every position below scales
    // with the page instead of using fixed pixels.
    const QRect page = painter.window();
    for (int number = 1; number <= 3; ++number) {
        // The first page exists once the painter begins, so a new page is started only before
        // pages 2 and 3; starting one at page 1 would leave four pages.
        if (number > 1)
            writer.newPage();
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        painter.drawText(page.adjusted(0, page.height() / 10, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
            QStringLiteral("Quarterly report — page %1").arg(number));
        // The box starts an eighth in and is three quarters wide, so it is centred. Hues 90, 180
        // and 270 make each page look different in the picture.
        painter.fillRect(QRect(page.width() / 8, page.height() / 3, page.width() * 3 / 4, page.height() / 3),
            QColor::fromHsv(number * 90, 160, 220));
    }
    return path;
}

/// The part of the screen that shows the shelf and its popover, read back from the X server,
/// so that the picture shows where the windows really are.
void saveShot(const QWidget *panel, const QWidget *popover, const QString &fileName)
{
    // Without the variable nothing is grabbed, so a normal run writes no files.
    const QString dir = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // The union of both frames, grown by 20 px on every side, so the gap between shelf and popover
    // and their edges all show.
    const QRect both = panel->frameGeometry().united(popover->frameGeometry()).adjusted(-20, -20, 20, 20);
    // Both windows have drawn what they were last asked to.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    // Window id 0 grabs that rectangle of the whole screen from the X server, not the widgets' own
    // painting, so the picture shows where the windows really are.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, both.x(), both.y(), both.width(), both.height())
        .save(dir + u'/' + fileName);
}

class PreviewDisplayTest : public ShelfTest
{
protected:
    // Animations are turned off so the shelf and popover appear at once. One item is made per
    // file, in the order photo, source, PDF, so rows 0, 1 and 2 hold them in that order.
    // saveAndWait stores them before any test reloads the shelf.
    void SetUp() override
    {
        ShelfTest::SetUp();
        HBUserDefaults::standardUserDefaults().setDisableAnimations(true);
        HBObjectContext *context = HBObjectStore::shared()->defaultContext();
        // Each writer helper runs here, so the files exist before their items are saved.
        for (const QString &path : {writePhoto(), writeSource(), writePdf()}) {
            PasteboardItem *item = PasteboardItem::create(context);
            item->setTitle(QFileInfo(path).fileName());
            item->setOrder(m_nextOrder++);
            PasteboardFile *file = PasteboardFile::create(context);
            file->setPath(path);
            item->addFilesObject(file);
        }
        context->saveAndWait();
    }
};

TEST_F(PreviewDisplayTest, PhotoSourceAndPdfShowBesideTheirRows)
{
    struct Case
    {
        const char *name;
        int row;
        // The value passed to setWindowPosition; the test treats values below 3 as the left edge
        // and the rest as the right edge.
        qint64 position;
        HBPreviewContent::Kind kind;
    };
    // Positions 1 and 4 put the photo and source rows on a left-edge shelf and the PDF on a
    // right-edge one, so both placements get a picture.
    const Case cases[] = {
        {"preview-photo-left", 0, 1, HBPreviewContent::Kind::Picture},
        {"preview-source-left", 1, 1, HBPreviewContent::Kind::Text},
        {"preview-pdf-right", 2, 4, HBPreviewContent::Kind::Pdf},
    };
    for (const Case &c : cases) {
        HBUserDefaults::standardUserDefaults().setWindowPosition(c.position);
        HBDockWindowController &controller = shelf();
        // Reloaded after the position changes, so the panel is placed at the new edge before the
        // row is previewed.
        controller.fullReload();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return controller.panel()->isVisible(); })) << c.name;
        controller.quickLookRow(c.row);
        HBPreviewPopover *popover = controller.previewPopover();
        ASSERT_TRUE(popover && popover->isShown()) << c.name;
        ASSERT_EQ(popover->contentKind(), c.kind) << c.name;
        // The application in front keeps the keyboard.
        EXPECT_FALSE(popover->isActiveWindow()) << c.name;
        EXPECT_NE(QApplication::activeWindow(), popover) << c.name;

        QWidget *content = popover->contentView();
        // Each kind of content view is checked by its own measure; any other view must be the
        // plain text editor, since only the source case reaches that branch.
        if (auto *picture = qobject_cast<HBPreviewPictureView *>(content)) {
            ASSERT_TRUE(TestSupport::waitUntil([&] { return picture->isLoaded(); }));
            EXPECT_FALSE(picture->image().isNull());
            // The decoded image is no wider than the view in device pixels: the 1800 px photo was
            // scaled for the view, not kept at full size.
            EXPECT_LE(picture->image().width(), picture->width() * picture->devicePixelRatioF());
        } else if (auto *pdf = qobject_cast<HBPreviewPdfView *>(content)) {
            ASSERT_TRUE(TestSupport::waitUntil([&] { return pdf->isFinished(); }));
            EXPECT_EQ(pdf->renderedPages(), 3);
            // The pages are taller together than the popover: it scrolls.
            EXPECT_TRUE(TestSupport::waitUntil([&] { return pdf->verticalScrollBar()->maximum() > 0; }));
        } else {
            ASSERT_TRUE(qobject_cast<QPlainTextEdit *>(content));
        }
        // Placed where it was asked to be: the window manager does not move it.
        const QRect shelfFrame = controller.panel()->frameGeometry();
        // The frame is only compared once the popover is exposed, so it has been mapped where it
        // was placed.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return popover->windowHandle()->isExposed(); })) << c.name;
        // At the left edge the popover must start past the shelf's right side; at the right edge
        // it must end before the shelf's left side.
        if (c.position < 3)
            EXPECT_GT(popover->frameGeometry().left(), shelfFrame.right()) << c.name;
        else
            EXPECT_LT(popover->frameGeometry().right(), shelfFrame.left()) << c.name;
        saveShot(controller.panel(), popover, QString::fromLatin1(c.name) + QStringLiteral(".png"));
        // Closed before the next case, so every iteration opens a fresh popover on a reloaded
        // shelf.
        controller.closePreviewPopover();
        EXPECT_FALSE(popover->isVisible());
    }
}

} // namespace

namespace {

/// The shelf's part of the screen, read back from the X server.
void saveShelfRegion(const QWidget *panel, const QString &fileName)
{
    // Like saveShot but for the shelf alone, with a 10 px margin. No events are processed first,
    // so it captures whatever the X server shows at that moment.
    const QString dir = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    const QRect area = panel->frameGeometry().adjusted(-10, -10, 10, 10);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(dir + u'/' + fileName);
}

TEST_F(PreviewDisplayTest, RowsFadeInAndSlideAwayOnTheScreen)
{
    // Turned back on here because SetUp disabled animations for every test.
    HBUserDefaults::standardUserDefaults().setDisableAnimations(false);
    HBDockWindowController &controller = shelf();
    controller.fullReload();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller.panel()->isVisible(); }));
    QMimeData mime;
    mime.setText(QStringLiteral("a new row"));
    HBMimePasteboard pasteboard(&mime);
    // One text row is added to the three rows from SetUp, so the new row is at index 3.
    ASSERT_TRUE(controller.addFromPasteboard(&pasteboard));
    // About halfway through, as far as a loaded machine lets the test see it: the pictures
    // are for the eye, the end state is what is checked.
    HBRowAnimator *animator = controller.rowAnimator();
    const QModelIndex added = controller.itemsModel()->index(3);
    // The wait's result is deliberately ignored. On a slow machine the fade may already be done,
    // and the picture is taken anyway; only the end state is asserted.
    TestSupport::waitUntil([&] { return animator->rowEffect(added).opacity >= 0.4; });
    saveShelfRegion(controller.panel(), QStringLiteral("rows-fading-in.png"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !controller.rowAnimator()->isAnimating(); }));

    controller.removeItemsAtIndexes({1}, true);
    // After row 1 is removed, index 1 holds the row that moves up into its place; its offset
    // counts down toward 0.
    const QModelIndex closing = controller.itemsModel()->index(1);
    // The distance one row moves: its height plus the spacing between rows. Waiting until the
    // offset is at most half of that catches the slide about halfway.
    const int pitch = controller.tableView()->rowHeight() + controller.tableView()->intercellSpacing();
    TestSupport::waitUntil([&] { return animator->rowEffect(closing).offset <= pitch / 2; });
    saveShelfRegion(controller.panel(), QStringLiteral("rows-sliding-away.png"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !controller.rowAnimator()->isAnimating(); }));
    // Four rows minus the removed one.
    EXPECT_EQ(controller.itemsModel()->count(), 3);
    saveShelfRegion(controller.panel(), QStringLiteral("rows-after.png"));
}

} // namespace
