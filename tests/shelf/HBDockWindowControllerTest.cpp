// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf's visibility modes, placement, overlay and arrow, on the offscreen platform.
#include "ShelfTestSupport.h"

#include "../store/StoreTestSupport.h"

#include "HBAnimationRunner.h"
#include "HBAppExceptionManager.h"
#include "HBDraggingTableView.h"
#include "HBNoInteractionImageView.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBOverlayScrollBar.h"
#include "HBPanel.h"
#include "HBPaths.h"
#include "HBRoundedCornersScrollView.h"
#include "HBShelfItemModel.h"
#include "HBTableRowView.h"
#include "HBUserDefaults.h"
#include "HBWindowBackgroundView.h"
#include "JVMagicalButton.h"
#include "JVMagicalTextField.h"
#include "PasteboardItem.h"

#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {

// Shorthand for the shared settings object. The tests write a setting through it and read the
// shelf straight after, with no wait, so each setter used here is expected to have reached the
// shelf by the time it returns.
HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

} // namespace

// Animations are switched on so that the fade-in and the arrow's motion actually run. Each stage
// is polled with waitUntil rather than timed, because the test only knows the order of the stages,
// not how long they take.
TEST_F(ShelfTest, EmptyForcedShelfIsOneRowTallWithTheOverlayAndAMovingArrow)
{
    defaults().setDisableAnimations(false);
    HBDockWindowController &controller = shelf();
    EXPECT_FALSE(controller.isWindowVisible()) << "an empty shelf does not show at start";
    EXPECT_EQ(controller.panel()->windowTitle(), QStringLiteral("Kelvora Shelf"));

    // The force is posted through the notification centre rather than called, so the controller's
    // own observer is what shows the shelf. The same state can also be reached through the direct
    // call used further down.
    HBNotificationCenter::defaultCenter()->post(HBNotifications::ForceShowWindow);
    ASSERT_TRUE(controller.isWindowVisible());
    EXPECT_EQ(controller.windowState(), HBDockWindowController::ForcedVisible);
    const int rowHeight = controller.tableView()->rowHeight();
    // An empty shelf still takes the height of one row plus the options bar. For example, a
    // 40-point row and a 30-point bar give a 70-point panel.
    EXPECT_EQ(controller.panel()->height(), rowHeight + controller.optionsView()->height());

    // The overlay and the arrow timer are both running as soon as the show returns, before any
    // wait.
    EXPECT_TRUE(controller.isOverlayShown());
    EXPECT_TRUE(controller.isArrowTimerActive());
    // The fade-in ends with the list over the options bar.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller.optionsView()->isHidden(); }));
    // This is checked only after the bar is hidden. The scroll view's frame then equals the
    // content view's whole rect, so no strip is left where the bar was.
    EXPECT_EQ(controller.scrollView()->geometry(), controller.contentView()->rect());
    // The arrow sinks and fades.
    const QRect original = controller.originalArrowFrame();
    ASSERT_TRUE(original.isValid());
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return controller.arrowImageView()->y() > original.y()
            && controller.arrowImageView()->alphaValue() < 1;
    }));
    // ... and comes back at its place.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return controller.arrowImageView()->geometry() == original
            && controller.arrowImageView()->alphaValue() > 0.9;
    }));

    // Items shown outside a drag remove the overlay and stop the arrow.
    addItems(1);
    // The checks after the reload are made at once, with no wait: the arrow timer has stopped, the
    // bar is back and the scroll view has shrunk. Only the overlay's removal is waited on, because
    // it may still be fading.
    controller.fullReload();
    EXPECT_FALSE(controller.isArrowTimerActive());
    EXPECT_FALSE(controller.optionsView()->isHidden());
    // The scroll view once again shares the content view with the bar. Its height is the content
    // height minus the bar's, for example 150 − 30 = 120.
    EXPECT_EQ(controller.scrollView()->height(),
        controller.contentView()->height() - controller.optionsView()->height());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !controller.isOverlayShown(); }));
}

TEST_F(ShelfTest, ListTallerThanTheScreenIsClampedToTheBottomAndScrolls)
{
    defaults().setDisableAnimations(true);
    const QRect area = screenArea();
    HBDockWindowController &controller = shelf();
    // One row's pitch is its height plus the spacing between rows. The area's height divided by
    // the pitch is how many rows fit, and five more make the list overflow. With 40-point rows,
    // 2-point spacing and a 900-point area, 900 / 42 = 21 rows fit, so 26 items are added.
    const int rowPitch = controller.tableView()->rowHeight() + controller.tableView()->intercellSpacing();
    const int count = area.height() / rowPitch + 5;
    addItems(count);

    // Positions 0, 1 and 4 are left top, left middle and right middle, as the placement rows
    // further down list them. Whatever side or height it asks for, each one must clamp the same
    // way.
    for (qint64 position : {0, 1, 4}) {
        SCOPED_TRACE(position);
        defaults().setWindowPosition(position);
        controller.fullReload();
        const QRect frame = controller.panel()->geometry();
        // A clamped shelf is the area's height less topMargin. For example, a 900-point area and a
        // 22-point margin give an 878-point shelf.
        EXPECT_EQ(frame.height(), area.height() - HBDockWindowController::topMargin);
        EXPECT_EQ(frame.bottom(), area.bottom()) << "anchored at the screen's bottom edge";
        EXPECT_TRUE(controller.scrollView()->scrollingEnabled());
        // The overlaid thin bar scrolls it; the area's own bar would take room from the rows.
        EXPECT_EQ(controller.scrollView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // A positive maximum shows that the content really is taller than the viewport, even
        // though the scroll view's own bar is switched off.
        EXPECT_GT(controller.scrollView()->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(controller.overlayScrollBar()->canScroll());
    }

    // A list that fits turns scrolling off again.
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    // The list is copied before anything is deleted. The loop starts at index 2, so items 0 and 1
    // survive, which matches expectedHeight(2) below.
    const QList<PasteboardItem *> items = controller.itemsArray();
    for (int i = 2; i < items.size(); ++i)
        items.at(i)->deleteEntityIgnoringFiles(true);
    // The deletions are saved and waited on before fullReload, so the reload lists exactly the two
    // remaining items.
    context->saveAndWait();
    controller.fullReload();
    EXPECT_EQ(controller.panel()->height(), expectedHeight(2));
    EXPECT_FALSE(controller.scrollView()->scrollingEnabled());
    EXPECT_FALSE(controller.overlayScrollBar()->canScroll());
}

TEST_F(ShelfTest, EachPositionPlacesTheShelfOnItsSideAndHeight)
{
    defaults().setDisableAnimations(true);
    addItems(3);
    const QRect area = screenArea();
    HBDockWindowController &controller = shelf();
    // h and w are taken before any position change. Each row then expects the same height, and
    // only x and y vary with the setting.
    const int h = expectedHeight(3);
    const int w = controller.panel()->width();

    struct Row
    {
        const char *name;
        qint64 position;
        int x;
        int y; // -1: the y the shelf had
    };
    // These are the expected y values for each row. Top is moved down by topMargin. Middle centres
    // the shelf and is rounded. Bottom rests the shelf on the area's bottom. For a 0-based,
    // 900-point area and h = 150, middle = round(450 − 75) = 375 and bottom = 750.
    const int top = area.top() + HBDockWindowController::topMargin;
    const int middle = int(std::lround(area.top() + 0.5 * area.height() - 0.5 * h));
    const int bottom = area.top() + area.height() - h;
    // Right is the x that puts the shelf's right edge on the area's right edge. For example, with
    // a 1440-point area and a 200-point shelf, x = 1240.
    const int right = area.left() + area.width() - w;
    // Values outside 0–5 are tried as well. 9 lands on the right side and −1 on the left, and both
    // keep the y the shelf already had.
    const Row rows[] = {
        {"left top", 0, area.left(), top},
        {"left middle", 1, area.left(), middle},
        {"left bottom", 2, area.left(), bottom},
        {"right top", 3, right, top},
        {"right middle", 4, right, middle},
        {"right bottom", 5, right, bottom},
        {"unknown value: right side, y kept", 9, right, -1},
        {"negative value: left side, y kept", -1, area.left(), -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The y is read before the setting changes, because the two fallback rows expect the
        // shelf's previous y to be kept.
        const int yBefore = controller.panel()->y();
        defaults().setWindowPosition(row.position);
        const QRect frame = controller.panel()->geometry();
        EXPECT_EQ(frame.x(), row.x);
        EXPECT_EQ(frame.y(), row.y < 0 ? yBefore : row.y);
        EXPECT_EQ(frame.height(), h);
        // Every row also checks that changing the position leaves the shelf shown.
        EXPECT_TRUE(controller.isWindowVisible());
    }
}

TEST_F(ShelfTest, PositionChangeAnimatesAlongOneSideAndJumpsAcross)
{
    defaults().setDisableAnimations(false);
    defaults().setWindowPosition(0);
    addItems(2);
    HBDockWindowController &controller = shelf();
    ASSERT_TRUE(controller.isWindowVisible());
    // This is the left-top frame. The moves back to position 0 later are compared against it.
    const QRect top = controller.panel()->geometry();

    // 0 → 2: the same side, animated: the shelf is still near the top right after the change.
    controller.changeWindowPosition(2);
    EXPECT_EQ(controller.panel()->geometry(), top);
    // The bottom y for two rows is the area's top plus its height minus expectedHeight(2). The
    // slide is waited on until the panel gets there.
    const int bottomY = screenArea().top() + screenArea().height() - expectedHeight(2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller.panel()->y() == bottomY; }));

    // 2 → 0 → 3: to the other side it jumps at once.
    controller.changeWindowPosition(0);
    // Going back to 0 stays on the same side, so it animates. Waiting for it to end makes the
    // cross-side move start from the exact top frame.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller.panel()->geometry() == top; }));
    controller.changeWindowPosition(3);
    // This is checked without a wait, so the jump to 3 (right top) has already happened. It keeps
    // the top y and sets x to the area's right edge minus the shelf's width.
    EXPECT_EQ(controller.panel()->x(), screenArea().left() + screenArea().width() - top.width());
    EXPECT_EQ(controller.panel()->y(), top.y());

    // With animations off, a move along the side is immediate too.
    defaults().setDisableAnimations(true);
    // 5 is right bottom. Its y equals bottomY from the left-side slide, because the bottom y does
    // not depend on the side.
    controller.changeWindowPosition(5);
    EXPECT_EQ(controller.panel()->y(), bottomY);
}

TEST_F(ShelfTest, ShelfFoundAwayFromItsPlaceGoesThereWithoutSliding)
{
    defaults().setDisableAnimations(false);
    defaults().setWindowPosition(1);
    const QList<PasteboardItem *> items = addItems(3);
    HBDockWindowController &controller = shelf();
    ASSERT_TRUE(controller.isWindowVisible());
    const QRect place = controller.panel()->geometry();
    EXPECT_EQ(place.height(), expectedHeight(3)) << "the first show is in place at once";

    // The new window was put elsewhere (a window manager's own placement) before the first
    // reload at launch, an icon that finished loading, re-lays it out.
    controller.panel()->move(place.topLeft() - QPoint(0, 200));
    // A pending icon together with an IconChanged notification makes the shelf lay itself out
    // again. The check right after needs no wait: the shelf is already back at its place, so it
    // jumped rather than slid.
    items.at(0)->setIconIsPending(true);
    HBNotificationCenter::defaultCenter()->post(HBNotifications::IconChanged, items.at(0));
    EXPECT_EQ(controller.panel()->geometry(), place);

    // From its place, a change still slides.
    addItems(1);
    controller.fullReload();
    // Right after the reload the panel still has its old frame. The resize to four rows animates
    // away from there.
    EXPECT_EQ(controller.panel()->geometry(), place);
    // The middle y for four rows is round(area top + half the area height − half of
    // expectedHeight(4)). The slide is waited on until y reaches it.
    const int y
        = int(std::lround(screenArea().top() + 0.5 * screenArea().height() - 0.5 * expectedHeight(4)));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return controller.panel()->y() == y; }));
}

TEST_F(ShelfTest, ButtonsAndCornersFollowTheSide)
{
    defaults().setDisableAnimations(true);
    addItems(1);
    HBDockWindowController &controller = shelf();
    // The options bar's width is the basis for the right-end button's x, which is width − button
    // width − buttonMargin.
    const int width = controller.optionsView()->width();
    JVMagicalButton *settings = controller.settingsButton();
    JVMagicalButton *clear = controller.clearButton();

    // Position 1 is on the left side. Settings sits at the bar's right end, clear sits at its left
    // end, and neither view has curved corners.
    defaults().setWindowPosition(1);
    EXPECT_EQ(settings->x(), width - settings->width() - HBDockWindowController::buttonMargin);
    EXPECT_EQ(clear->x(), HBDockWindowController::buttonMargin);
    EXPECT_EQ(controller.contentView()->curvedCorners(), 0);
    EXPECT_EQ(controller.scrollView()->curvedCorners(), 0);

    // Position 4 is on the right side. The two buttons swap ends, and both views report
    // curvedCorners 1.
    defaults().setWindowPosition(4);
    EXPECT_EQ(settings->x(), HBDockWindowController::buttonMargin);
    EXPECT_EQ(clear->x(), width - clear->width() - HBDockWindowController::buttonMargin);
    EXPECT_EQ(controller.contentView()->curvedCorners(), 1);
    EXPECT_EQ(controller.scrollView()->curvedCorners(), 1);

    // The clear button shows only with items.
    EXPECT_FALSE(clear->isHidden());
    controller.itemsArray().first()->deleteEntityIgnoringFiles(true);
    HBObjectStore::shared()->defaultContext()->saveAndWait();
    // reloadData is enough for the clear button to follow the item count. The deletion is saved
    // and waited on before it.
    controller.reloadData();
    EXPECT_TRUE(clear->isHidden());
}

// The views never read the settings: the shelf hands them the window colour as its window
// is made and again whenever the setting changes.
TEST_F(ShelfTest, ViewsDrawWithTheWindowColourTheSettingHolds)
{
    // The colour is set before the shelf is made, so the first row checks the colours the window
    // was built with.
    defaults().setWindowColor(Qt::white);
    addItems(1);
    HBDockWindowController &controller = shelf();
    auto *label = controller.panel()->findChild<JVMagicalTextField *>();
    ASSERT_NE(label, nullptr);
    struct Row
    {
        QColor colour;
        QColor text;
        bool darkImages;
    };
    // The text colour follows the background: black at 0.9 alpha on light colours and white on
    // dark ones. The buttons' dark images go with the light backgrounds. The off-white row tests a
    // light colour other than pure white.
    const Row rows[] = {
        {Qt::white, QColor::fromRgbF(0, 0, 0, 0.9f), true}, // as the window was made
        {QColor(20, 30, 40), Qt::white, false},
        {QColor(0xf2, 0xf0, 0xe8), QColor::fromRgbF(0, 0, 0, 0.9f), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.colour.name().toStdString());
        defaults().setWindowColor(row.colour);
        // Every view is checked straight after the setter, with no event processing in between.
        EXPECT_EQ(controller.contentView()->backgroundColor(), row.colour);
        EXPECT_EQ(controller.overlayView()->backgroundColor(), row.colour);
        EXPECT_EQ(controller.settingsButton()->showsDarkImage(), row.darkImages);
        EXPECT_EQ(controller.clearButton()->showsDarkImage(), row.darkImages);
        EXPECT_EQ(label->textColor(), row.text);
        EXPECT_EQ(controller.tableView()->rowView()->titleColor(), row.text);
    }
}

TEST_F(ShelfTest, HotKeyHidingSurvivesReevaluationsUntilPressedAgain)
{
    defaults().setDisableAnimations(true);
    addItems(2);
    HBDockWindowController &controller = shelf();
    ASSERT_TRUE(controller.isWindowVisible()) << "a shelf with items shows at start";

    // A press from the automatic mode with items shown hides the shelf and records HiddenByUser.
    controller.handleHotKeyEvent();
    EXPECT_EQ(controller.windowState(), HBDockWindowController::HiddenByUser);
    EXPECT_FALSE(controller.isWindowVisible());

    // Re-evaluations keep it hidden.
    m_workspace.setFrontmostApplication(HBFakeWorkspace::application(QStringLiteral("org.example.Editor")));
    // A frontmost-application change and an explicit re-evaluation are two separate ways the shelf
    // decides its visibility again. Neither one lifts the user's hide.
    controller.hideWindowForActiveAppIfNeeded(true, true);
    EXPECT_FALSE(controller.isWindowVisible());

    // A direct show (a new item) shows it until the next re-evaluation.
    addItems(1);
    // The added-item notification shows the shelf and lists the third item. The mode stays
    // HiddenByUser, as the next application switch makes clear.
    HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem);
    EXPECT_TRUE(controller.isWindowVisible());
    EXPECT_EQ(controller.itemsArray().size(), 3);
    // Bringing another application forward re-evaluates visibility. The shelf hides again because
    // the mode never left HiddenByUser.
    m_workspace.setFrontmostApplication(HBFakeWorkspace::application(QStringLiteral("org.example.Viewer")));
    EXPECT_FALSE(controller.isWindowVisible());
    EXPECT_EQ(controller.windowState(), HBDockWindowController::HiddenByUser);

    // The second press brings back the automatic mode, which shows a shelf with items.
    controller.handleHotKeyEvent();
    EXPECT_EQ(controller.windowState(), HBDockWindowController::Automatic);
    EXPECT_TRUE(controller.isWindowVisible());

    // With the hot key switched off, pressing does nothing.
    defaults().setHotKeyEnabled(false);
    controller.handleHotKeyEvent();
    EXPECT_TRUE(controller.isWindowVisible());
    EXPECT_EQ(controller.windowState(), HBDockWindowController::Automatic);
}

TEST_F(ShelfTest, HotKeyOnAnEmptyHiddenShelfShowsItWithAHintUntilPressedAgain)
{
    defaults().setDisableAnimations(true);
    HBDockWindowController &controller = shelf();
    ASSERT_FALSE(controller.isWindowVisible());
    // A press on a hidden, empty shelf gives ShownByUser rather than Automatic. The automatic mode
    // hides an empty shelf, as the end of this test shows.
    controller.handleHotKeyEvent();
    EXPECT_EQ(controller.windowState(), HBDockWindowController::ShownByUser);
    EXPECT_TRUE(controller.isWindowVisible());
    // The hint is found by its object name. Its text must be the one the controller publishes for
    // an empty shelf.
    auto *hint = controller.panel()->findChild<QLabel *>(QStringLiteral("dropLabel"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), HBDockWindowController::emptyShelfHintText());
    EXPECT_TRUE(controller.isOverlayShown());

    // Another application in front, even an excluded one, keeps it: the user asked for it.
    HBAppExceptionManager::sharedManager().addBlackListedApp(
        HBBlacklistedApp::appWithName(QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), {}));
    m_workspace.setFrontmostApplication(HBFakeWorkspace::application(QStringLiteral("org.example.Editor")));
    EXPECT_TRUE(controller.isWindowVisible());

    // The second press hides the shelf and records HiddenByUser, with the excluded application
    // still in front.
    controller.handleHotKeyEvent();
    EXPECT_FALSE(controller.isWindowVisible());
    EXPECT_EQ(controller.windowState(), HBDockWindowController::HiddenByUser);

    // Shown empty again, its first item makes it automatic: emptied, it hides as before.
    controller.handleHotKeyEvent();
    // A press from HiddenByUser on an empty shelf gives ShownByUser again.
    ASSERT_EQ(controller.windowState(), HBDockWindowController::ShownByUser);
    m_workspace.setFrontmostApplication(HBFakeWorkspace::application(QStringLiteral("org.example.Viewer")));
    addItems(1);
    HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem);
    // The first item turns ShownByUser into Automatic. After that item is deleted, saved and
    // reloaded, the automatic rule hides the empty shelf.
    EXPECT_EQ(controller.windowState(), HBDockWindowController::Automatic);
    controller.itemsArray().first()->deleteEntityIgnoringFiles(true);
    HBObjectStore::shared()->defaultContext()->saveAndWait();
    controller.fullReload();
    EXPECT_FALSE(controller.isWindowVisible());
}

TEST_F(ShelfTest, TheSettingsMenusFirstEntryShowsAndHidesTheShelf)
{
    defaults().setDisableAnimations(true);
    // The entry works whatever the hot key's setting.
    defaults().setHotKeyEnabled(false);
    HBDockWindowController &controller = shelf();
    QMenu *menu = controller.settingsMenu();
    QAction *first = menu->actions().value(0);
    ASSERT_NE(first, nullptr);
    // The entry's title is set when the menu is about to show. The helper therefore emits
    // aboutToShow before reading the title, as opening the menu would.
    const auto titleWhenOpened = [&] {
        Q_EMIT menu->aboutToShow();
        return first->text();
    };
    EXPECT_EQ(titleWhenOpened(), QStringLiteral("Show Shelf"));
    // Each trigger flips the shelf's visibility, and the next opening of the menu shows the
    // opposite title.
    first->trigger();
    EXPECT_TRUE(controller.isWindowVisible()) << "an empty shelf shows too";
    EXPECT_EQ(titleWhenOpened(), QStringLiteral("Hide Shelf"));
    first->trigger();
    EXPECT_FALSE(controller.isWindowVisible());
    EXPECT_EQ(titleWhenOpened(), QStringLiteral("Show Shelf"));
}

TEST_F(ShelfTest, ForcedVisibilityReturnsToThePreviousModeEvenWhenResetTwice)
{
    defaults().setDisableAnimations(true);
    addItems(1);
    HBDockWindowController &controller = shelf();
    // The test starts from HiddenByUser, so that the mode to return to is not the automatic one.
    controller.handleHotKeyEvent();
    ASSERT_EQ(controller.windowState(), HBDockWindowController::HiddenByUser);

    HBNotificationCenter::defaultCenter()->post(HBNotifications::ForceShowWindow);
    EXPECT_TRUE(controller.isWindowVisible());
    // Re-evaluations keep a forced shelf visible.
    controller.hideWindowForActiveAppIfNeeded(true, true);
    EXPECT_TRUE(controller.isWindowVisible());

    // The reset is posted twice. The second one finds nothing forced to undo and must still leave
    // both the state and the saved previous state at HiddenByUser.
    for (int reset = 0; reset < 2; ++reset) {
        SCOPED_TRACE(reset);
        HBNotificationCenter::defaultCenter()->post(HBNotifications::ResetForceWindow);
        EXPECT_EQ(controller.windowState(), HBDockWindowController::HiddenByUser);
        EXPECT_EQ(controller.previousWindowState(), HBDockWindowController::HiddenByUser);
        EXPECT_FALSE(controller.isWindowVisible());
    }

    // From the automatic mode, an empty forced shelf hides when the pane goes away.
    controller.handleHotKeyEvent();
    ASSERT_EQ(controller.windowState(), HBDockWindowController::Automatic);
    controller.itemsArray().first()->deleteEntityIgnoringFiles(true);
    HBObjectStore::shared()->defaultContext()->saveAndWait();
    controller.reloadData();
    controller.forceShowWindow();
    EXPECT_TRUE(controller.isWindowVisible());
    controller.resetForceShowWindow();
    EXPECT_FALSE(controller.isWindowVisible());
    EXPECT_EQ(controller.windowState(), HBDockWindowController::Automatic);
}

TEST_F(ShelfTest, NonForcedHidesAreRefusedWithItemsOrDuringADrag)
{
    defaults().setDisableAnimations(true);
    HBDockWindowController &controller = shelf();

    // A force followed by a reset leaves the empty shelf hidden. This is the starting point for
    // the drag checks.
    controller.forceShowWindow();
    controller.resetForceShowWindow();
    ASSERT_FALSE(controller.isWindowVisible());

    // During a drag an empty shelf stays.
    controller.setDragging(true);
    controller.actuallyShowWindow();
    controller.actuallyHideWindow();
    controller.hideWindowForActiveAppIfNeeded(true, false);
    EXPECT_TRUE(controller.isWindowVisible());
    controller.setDragging(false);
    controller.hideWindowForActiveAppIfNeeded(true, false);
    EXPECT_FALSE(controller.isWindowVisible());

    // With items it stays too; a forced hide still hides.
    addItems(1);
    controller.fullReload();
    // With an item listed, this hide is refused. Passing true as the first argument is what makes
    // the hide go through.
    controller.actuallyHideWindow(false, true);
    EXPECT_TRUE(controller.isWindowVisible());
    controller.actuallyHideWindow(true);
    EXPECT_FALSE(controller.isWindowVisible());
}

TEST_F(ShelfTest, ExcludedFrontmostApplicationHidesAndKelvoraInFrontDoesNot)
{
    defaults().setDisableAnimations(true);
    HBAppExceptionManager::sharedManager().addBlackListedApp(
        HBBlacklistedApp::appWithName(QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), {}));
    addItems(1);
    HBDockWindowController &controller = shelf();
    ASSERT_TRUE(controller.isWindowVisible());

    // The excluded application in front hides the shelf, and the mode stays Automatic.
    m_workspace.setFrontmostApplication(HBFakeWorkspace::application(QStringLiteral("org.example.Editor")));
    EXPECT_FALSE(controller.isWindowVisible());
    EXPECT_EQ(controller.windowState(), HBDockWindowController::Automatic);

    m_workspace.setFrontmostApplication(HBFakeWorkspace::application(HBWorkspace::ownBundleIdentifier()));
    EXPECT_TRUE(controller.isWindowVisible()) << "Kelvora in front: the default step";

    // Inverted list: only listed applications show the shelf.
    defaults().setWindowHidingBehavior(1);
    m_workspace.setFrontmostApplication(HBFakeWorkspace::application(QStringLiteral("org.example.Viewer")));
    EXPECT_FALSE(controller.isWindowVisible());
    m_workspace.setFrontmostApplication(HBFakeWorkspace::application(QStringLiteral("org.example.Editor")));
    EXPECT_TRUE(controller.isWindowVisible());
}

TEST_F(ShelfTest, HidingRestoresTheWindowAlphaAfterTheFade)
{
    defaults().setDisableAnimations(false);
    defaults().setWindowAlpha(0.7);
    addItems(1);
    HBDockWindowController &controller = shelf();
    // Opacity is compared within 0.01, because the fade's steps need not land exactly on 0.7.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return qAbs(controller.panel()->windowOpacity() - 0.7) < 0.01; }));

    // During the fade-out the panel still counts as visible. Once it is hidden, its opacity reads
    // the setting again rather than the fade's end value.
    controller.actuallyHideWindow(true, true);
    EXPECT_TRUE(controller.isWindowVisible()) << "fading out";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !controller.isWindowVisible(); }));
    EXPECT_NEAR(controller.panel()->windowOpacity(), 0.7, 0.01);

    // The next show fades in to the setting, and a later change of it applies at once.
    controller.actuallyShowWindowAnimated(true);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return qAbs(controller.panel()->windowOpacity() - 0.7) < 0.01; }));
    // (The wait above may end in the fade's last steps: a fade in progress then ends at the
    // new value instead.)
    defaults().setWindowAlpha(0.9);
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return qAbs(controller.panel()->windowOpacity() - 0.9) < 0.01; }));

    // A show during the fade-out keeps the shelf, at its opacity.
    controller.actuallyHideWindow(true, true);
    controller.actuallyShowWindowAnimated(true);
    ASSERT_TRUE(TestSupport::waitUntil([] { return HBAnimationRunner::isIdle(); }));
    EXPECT_TRUE(controller.isWindowVisible());
    EXPECT_NEAR(controller.panel()->windowOpacity(), 0.9, 0.01);
}

TEST_F(ShelfTest, ArrowStaysStillWithAnimationsOff)
{
    defaults().setDisableAnimations(true);
    HBDockWindowController &controller = shelf();
    controller.forceShowWindow();
    EXPECT_TRUE(controller.isOverlayShown());
    EXPECT_FALSE(controller.isArrowTimerActive());
    EXPECT_EQ(controller.arrowImageView()->geometry(), controller.originalArrowFrame());
    // Without animations the overlay is in place at once.
    EXPECT_TRUE(controller.optionsView()->isHidden());
    // Calling showOverlay again on an overlay already shown does not start the timer either.
    controller.showOverlay();
    EXPECT_FALSE(controller.isArrowTimerActive());
}

TEST_F(ShelfTest, SettingsMenuHasPositionsPreferencesAndQuit)
{
    defaults().setDisableAnimations(true);
    defaults().setWindowPosition(4);
    HBDockWindowController &controller = shelf();
    QMenu *positions = controller.windowPositionMenu();
    ASSERT_NE(positions, nullptr);
    // There are six entries, one for each position 0–5, each carrying its position in data(). Only
    // the entry for the current position, 4, is checked.
    ASSERT_EQ(positions->actions().size(), 6);
    for (QAction *action : positions->actions())
        EXPECT_EQ(action->isChecked(), action->data().toLongLong() == 4) << qPrintable(action->text());

    // Choosing an entry moves the shelf and checks it.
    positions->actions().at(0)->trigger();
    EXPECT_EQ(defaults().windowPosition(), 0);
    EXPECT_TRUE(positions->actions().at(0)->isChecked());
    EXPECT_EQ(controller.panel()->x(), screenArea().left());
    EXPECT_TRUE(controller.isWindowVisible()) << "shown after a position change, even empty";

    QStringList titles;
    QAction *preferences = nullptr;
    for (QAction *action : controller.settingsMenu()->actions()) {
        titles.append(action->text());
        if (action->text() == QStringLiteral("Preferences…"))
            preferences = action;
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Quit"))) << qPrintable(titles.join(u','));
    ASSERT_NE(preferences, nullptr);
    // This counts the OpenPreferences notifications posted while the entry is triggered. Exactly
    // one is expected.
    int opened = 0;
    QObject::connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted,
        [&](const QString &name, QObject *) { opened += name == HBNotifications::OpenPreferences; });
    preferences->trigger();
    EXPECT_EQ(opened, 1);

    // The settings button pops the menu up.
    QTest::mouseClick(controller.settingsButton(), Qt::LeftButton);
    EXPECT_TRUE(controller.settingsMenu()->isVisible());
    controller.settingsMenu()->close();
}

TEST_F(ShelfTest, ReloadsKeepTheSelectionAndAnnounceRowsPrecisely)
{
    defaults().setDisableAnimations(true);
    const QList<PasteboardItem *> items = addItems(3);
    HBDockWindowController &controller = shelf();
    // The tester checks every model signal for consistency and fails the test at once on any
    // violation.
    QAbstractItemModelTester tester(
        controller.itemsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    int resets = 0;
    QObject::connect(controller.itemsModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });

    // Row 1 is selected and its icon is then marked pending. After the refresh the selection is
    // kept, and the row's picture alpha reads 0.8.
    controller.tableView()->selectionModel()->select(
        controller.itemsModel()->index(1), QItemSelectionModel::ClearAndSelect);
    items.at(1)->setIconIsPending(true);
    HBNotificationCenter::defaultCenter()->post(HBNotifications::IconChanged, items.at(1));
    EXPECT_TRUE(controller.tableView()->selectionModel()->isSelected(controller.itemsModel()->index(1)));
    EXPECT_DOUBLE_EQ(
        controller.itemsModel()->index(1).data(HBShelfItemModel::PictureAlphaRole).toDouble(), 0.8);

    // A new first item: inserted above, the selection moves with its row.
    PasteboardItem *first = PasteboardItem::create();
    first->setTitle(QString());
    first->setOrder(-1);
    HBObjectStore::shared()->defaultContext()->saveAndWait();
    HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem, first);
    ASSERT_EQ(controller.itemsArray().size(), 4);
    EXPECT_EQ(controller.itemsArray().first(), first);
    EXPECT_EQ(controller.itemsModel()->index(0).data().toString(), QStringLiteral("<No Title>"));
    // The old row 1 is now row 2, and the insert is carried out with no model reset.
    EXPECT_TRUE(controller.tableView()->selectionModel()->isSelected(controller.itemsModel()->index(2)));
    EXPECT_EQ(resets, 0);
}

// A reload that can't read the store's list leaves the rows as they were: a failed read is
// not an empty store.
TEST_F(ShelfTest, ReloadThatCannotReadTheListKeepsTheRows)
{
    defaults().setDisableAnimations(true);
    addItems(3);
    HBDockWindowController &controller = shelf();
    ASSERT_EQ(controller.itemsModel()->rowCount(), 3);
    // The list is read through its index: damaged, it can't be read any more.
    StoreTestSupport::overwriteRootPage(HBPaths::storeFile(), QStringLiteral("PasteboardItem_order"));
    HBObjectStore::shared()->releaseCachedMemory();
    QString error;
    HBObjectStore::shared()->defaultContext()->fetchItemIDs(&error);
    ASSERT_FALSE(error.isEmpty());

    // The notification carries no item, so the shelf reads its list again. The failed read must
    // leave all three rows in place and the shelf visible.
    HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem, nullptr);
    EXPECT_EQ(controller.itemsModel()->rowCount(), 3);
    EXPECT_TRUE(controller.isWindowVisible());
}

TEST_F(ShelfTest, PictureChangeRedrawsItsRowAloneAtOnce)
{
    defaults().setDisableAnimations(true);
    HBDockWindowController &controller = shelf();
    const int rowPitch = controller.tableView()->rowHeight() + controller.tableView()->intercellSpacing();
    // More items are added than fit on screen, so the list scrolls and the scroll position can be
    // checked for being kept.
    const QList<PasteboardItem *> items = addItems(screenArea().height() / rowPitch + 5);
    controller.fullReload();
    HBShelfItemModel *model = controller.itemsModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QScrollBar *scrollBar = controller.scrollView()->verticalScrollBar();
    // The list is scrolled three rows down and row 4 is selected. Both must be found unchanged
    // after the picture update.
    ASSERT_GT(scrollBar->maximum(), 3 * rowPitch);
    scrollBar->setValue(3 * rowPitch);
    controller.tableView()->selectionModel()->select(model->index(4), QItemSelectionModel::ClearAndSelect);

    QList<std::pair<int, int>> changedRows;
    int otherChanges = 0;
    QObject::connect(
        model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &first, const QModelIndex &last) {
            changedRows.append({first.row(), last.row()});
        });
    // Any reset, layout change, insert, removal or move counts as an other change. A picture
    // update must cause none of them.
    const auto countOther = [&] { ++otherChanges; };
    QObject::connect(model, &QAbstractItemModel::modelReset, countOther);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, countOther);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, countOther);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, countOther);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, countOther);

    // An item the list doesn't hold reads the list again; one no longer in the store adds,
    // removes and moves no row.
    PasteboardItem *stranger = PasteboardItem::create();
    // The stranger is created and then deleted, so it is in neither the list nor the store. Its
    // notification must leave the rows unchanged, and any dataChanged it caused is cleared before
    // the real update.
    stranger->deleteEntityIgnoringFiles(true);
    HBNotificationCenter::defaultCenter()->post(HBNotifications::IconChanged, stranger);
    EXPECT_EQ(otherChanges, 0);
    EXPECT_EQ(model->rowCount(), items.size());
    changedRows.clear();

    const int row = 5;
    QImage red(256, 256, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // A solid red 256 × 256 icon on row 5 must produce exactly one dataChanged, covering rows 5 to
    // 5.
    items.at(row)->setIconImage(red);
    HBNotificationCenter::defaultCenter()->post(HBNotifications::IconChanged, items.at(row));
    EXPECT_EQ(changedRows, (QList<std::pair<int, int>>{{row, row}}));
    EXPECT_EQ(otherChanges, 0);
    EXPECT_EQ(scrollBar->value(), 3 * rowPitch);
    EXPECT_EQ(controller.tableView()->selectionModel()->selectedIndexes(), QModelIndexList{model->index(4)});

    // The list shows the new picture at once, and its neighbours keep theirs.
    const QImage shown = controller.tableView()->grab().toImage();
    const auto pictureCentre = [&](int r) {
        const QRect rect = controller.tableView()->visualRect(model->index(r));
        return shown.pixelColor(rect.center().x(), rect.y() + 6 + 18);
    };
    // Only row 5 reads red. Its neighbours, rows 4 and 6, do not.
    EXPECT_EQ(pictureCentre(row), QColor(Qt::red));
    EXPECT_NE(pictureCentre(row - 1), QColor(Qt::red));
    EXPECT_NE(pictureCentre(row + 1), QColor(Qt::red));
}
