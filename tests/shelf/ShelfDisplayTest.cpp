// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf on a real X server with openbox: its geometry for every position, a long list
// clamped to the screen, and that it never takes the focus from the application in front.
// With KELVORA_SHOTS_DIR set, screenshots of the shelf are written there.
#include "ShelfTestSupport.h"

#include "HBAnimationRunner.h"
#include "HBDraggingTableView.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPanel.h"
#include "HBRoundedCornersScrollView.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "PasteboardItem.h"

#include "FocusedTestWindow.h"
#include "ShelfShot.h"
#include "TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

// Shorthand for the shared settings object; the tests change the shelf's position, colour and
// animation switch through it and then wait for the shelf to follow.
HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

// The name is wrapped into a file name: "left" becomes "shelf-left.png".
void saveShot(HBDockWindowController &controller, const QString &name)
{
    saveShelfShot(controller.panel(), QStringLiteral("shelf-") + name + QStringLiteral(".png"));
}

// Lets the shelf's queued reactions run and waits until none of its animations runs.
void settle()
{
    // Runs the work queued by a settings change first, so that any animation it starts is already
    // running when the idle check looks; otherwise the check could see the runner idle before
    // anything began.
    QCoreApplication::processEvents();
    // EXPECT rather than ASSERT: a shelf that never comes to rest records a failure, and the
    // caller still takes its screenshot or makes its check.
    EXPECT_TRUE(TestSupport::waitUntil([] { return HBAnimationRunner::isIdle(); }))
        << "the shelf came to rest";
}

} // namespace

TEST_F(ShelfTest, EveryPositionHasItsRealGeometry)
{
    // Without animations each position change goes straight to its final frame.
    defaults().setDisableAnimations(true);
    addItems(4);
    const QRect area = screenArea();
    HBDockWindowController &controller = shelf();
    // X must have mapped the window before its X geometry means anything.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xMapped(controller.panel()->winId()); }));
    const int h = expectedHeight(4);
    const int w = controller.panel()->width();
    // The x at which the panel's right side meets the work area's right edge: with area left 0,
    // width 1920 and panel width 112 this is 1808.
    const int right = area.left() + area.width() - w;
    struct Row
    {
        const char *name;
        // The value handed to setWindowPosition: 0 to 2 are left top, middle and bottom, and 3 to
        // 5 are the same heights on the right.
        qint64 position;
        QRect frame;
    };
    // Top rows sit topMargin below the area's top, bottom rows touch its bottom, and middle rows
    // are centred and rounded: with area top 0, height 1080 and h 301, 540 - 150.5 = 389.5 rounds
    // to 390.
    const Row rows[] = {
        {"left top", 0, {area.left(), area.top() + HBDockWindowController::topMargin, w, h}},
        {"left middle", 1, {area.left(), int(std::lround(area.top() + 0.5 * area.height() - 0.5 * h)), w, h}},
        {"left bottom", 2, {area.left(), area.top() + area.height() - h, w, h}},
        {"right top", 3, {right, area.top() + HBDockWindowController::topMargin, w, h}},
        {"right middle", 4, {right, int(std::lround(area.top() + 0.5 * area.height() - 0.5 * h)), w, h}},
        {"right bottom", 5, {right, area.top() + area.height() - h, w, h}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        defaults().setWindowPosition(row.position);
        // Compares the frame X reports, which is where the window manager put the window, not Qt's
        // own idea of it; on a timeout the message prints X's frame.
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            return TestSupport::xGeometry(controller.panel()->winId()) == row.frame;
        })) << "X has "
            << qPrintable(QStringLiteral("%1,%2 %3x%4")
                              .arg(TestSupport::xGeometry(controller.panel()->winId()).x())
                              .arg(TestSupport::xGeometry(controller.panel()->winId()).y())
                              .arg(TestSupport::xGeometry(controller.panel()->winId()).width())
                              .arg(TestSupport::xGeometry(controller.panel()->winId()).height()));
    }
}

/// Every frame the shelf window takes, as its Move and Resize events report them, once it
/// is shown.
class ShelfFrameRecorder : public QObject
{
public:
    // The frames in the order they occurred; a frame equal to the one before it is not added
    // again.
    QList<QRect> frames;

protected:
    // Installed on the whole application, so the shelf window is picked out by its title and only
    // while visible; Show counts as well, so the very first placement is recorded.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow() && widget->windowTitle() == HBDockWindowController::windowTitleText()
            && widget->isVisible()
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                || event->type() == QEvent::Show)) {
            if (frames.isEmpty() || frames.last() != widget->geometry())
                frames.append(widget->geometry());
        }
        // Returns false, so every event still reaches its target.
        return false;
    }
};

TEST_F(ShelfTest, FirstShowPlacesTheShelfWithoutAMove)
{
    // Animations stay on: a first show that slid in from elsewhere would then record more than one
    // frame.
    defaults().setDisableAnimations(false);
    // 1 is left middle.
    defaults().setWindowPosition(1);
    addItems(4);
    const QRect area = screenArea();
    ShelfFrameRecorder recorder;
    // Installed before shelf() creates the window, so its earliest frames are caught too.
    qApp->installEventFilter(&recorder);
    HBDockWindowController &controller = shelf();
    const int h = expectedHeight(4);
    const QRect expected(area.left(), int(std::lround(area.top() + 0.5 * area.height() - 0.5 * h)),
        controller.panel()->width(), h);
    const WId id = controller.panel()->winId();
    // The wait below has to run out: it looks for a second frame for three animation durations.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xMapped(id); }));
    // A move would show within the animation's time; none may come.
    EXPECT_FALSE(TestSupport::waitUntil([&] { return recorder.frames.size() > 1; },
        std::chrono::milliseconds(3 * HBDockWindowController::animationDuration)));
    qApp->removeEventFilter(&recorder);
    // There must be at least one recorded frame, and each of them must be the final one.
    ASSERT_FALSE(recorder.frames.isEmpty());
    for (const QRect &frame : std::as_const(recorder.frames))
        EXPECT_EQ(frame, expected);
    EXPECT_EQ(TestSupport::xGeometry(id), expected);
}

TEST_F(ShelfTest, TenThousandItemsAreClampedAndScroll)
{
    defaults().setDisableAnimations(true);
    // 3 is right top.
    defaults().setWindowPosition(3);
    addItems(10000);
    const QRect area = screenArea();
    HBDockWindowController &controller = shelf();
    ASSERT_EQ(controller.itemsArray().size(), 10000);
    const WId id = controller.panel()->winId();
    // Ten thousand rows cannot fit, so the height is clamped to the work area below topMargin: the
    // window starts topMargin down and ends at the area's bottom.
    const QRect expected(area.left() + area.width() - controller.panel()->width(),
        area.top() + HBDockWindowController::topMargin, controller.panel()->width(),
        area.height() - HBDockWindowController::topMargin);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xGeometry(id) == expected; }));
    // The clamped list has to scroll to reach every row.
    EXPECT_TRUE(controller.scrollView()->scrollingEnabled());
    QScrollBar *bar = controller.scrollView()->verticalScrollBar();
    // The list's own bar is never shown (a thin bar is laid over the list instead), but it
    // still holds the range.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return bar->maximum() > 0; }));
    // The range is exactly what cannot be shown at once: content 200000 high in a viewport 1000
    // high gives a maximum of 199000.
    EXPECT_EQ(bar->maximum(),
        controller.tableView()->contentHeight() - controller.scrollView()->viewport()->height());

    // Scrolled to the end, the last row is the one drawn at the bottom.
    bar->setValue(bar->maximum());
    // A point 5 px above the bottom of the viewport, mapped into the table's coordinates, where
    // indexAt expects them.
    const QPoint bottom = controller.tableView()->mapFrom(
        controller.scrollView()->viewport(), QPoint(10, controller.scrollView()->viewport()->height() - 5));
    // 9999 is the last row's index.
    EXPECT_EQ(controller.tableView()->indexAt(bottom).row(), 9999);
}

TEST_F(ShelfTest, ShelfNeverTakesTheFocusFromTheApplicationInFront)
{
    defaults().setDisableAnimations(false);
    // A separate program with its own instance, class and title; it holds the focus before the
    // shelf appears.
    FocusedTestWindow other;
    ASSERT_TRUE(other.start(QStringLiteral(KELVORA_TEST_WINDOW),
        {QStringLiteral("--instance"), QStringLiteral("editor"), QStringLiteral("--class"),
            QStringLiteral("Editor"), QStringLiteral("--title"), QStringLiteral("Other application")}));

    addItems(3);
    HBDockWindowController &controller = shelf();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xMapped(controller.panel()->winId()); }));
    settle();
    EXPECT_EQ(TestSupport::activeWindow(), other.window());

    // Clicking a row selects it without activating the shelf.
    const QRect row = controller.tableView()->visualRect(controller.itemsModel()->index(1));
    const QPoint global = controller.tableView()->mapToGlobal(row.center());
    // The click is sent through X by xdotool, so it travels the same way as a real one and the
    // window manager sees it.
    TestSupport::runProgram(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
            QStringLiteral("click"), QStringLiteral("1")});
    // The click counts only once the row is selected.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return controller.tableView()->selectionModel()->isSelected(controller.itemsModel()->index(1));
    }));
    EXPECT_EQ(TestSupport::activeWindow(), other.window());

    // Hidden and shown again by the hot key, forced visible: never activated.
    controller.handleHotKeyEvent();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !TestSupport::xMapped(controller.panel()->winId()); }));
    controller.handleHotKeyEvent();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xMapped(controller.panel()->winId()); }));
    // Forcing the window visible must not activate it either.
    controller.forceShowWindow();
    settle();
    EXPECT_EQ(TestSupport::activeWindow(), other.window());
}

TEST_F(ShelfTest, Screenshots)
{
    // Screenshots only; without the folder there is nothing to do.
    if (qEnvironmentVariableIsEmpty("KELVORA_SHOTS_DIR"))
        GTEST_SKIP() << "KELVORA_SHOTS_DIR not set";
    defaults().setDisableAnimations(true);

    HBDockWindowController &controller = shelf();
    // An empty shelf is forced visible for the overlay shot, and the force is undone before any
    // items are added.
    controller.forceShowWindow();
    settle();
    saveShot(controller, QStringLiteral("empty-overlay"));
    controller.resetForceShowWindow();

    // Rows with a normal, a long, an empty title and a pending icon, so the shots show how each is
    // drawn.
    const QList<PasteboardItem *> items = addItems(5, QStringLiteral("report"));
    items.at(1)->setTitle(QStringLiteral("holiday photo.png"));
    items.at(2)->setTitle(QString());
    items.at(3)->setTitle(QStringLiteral("a rather long document title.pdf"));
    items.at(4)->setIconIsPending(true);
    // The items are stored before fullReload, so the reload reads them back.
    HBObjectStore::shared()->defaultContext()->saveAndWait();
    defaults().setWindowPosition(1);
    controller.fullReload();
    controller.tableView()->selectionModel()->select(
        controller.itemsModel()->index(1), QItemSelectionModel::ClearAndSelect);
    settle();
    saveShot(controller, QStringLiteral("left"));
    // The same state is saved under three names.
    saveShot(controller, QStringLiteral("items"));
    saveShot(controller, QStringLiteral("dark"));

    // 4 is right middle.
    defaults().setWindowPosition(4);
    settle();
    saveShot(controller, QStringLiteral("right"));

    defaults().setWindowColor(QColor(0xf2, 0xf0, 0xe8));
    settle();
    saveShot(controller, QStringLiteral("light"));
    // Nothing is checked here; SUCCEED only marks the test as passed once the shots are written.
    SUCCEED();
}
