// SPDX-License-Identifier: GPL-3.0-or-later
// Window and view controllers: interface files found by class name, load hooks, sheets,
// the parent-window lookup and the two-finger swipe recogniser.
#include "HBPanel.h"
#include "NVInterfaceFiles.h"
#include "NVViewController.h"
#include "NVWindowController.h"

#include "TestSupport.h"
#include "ui_TestBaseViewController.h"
#include "ui_TestPanelController.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPointingDevice>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

// The tests below depend on these two classes having interface files; TestSubViewController and
// TestBareViewController below get none of their own.
NV_INTERFACE_FILE(TestBaseViewController);
NV_INTERFACE_FILE(TestPanelController);

// Counts nv_viewDidLoad calls so that a test can check the view loads lazily and only once.
class TestBaseViewController : public NVViewController
{
    Q_OBJECT
public:
    using NVViewController::NVViewController;
    void nv_viewDidLoad() override { ++loads; }
    int loads = 0;
};

/// Has no interface file of its own.
class TestSubViewController : public TestBaseViewController
{
    Q_OBJECT
public:
    using TestBaseViewController::TestBaseViewController;
};

/// Has no interface file anywhere along its chain.
class TestBareViewController : public NVViewController
{
    Q_OBJECT
public:
    using NVViewController::NVViewController;
};

// Each hook records its name and whether the window was visible at that moment, so one list shows
// both the call order and where showing and hiding fall between the hooks.
class TestPanelController : public NVWindowController
{
    Q_OBJECT
public:
    using NVWindowController::NVWindowController;
    void nv_viewDidLoad() override { calls << QStringLiteral("load"); }
    void nv_sheetWillAppear() override { calls << QStringLiteral("willAppear:") + visibility(); }
    void nv_sheetDidAppear() override { calls << QStringLiteral("didAppear:") + visibility(); }
    void nv_sheetWillDisappear() override { calls << QStringLiteral("willDisappear:") + visibility(); }
    void nv_sheetDidDisappear() override { calls << QStringLiteral("didDisappear:") + visibility(); }

    // Called only from inside the hooks, after the window has been loaded.
    QString visibility()
    {
        return window()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden");
    }
    QStringList calls;
};

// Opts into swipe handling and counts the two callbacks; the gesture tests only read these
// counters.
class SwipeController : public NVWindowController
{
    Q_OBJECT
public:
    using NVWindowController::NVWindowController;
    bool wantsSwipeEvents() const override { return true; }
    void didSwipeForward() override { ++forward; }
    void didSwipeBack() override { ++back; }
    int forward = 0;
    int back = 0;
};

// The static nibName lookup walks up to the superclass's file but does not fill the cache; only
// making a controller stores the answer under the subclass's name.
TEST(NVViewController, SubclassUsesItsSuperclassInterfaceFileAndCachesTheAnswer)
{
    EXPECT_EQ(NVViewController::nibName(&TestSubViewController::staticMetaObject),
        QStringLiteral("TestBaseViewController"));
    EXPECT_TRUE(NVViewController::cachedNibName(QStringLiteral("TestSubViewController")).isEmpty());

    const auto sub = NVViewController::controller<TestSubViewController>();
    EXPECT_EQ(sub->viewNibName(), QStringLiteral("TestBaseViewController"));
    // The ASSERT stops the test before the next line can dereference a null outlet.
    ASSERT_NE(sub->outlet<QLabel>(QStringLiteral("paneLabel")), nullptr);
    EXPECT_EQ(sub->outlet<QLabel>(QStringLiteral("paneLabel"))->text(), QStringLiteral("Base pane"));
    // The size comes from the base class's form, which shows that the whole form was loaded and
    // not just one widget.
    EXPECT_EQ(sub->view()->size(), QSize(320, 240));
    EXPECT_EQ(NVViewController::cachedNibName(QStringLiteral("TestSubViewController")),
        QStringLiteral("TestBaseViewController"));

    // The answer holds for the process: a file registered later for the subclass is not
    // looked for again.
    NVInterfaceFiles::add(QStringLiteral("TestSubViewController"), [] { return std::make_unique<QLabel>(); });
    // The cached name wins over the QLabel registered above, so the base form's paneLabel outlet
    // is still found.
    const auto again = NVViewController::controller<TestSubViewController>();
    EXPECT_EQ(again->viewNibName(), QStringLiteral("TestBaseViewController"));
    EXPECT_NE(again->outlet<QLabel>(QStringLiteral("paneLabel")), nullptr);
}

TEST(NVViewController, ClassWithoutInterfaceFileGetsAPlainViewAndLoadsOnce)
{
    // With no file anywhere in the chain, view() still returns a widget, marks the view loaded,
    // caches nothing and reports no minimum size.
    TestBareViewController bare;
    ASSERT_NE(bare.view(), nullptr);
    EXPECT_TRUE(bare.viewNibName().isEmpty());
    EXPECT_TRUE(bare.nv_viewHasLoaded());
    EXPECT_TRUE(NVViewController::cachedNibName(QStringLiteral("TestBareViewController")).isEmpty());
    EXPECT_EQ(bare.viewMinSize(), QSize(0, 0));

    TestBaseViewController base;
    // Construction alone loads nothing; two view() calls then give exactly one nv_viewDidLoad.
    EXPECT_EQ(base.loads, 0) << "the view loads on first use";
    base.view();
    base.view();
    EXPECT_EQ(base.loads, 1);
}

// The three sources are set up from weakest to strongest, so each check proves the newer source
// overrides the one before: the active window, then the window holding the view, then the stored
// parent.
TEST(NVViewController, ParentWindowFallsBackToTheViewsWindowThenTheActiveWindow)
{
    TestBaseViewController controller;
    QWidget active;
    active.show();
    QApplication::setActiveWindow(&active);
    // Activation can take effect after later event processing, so the test polls before it relies
    // on it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == &active; }));
    EXPECT_EQ(controller.parentWindow(), &active);

    QWidget holder;
    controller.view()->setParent(&holder);
    EXPECT_EQ(controller.parentWindow(), &holder);

    QWidget stored;
    controller.setParentWindow(&stored);
    EXPECT_EQ(controller.parentWindow(), &stored);
}

TEST(NVWindowController, LoadsItsPanelByClassNameAndConfiguresIt)
{
    // Making the controller does not load the window; the first window() call does, and the
    // repeated call on 236 does not add a second "load".
    const auto controller = NVWindowController::controller<TestPanelController>();
    EXPECT_FALSE(controller->isWindowLoaded());
    auto *panel = qobject_cast<HBPanel *>(controller->window());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(controller->windowNibName(), QStringLiteral("TestPanelController"));
    controller->window();
    EXPECT_EQ(controller->calls, QStringList{QStringLiteral("load")});
    EXPECT_TRUE(controller->nvViewIsLoaded());

    // The content covers the whole panel and follows its size; the title shows in the label.
    ASSERT_NE(panel->actualContentView(), nullptr);
    // The content view fills the panel at once and still fills it after the resize to 340 by 260.
    EXPECT_EQ(panel->actualContentView()->geometry(), panel->rect());
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    panel->resize(340, 260);
    EXPECT_EQ(panel->actualContentView()->geometry(), QRect(0, 0, 340, 260));
    ASSERT_NE(panel->actualTitleLabel(), nullptr);
    panel->setTitle(QStringLiteral("Kelvora Shelf"));
    EXPECT_EQ(panel->actualTitleLabel()->text(), QStringLiteral("Kelvora Shelf"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Kelvora Shelf"));

    // The panel is a frameless tool window that stays on top, refuses focus, shows without
    // activating and cannot become the key window.
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(panel->canBecomeKeyWindow());
}

TEST(NVWindowController, SheetRunsItsHooksAroundShowingAndHiding)
{
    TestPanelController controller;
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // Opening the sheet moves the window under the parent as a window-modal Sheet; closing it must
    // undo all three changes.
    controller.beginSheetInWindow(&parent);
    QWidget *sheet = controller.window();
    EXPECT_TRUE(controller.isSheet());
    EXPECT_EQ(sheet->parentWidget(), &parent);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowFlags() & Qt::WindowType_Mask, Qt::Sheet);

    controller.closeSheet();
    EXPECT_FALSE(controller.isSheet());
    EXPECT_FALSE(sheet->isVisible());
    // Once the sheet closes, the window has no parent again, and its type is back to Tool.
    EXPECT_EQ(sheet->parentWidget(), nullptr) << "the parent must never delete the controller's window";
    EXPECT_EQ(sheet->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(controller.calls,
        (QStringList{QStringLiteral("load"), QStringLiteral("willAppear:hidden"),
            QStringLiteral("didAppear:shown"), QStringLiteral("willDisappear:shown"),
            QStringLiteral("didDisappear:hidden")}));

    // A second close finds no open sheet, so the hook list keeps its five entries.
    controller.closeSheet();
    EXPECT_EQ(controller.calls.size(), 5) << "closing a sheet that is not open does nothing";
}

TEST(NVWindowController, SwipeNeedsTwoFingersAndAThresholdOfPointThree)
{
    // Each touch pairs a finger id with a position; a row gives the touches at the start and at
    // the end and the expected counts of forward and back swipes.
    struct Row
    {
        const char *name;
        QList<NVWindowController::Touch> start;
        QList<NVWindowController::Touch> end;
        int forward;
        int back;
    };
    // The displacements of the matched fingers are summed. In the first row each finger moves
    // 0.145, a sum of 0.29, which falls short of 0.3; in the second row each moves 0.15, exactly
    // 0.3, which counts forward; three fingers at 0.1 each also reach 0.3. In the sixth row finger
    // 7 is new at the end, leaving finger 1 alone: its 0.3 is no swipe.
    const Row rows[] = {
        {"sum 0.29", {{1, 0.10}, {2, 0.50}}, {{1, 0.245}, {2, 0.645}}, 0, 0},
        {"sum 0.3", {{1, 0.10}, {2, 0.50}}, {{1, 0.25}, {2, 0.65}}, 1, 0},
        {"sum -0.3", {{1, 0.25}, {2, 0.65}}, {{1, 0.10}, {2, 0.50}}, 0, 1},
        {"sum -0.29", {{1, 0.245}, {2, 0.645}}, {{1, 0.10}, {2, 0.50}}, 0, 0},
        {"one touch", {{1, 0.10}}, {{1, 0.90}}, 0, 0},
        {"fingers not seen at the start", {{1, 0.10}}, {{1, 0.40}, {7, 0.90}}, 0, 0},
        {"three fingers", {{1, 0.1}, {2, 0.2}, {3, 0.3}}, {{1, 0.2}, {2, 0.3}, {3, 0.4}}, 1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SwipeController controller;
        controller.beginGesture(row.start);
        controller.endGesture(row.end);
        EXPECT_EQ(controller.forward, row.forward);
        EXPECT_EQ(controller.back, row.back);
        // Ending a gesture clears the stored start touches, whether or not it was a swipe.
        EXPECT_TRUE(controller.touchesDictionary().isEmpty());
    }

    SwipeController controller;
    // With no stored start touches there is nothing to compare against, so no swipe is counted.
    controller.endGesture({{1, 0.9}, {2, 0.9}});
    EXPECT_EQ(controller.forward, 0) << "an end without a start is no swipe";
}

// A window opened on purpose comes up in the middle of the screen's usable part, a little
// above the middle; one larger than the screen starts at its top-left corner, never off it.
TEST(NVWindowController, CenterWindowPlacesItOnTheScreenUnderThePointer)
{
    struct Case
    {
        const char *name;
        QSize size;
    };
    // A 5000 by 4000 window is taken to be wider than any test screen, which forces the second
    // branch.
    for (const Case &c : {Case{"small", {300, 200}}, Case{"larger than the screen", {5000, 4000}}}) {
        SCOPED_TRACE(c.name);
        SwipeController controller;
        controller.setWindow(std::make_unique<QWidget>());
        QWidget *window = controller.window();
        window->resize(c.size);
        controller.centerWindow();
        // This takes the same screen the controller is expected to use: the one under the pointer,
        // or the primary screen when the pointer is on none.
        const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        const QRect available = screen->availableGeometry();
        const QPoint at = window->pos();
        EXPECT_GE(at.x(), available.left());
        EXPECT_GE(at.y(), available.top());
        if (c.size.width() < available.width()) {
            // Halving the width with integers can put the centre one pixel off, hence the
            // tolerance of 1.
            EXPECT_LE(std::abs(at.x() + c.size.width() / 2 - available.center().x()), 1);
            const int above = at.y() - available.top();
            // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the edge
            // just below the usable area.
            const int below = available.bottom() + 1 - (at.y() + c.size.height());
            EXPECT_GT(above, 0);
            EXPECT_LT(above, below);
        } else {
            EXPECT_EQ(at, available.topLeft());
        }
    }
}

TEST(NVWindowController, SwipeFromTouchEventsOnTheWindow)
{
    SwipeController controller;
    controller.setWindow(std::make_unique<QWidget>());
    QWidget *window = controller.window();
    window->setGeometry(0, 0, 400, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Positions are fractions of the screen's width, so x() turns a fraction into pixels on this
    // screen.
    const int width = window->screen()->geometry().width();
    const auto x = [&](double fraction) { return int(fraction * width); };

    const std::unique_ptr<QPointingDevice> owner(QTest::createTouchDevice());
    QPointingDevice *device = owner.get();
    // Two fingers move a fifth of the screen to the right each: a sum of 0.4.
    QTest::touchEvent(window, device).press(0, {x(0.05), 100}).press(1, {x(0.10), 150});
    QTest::touchEvent(window, device).move(0, {x(0.15), 100}).move(1, {x(0.20), 150});
    QTest::touchEvent(window, device).move(0, {x(0.25), 100}).move(1, {x(0.30), 150});
    // Finger 0 lifts first while finger 1 stays down; the forward swipe is counted only after both
    // fingers have lifted.
    QTest::touchEvent(window, device).release(0, {x(0.25), 100}).stationary(1);
    QTest::touchEvent(window, device).release(1, {x(0.30), 150});
    EXPECT_EQ(controller.forward, 1);
    EXPECT_EQ(controller.back, 0);

    // One finger is no swipe, however far it goes.
    QTest::touchEvent(window, device).press(0, {x(0.50), 100});
    QTest::touchEvent(window, device).move(0, {x(0.05), 100});
    QTest::touchEvent(window, device).release(0, {x(0.05), 100});
    EXPECT_EQ(controller.forward, 1);
    EXPECT_EQ(controller.back, 0);
}

#include "ControllersTest.moc"
