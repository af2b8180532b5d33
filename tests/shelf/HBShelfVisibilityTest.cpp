// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf's visibility rules, without any window.
#include "HBShelfVisibility.h"
#include "HBDropHideGate.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Step = HBShelfVisibility::Step;
using State = HBShelfVisibility::WindowState;

} // namespace

TEST(ShelfVisibility, ReevaluationFollowsTheModeTheListAndTheExceptionList)
{
    // Each row gives a window state, whether the list has items, whether the current application
    // is excluded, and the Step that reevaluation must return. In the table, a Step's second
    // member is true just for the hides the rows call forced, and its third carries the animation.
    struct Row
    {
        const char *name;
        State state;
        bool hasItems;
        bool excluded;
        Step step;
    };
    // Hides animated, shows following forceAnimation: (animated, forceAnimation) = (true, false).
    const Row table[] = {
        {"automatic with items shows", State::Automatic, true, false, {Step::Show, false, false}},
        {"automatic and empty hides, not forced", State::Automatic, false, false, {Step::Hide, false, true}},
        {"excluded application hides, forced", State::Automatic, true, true, {Step::Hide, true, true}},
        {"hidden by the user hides, forced", State::HiddenByUser, true, false, {Step::Hide, true, true}},
        {"hidden by the user wins over the list", State::HiddenByUser, false, true, {Step::Hide, true, true}},
        {"forced visible shows when empty", State::ForcedVisible, false, false, {Step::Show, false, false}},
        {"forced visible shows when excluded", State::ForcedVisible, true, true, {Step::Show, false, false}},
        {"shown by the user shows when empty", State::ShownByUser, false, false, {Step::Show, false, false}},
        {"shown by the user wins over the list", State::ShownByUser, false, true, {Step::Show, false, false}},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        // A fresh object per row keeps one row's state out of the next. The empty callback is
        // never counted in these checks.
        HBShelfVisibility visibility([] {});
        // Each non-automatic state is reached through the public calls. A hot key over a visible
        // shelf hides it, forceShow forces it, and a hot key over a hidden empty shelf leaves it
        // shown by the user.
        if (row.state == State::HiddenByUser)
            visibility.hotKeyPressed(true);
        else if (row.state == State::ForcedVisible)
            visibility.forceShow();
        else if (row.state == State::ShownByUser)
            visibility.hotKeyPressed(false, false);
        // Asserting the state first keeps a failed transition from showing up as a wrong
        // reevaluation.
        ASSERT_EQ(visibility.windowState(), row.state);
        EXPECT_EQ(visibility.reevaluation(row.hasItems, row.excluded, true, false), row.step);
    }
    // forceAnimation animates the show of a shelf with items.
    HBShelfVisibility visibility([] {});
    // A new object starts Automatic. With animation off but forceAnimation on, the show still
    // animates.
    EXPECT_EQ(visibility.reevaluation(true, false, false, true), (Step{Step::Show, false, true}));
}

TEST(ShelfVisibility, HidesAreRefusedWithItemsOrDuringADragUnlessForced)
{
    HBShelfVisibility visibility([] {});
    // allowsHide takes whether the hide is forced, then whether the list has items. An unforced
    // hide is refused with items; a forced one goes through.
    EXPECT_TRUE(visibility.allowsHide(false, false));
    EXPECT_FALSE(visibility.allowsHide(false, true));
    EXPECT_TRUE(visibility.allowsHide(true, true));
    // While dragging, even an empty shelf refuses an unforced hide.
    visibility.setDragging(true);
    EXPECT_FALSE(visibility.allowsHide(false, false));
    EXPECT_TRUE(visibility.allowsHide(true, false));
}

TEST(ShelfVisibility, EveryHideWaitsForADropInFlightThenReevaluatesOnce)
{
    int reevaluations = 0;
    HBShelfVisibility visibility([&] { ++reevaluations; });
    // Between dropStarted and dropEnded the gate holds back every hide. The test waits for the
    // callback after the drop ends, then checks that it ran exactly once.
    visibility.hideGate()->dropStarted();
    EXPECT_FALSE(visibility.allowsHide(true, false)) << "a forced hide waits too";
    EXPECT_FALSE(visibility.allowsHide(false, false));
    visibility.hideGate()->dropEnded();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reevaluations > 0; }));
    EXPECT_EQ(reevaluations, 1);
    EXPECT_TRUE(visibility.allowsHide(false, false));
}

TEST(ShelfVisibility, HotKeyAndForcedVisibilityReturnToThePreviousMode)
{
    HBShelfVisibility visibility([] {});
    // hotKeyPressed returns true when the press hides the shelf.
    EXPECT_TRUE(visibility.hotKeyPressed(true)) << "a visible shelf hides";
    EXPECT_EQ(visibility.windowState(), State::HiddenByUser);

    // forceShow records the mode it replaced. resetForceShow restores that mode once, and returns
    // false when no force is on.
    visibility.forceShow();
    EXPECT_EQ(visibility.windowState(), State::ForcedVisible);
    EXPECT_EQ(visibility.previousWindowState(), State::HiddenByUser);
    EXPECT_TRUE(visibility.resetForceShow());
    EXPECT_EQ(visibility.windowState(), State::HiddenByUser);
    EXPECT_FALSE(visibility.resetForceShow());
    EXPECT_EQ(visibility.windowState(), State::HiddenByUser) << "a second reset changes nothing";

    // On a hidden shelf the press returns false and gives the shelf back to automatic
    // re-evaluation.
    EXPECT_FALSE(visibility.hotKeyPressed(false)) << "a hidden shelf is re-evaluated";
    EXPECT_EQ(visibility.windowState(), State::Automatic);
}

// A reset ends only a force that is still on: the user's hot key meanwhile, or a reset
// arriving late, never brings back the mode from before the force.
TEST(ShelfVisibility, AResetEndsOnlyAForceStillOn)
{
    struct Row
    {
        const char *name;
        QList<char> steps; // f: force, r: reset, h: hot key over a visible shelf
        State expected;
    };
    const Row rows[] = {
        {"a late reset after the user hid the shelf", {'f', 'r', 'h', 'r'}, State::HiddenByUser},
        {"the user hid the forced shelf", {'f', 'h', 'r'}, State::HiddenByUser},
        {"two forces, one reset", {'f', 'f', 'r'}, State::Automatic},
        {"a reset without a force", {'h', 'r'}, State::HiddenByUser},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HBShelfVisibility visibility([] {});
        // Trace for "f, f, r": the first force records Automatic and the second leaves that record
        // alone. So the reset returns to Automatic rather than to ForcedVisible.
        for (char step : row.steps) {
            if (step == 'f')
                visibility.forceShow();
            else if (step == 'r')
                visibility.resetForceShow();
            else
                visibility.hotKeyPressed(true);
        }
        EXPECT_EQ(visibility.windowState(), row.expected);
    }
}

TEST(ShelfVisibility, AnEmptyShelfShownByTheUserStaysUntilHiddenOrGivenItems)
{
    HBShelfVisibility visibility([] {});
    // The first argument is whether the shelf is visible, the second whether the list has items. A
    // press over a hidden empty shelf gives ShownByUser, which keeps the shelf up while it is
    // empty.
    EXPECT_FALSE(visibility.hotKeyPressed(false, false)) << "a hidden empty shelf is re-evaluated";
    EXPECT_EQ(visibility.windowState(), State::ShownByUser);
    EXPECT_TRUE(visibility.hotKeyPressed(true, false)) << "the next press hides it";
    EXPECT_EQ(visibility.windowState(), State::HiddenByUser);
    EXPECT_FALSE(visibility.hotKeyPressed(false, true)) << "with items the mode is automatic";
    EXPECT_EQ(visibility.windowState(), State::Automatic);

    // Items that arrive end it, also behind forced visibility.
    visibility.hotKeyPressed(false, false);
    visibility.itemsArrived();
    EXPECT_EQ(visibility.windowState(), State::Automatic);
    EXPECT_EQ(visibility.reevaluation(false, false, true, false), (Step{Step::Hide, false, true}))
        << "emptied again, it hides as an automatic shelf does";
    visibility.hotKeyPressed(false, false);
    // Items that arrive while the shelf is forced clear the mode saved under the force. So the
    // reset lands on Automatic, not on ShownByUser.
    visibility.forceShow();
    visibility.itemsArrived();
    visibility.resetForceShow();
    EXPECT_EQ(visibility.windowState(), State::Automatic);
}
