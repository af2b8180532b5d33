// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf's look on a real X server with openbox, which composites nothing: rounded
// corners that show the window behind them rather than black, following a compositing
// manager (xcompmgr) that starts and stops. With KELVORA_SHOTS_DIR set, screenshots of the
// shelf at three colours with a selected row and its scroll bar, of the preview popover and
// of the corners are written there.
#include "ShelfTestSupport.h"

#include "HBAnimationRunner.h"
#include "HBCompositor.h"
#include "HBDraggingTableView.h"
#include "HBOverlayScrollBar.h"
#include "HBPanel.h"
#include "HBPreviewPopover.h"
#include "HBRoundedCornersScrollView.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "x11/X11Compositor.h"

#include "ShelfShot.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

void settle()
{
    QCoreApplication::processEvents();
    EXPECT_TRUE(TestSupport::waitUntil([] { return HBAnimationRunner::isIdle(); }));
}

QImage screenArea(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

QColor screenColor(const QPoint &global)
{
    return screenArea(QRect(global, QSize(1, 1))).pixelColor(0, 0);
}

void saveScreen(const QRect &area, const QString &name)
{
    const QString dir = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    screenArea(area).save(dir + u'/' + name);
}

/// A plain window in the backdrop's colour, behind where the shelf goes.
class Backdrop : public QWidget
{
public:
    static QColor color() { return QColor(0xd8, 0xdd, 0xe6); }
    Backdrop()
    {
        setWindowTitle(QStringLiteral("Kelvora backdrop"));
        QPalette palette;
        palette.setColor(QPalette::Window, color());
        setPalette(palette);
        setAutoFillBackground(true);
        setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    }
};

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

/// The shelf's top right corner, a pixel inside its window but outside its outline (the
/// shelf at the left edge curves its right-hand corners).
QPoint cornerPixel(const QWidget *panel)
{
    return panel->mapToGlobal(QPoint(panel->width() - 1, 0));
}

class ShelfLookTest : public ShelfTest
{
protected:
    void TearDown() override
    {
        HBCompositor::setSharedCompositor(nullptr);
        ShelfTest::TearDown();
    }
};

} // namespace

TEST_F(ShelfLookTest, CornersShowTheWindowBehindThemAndFollowACompositor)
{
    ASSERT_TRUE(TestSupport::onDisplay());
    defaults().setDisableAnimations(true);
    defaults().setWindowPosition(1);
    X11Compositor compositor;
    ASSERT_TRUE(compositor.isConnected());
    EXPECT_FALSE(compositor.isActive()) << "openbox composites nothing";
    HBCompositor::setSharedCompositor(&compositor);

    Backdrop backdrop;
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    addItems(3);
    HBDockWindowController &controller = shelf();
    controller.fullReload();
    settle();
    QWidget *panel = controller.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_FALSE(panel->mask().isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return near(screenColor(cornerPixel(panel)), Backdrop::color());
    })) << qPrintable(screenColor(cornerPixel(panel)).name());
    const QRect around = panel->frameGeometry().adjusted(-20, -20, 20, 20);
    saveScreen(around, QStringLiteral("shelf-corners-no-compositor.png"));

    // The same window unshaped, as it was drawn before, shows black corners here.
    const QRegion shape = panel->mask();
    panel->clearMask();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return screenColor(cornerPixel(panel)).lightness() < 40; }))
        << qPrintable(screenColor(cornerPixel(panel)).name());
    saveScreen(around, QStringLiteral("shelf-corners-unshaped.png"));
    panel->setMask(shape);

    // A compositing manager that starts later is followed: the shape goes, translucency
    // takes over; when it stops, the shape comes back.
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << "xcompmgr is not installed (scripts/install-deps.sh)";
    QProcess xcompmgr;
    xcompmgr.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(xcompmgr.waitForStarted());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return compositor.isActive(); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return panel->mask().isEmpty(); }));
    panel->update();
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return near(screenColor(cornerPixel(panel)), Backdrop::color());
    })) << qPrintable(screenColor(cornerPixel(panel)).name());
    saveScreen(around, QStringLiteral("shelf-corners-compositor.png"));
    xcompmgr.terminate();
    ASSERT_TRUE(xcompmgr.waitForFinished());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !compositor.isActive(); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !panel->mask().isEmpty(); }));
}

TEST_F(ShelfLookTest, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("KELVORA_SHOTS_DIR"))
        GTEST_SKIP() << "KELVORA_SHOTS_DIR not set";
    defaults().setDisableAnimations(true);
    X11Compositor compositor;
    HBCompositor::setSharedCompositor(&compositor);
    Backdrop backdrop;
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

    // Enough items to scroll, one selected, the scroll bar showing after a scroll.
    const QList<PasteboardItem *> items = addItems(40, QStringLiteral("notes"));
    defaults().setWindowPosition(1);
    HBDockWindowController &controller = shelf();
    controller.fullReload();
    settle();
    controller.tableView()->selectionModel()->select(
        controller.itemsModel()->index(3), QItemSelectionModel::ClearAndSelect);
    const struct
    {
        const char *name;
        QColor color;
    } colors[] = {
        {"default", HBUserDefaults::defaultWindowColor()},
        {"light", QColor(0xf2, 0xf0, 0xe8)},
        {"dark", QColor(0x1b, 0x1d, 0x22)},
    };
    for (const auto &row : colors) {
        defaults().setWindowColor(row.color);
        settle();
        QScrollBar *bar = controller.scrollView()->verticalScrollBar();
        bar->setValue(bar->value() == 40 ? 60 : 40);
        ASSERT_TRUE(controller.overlayScrollBar()->isShowing());
        saveShelfShot(
            controller.panel(), QStringLiteral("look-shelf-%1.png").arg(QString::fromLatin1(row.name)));
        QTest::qWait(HBOverlayScrollBar::lingerMs + 200);
    }

    // The popover beside a text file's row, on the screen, corners and all.
    defaults().setWindowColor(HBUserDefaults::defaultWindowColor());
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Shopping\n- apples\n- bread\n- coffee\n\nCall the plumber on Monday.\n");
    file.close();
    HBPreviewPopover popover;
    const QRect row(controller.panel()->mapToGlobal(QPoint(0, 80)), QSize(controller.panel()->width(), 64));
    popover.showForRow(text, QStringLiteral("notes.txt"), row, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    QTest::qWait(300);
    saveScreen(popover.frameGeometry().united(controller.panel()->frameGeometry()).adjusted(-10, -10, 10, 10),
        QStringLiteral("look-popover.png"));
    popover.closePopover();
    SUCCEED();
}
