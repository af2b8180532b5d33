// SPDX-License-Identifier: GPL-3.0-or-later
// The switch: clicks, silent changes, persistence, the disabled state and the
// accessibility press action.
#include "YKSwitchView.h"

#include "HBUserDefaults.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a shown switch named "abc" whose state-change block appends every reported state
// to calls, plus a spy on its triggered signal.
class SwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key "Switch_abc" that the persistence tests look for comes from this name.
        view.setObjectName(QStringLiteral("abc"));
        // The block also checks that the sender is the fixture's own view, and it records states
        // in the order they are reported, which the list comparisons in the tests depend on.
        view.setStateDidChangeBlock([this](YKSwitchView *sender, bool on) {
            EXPECT_EQ(sender, &view);
            calls.append(on);
        });
        // Clicks and grabs need a mapped window, so every test starts only after the view is
        // exposed.
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // A finished slide, or none at all, counts as settled.
    bool settled() const { return !view.isAnimating(); }
    // Both the handle and the background must sit at their off frames, which is where a finished
    // change to off leaves them.
    bool atOffFrames() const
    {
        return view.handleFrame() == view.handleOffFrame()
            && view.backgroundFrame() == view.backgroundOffFrame();
    }

    // Members are built in declaration order, so the view exists before the spy below takes its
    // address.
    YKSwitchView view{HBUserDefaults::standardUserDefaults()};
    QList<bool> calls;
    QSignalSpy triggered{&view, &YKSwitchView::triggered};
};

} // namespace

// The view starts on and at rest. For a width W = 50 the off background starts at x = -47, the off
// handle at -3, and the on handle ends 3 past the right edge.
TEST_F(SwitchTest, StartsOnWithTheFramesOfTheTable)
{
    EXPECT_TRUE(view.isOn());
    const int W = view.width();
    EXPECT_EQ(view.handleOffFrame().x(), -3);
    EXPECT_EQ(view.backgroundOffFrame().x(), 3 - W);
    EXPECT_EQ(view.backgroundOnFrame().x(), 0);
    EXPECT_EQ(view.handleOnFrame().x(), W - view.handleOnFrame().width() + 3);
    EXPECT_EQ(view.handleFrame(), view.handleOnFrame());
    EXPECT_EQ(view.backgroundFrame(), view.backgroundOnFrame());
    EXPECT_TRUE(calls.isEmpty());
}

// A click flips isOn at once, but the block and triggered wait for the slide to end, which must
// take under a second.
TEST_F(SwitchTest, ClickSlidesOffThenNotifiesOnce)
{
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_FALSE(view.isOn());
    EXPECT_TRUE(view.isAnimating());
    EXPECT_TRUE(calls.isEmpty()) << "the change reports when the slide is done";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(atOffFrames());
    EXPECT_EQ(calls, QList<bool>{false});
    ASSERT_EQ(triggered.count(), 1);
    // The first emission's first argument is the new state.
    EXPECT_EQ(triggered.at(0).at(0).toBool(), false);
    // Persistence is off by default, so the defaults object gains no key.
    EXPECT_FALSE(HBUserDefaults::standardUserDefaults().value(QStringLiteral("Switch_abc")).isValid())
        << "nothing is stored without persistence";
}

TEST_F(SwitchTest, SetOnIsSilent)
{
    // With the default arguments, setOn also reports nothing, since calls is still empty after
    // both changes.
    view.setOn(false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settled(); }));
    EXPECT_TRUE(atOffFrames());
    view.setPersistValue(true);
    // Even with persistence on, a change with false as its third argument is neither reported nor
    // stored.
    view.setOn(true, true, false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settled(); }));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_FALSE(HBUserDefaults::standardUserDefaults().value(QStringLiteral("Switch_abc")).isValid());
}

// The second change comes before the first has finished. Both are still reported, false then true,
// and the handle ends at its on frame.
TEST_F(SwitchTest, ChangeDuringASlideReportsBothInOrder)
{
    view.setOn(false, false);
    view.setOn(true, false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (QList<bool>{false, true}));
    EXPECT_EQ(view.handleFrame(), view.handleOnFrame());
}

TEST_F(SwitchTest, PersistenceStoresUnderTheIdentifierKey)
{
    // Persistence is turned on before the click, so the new state, false, is written under the
    // key.
    view.setPersistValue(true);
    QTest::mouseClick(&view, Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(view.defaultsKey(), QStringLiteral("Switch_abc"));
    const QVariant stored = HBUserDefaults::standardUserDefaults().value(QStringLiteral("Switch_abc"));
    ASSERT_TRUE(stored.isValid());
    EXPECT_FALSE(stored.toBool());

    // Another switch with the same identifier takes the stored state when it starts to
    // persist, silently and without a slide.
    YKSwitchView other{HBUserDefaults::standardUserDefaults()};
    // The second switch gets the same key through setIdentifier rather than through its object
    // name.
    other.setIdentifier(QStringLiteral("abc"));
    QSignalSpy otherTriggered(&other, &YKSwitchView::triggered);
    EXPECT_TRUE(other.isOn());
    other.setPersistValue(true);
    // Turning persistence on reads the stored false and applies it at once: no slide and no
    // triggered.
    EXPECT_FALSE(other.isOn());
    EXPECT_FALSE(other.isAnimating());
    EXPECT_EQ(other.handleFrame(), other.handleOffFrame());
    EXPECT_EQ(otherTriggered.count(), 0);
}

TEST_F(SwitchTest, WithoutAnIdentifierNothingIsStored)
{
    YKSwitchView anonymous{HBUserDefaults::standardUserDefaults()};
    // Duration 0 makes the change finish immediately, so there is nothing to wait for.
    anonymous.setAnimationDuration(0);
    anonymous.setPersistValue(true);
    anonymous.setOn(false, false);
    EXPECT_TRUE(anonymous.defaultsKey().isEmpty());
    EXPECT_FALSE(HBUserDefaults::standardUserDefaults().value(QStringLiteral("Switch_")).isValid());
}

// This switch is built without a defaults object. It neither reads nor writes the shared defaults,
// and it ignores their disableAnimations flag.
TEST_F(SwitchTest, WithoutASettingsObjectNothingIsStoredOrRead)
{
    HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    defaults.setValue(QStringLiteral("Switch_loose"), false);
    defaults.setDisableAnimations(true);

    YKSwitchView loose;
    loose.setIdentifier(QStringLiteral("loose"));
    loose.setPersistValue(true);
    // The stored false is ignored, so the switch stays on.
    EXPECT_TRUE(loose.isOn()) << "the stored state is not read";

    defaults.setValue(QStringLiteral("Switch_loose"), true);
    loose.setOn(false, false, true);
    EXPECT_TRUE(loose.isAnimating()) << "disableAnimations is not seen";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !loose.isAnimating(); }));
    // The true written at 286 is still there after the change.
    EXPECT_TRUE(defaults.value(QStringLiteral("Switch_loose")).toBool()) << "the change is not stored";
}

TEST_F(SwitchTest, ZeroDurationChangesJumpAndReportAtOnce)
{
    struct Row
    {
        const char *name;
        int duration;
        bool disableAnimations;
    };
    // A change jumps at once in both rows: a duration of 0, or a duration of 100 with animations
    // disabled in the shared defaults.
    for (const Row &row : {Row{"duration 0", 0, false}, Row{"animations disabled", 100, true}}) {
        SCOPED_TRACE(row.name);
        HBUserDefaults::standardUserDefaults().setDisableAnimations(row.disableAnimations);
        view.setAnimationDuration(row.duration);
        // Each row first returns the switch to on silently and clears calls, so only the change
        // under test is seen.
        view.setOn(true, true, false);
        calls.clear();

        view.setOn(false, false, true);
        EXPECT_FALSE(view.isAnimating());
        EXPECT_TRUE(atOffFrames());
        EXPECT_EQ(calls, QList<bool>{false});
    }
}

TEST_F(SwitchTest, DisabledSwitchIsHalfOpaqueAndIgnoresClicks)
{
    // Drawn over the window background, half opacity shows as the halfway colour between
    // the enabled drawing and the background.
    const QPoint track(4, 16); // left of the "ON" label
    const QColor background = view.palette().color(QPalette::Window);
    const auto colourAt = [&](const QPoint &point) { return view.grab().toImage().pixelColor(point); };
    const QColor enabled = colourAt(track);
    // Green exceeding red by more than 40 shows that the sample is on the coloured on track.
    ASSERT_GT(enabled.green(), enabled.red() + 40) << "the green of the on track";

    view.setEnabled(false);
    EXPECT_EQ(view.opacity(), 0.5);
    const QColor disabled = colourAt(track);
    // For example, an enabled green of 200 over a background of 240 should read about 220, within
    // 4 either way.
    EXPECT_NEAR(disabled.red(), (enabled.red() + background.red()) / 2, 4);
    EXPECT_NEAR(disabled.green(), (enabled.green() + background.green()) / 2, 4);
    EXPECT_NEAR(disabled.blue(), (enabled.blue() + background.blue()) / 2, 4);

    QTest::mouseClick(&view, Qt::LeftButton);
    view.accessibilityPress();
    // Anything queued by the click or the press runs here, before the state is checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settled(); }));
    EXPECT_TRUE(view.isOn());
    EXPECT_TRUE(calls.isEmpty());

    view.setEnabled(true);
    EXPECT_EQ(view.opacity(), 1.0);
    // Enabling again gives back exactly the original pixel.
    EXPECT_EQ(colourAt(track), enabled);
}

// The press action is the only action offered, and the accessible checked state follows isOn.
TEST_F(SwitchTest, AccessibilityPressNamesThePreviousStateAndToggles)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    EXPECT_TRUE(accessible->state().checked);

    actions->doAction(QAccessibleActionInterface::pressAction());
    // Right after the press, the accessible name still names the state before it, "On", while isOn
    // is already false. The block reports only once the change completes.
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Switch View: On"));
    EXPECT_FALSE(view.isOn());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QList<bool>{false});
    EXPECT_FALSE(accessible->state().checked);
}
