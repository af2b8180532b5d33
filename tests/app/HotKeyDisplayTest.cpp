// SPDX-License-Identifier: GPL-3.0-or-later
// The global hot key on a real X server: xdotool presses the combinations through XTest,
// as a keyboard would, whatever window has the focus.
#include "AppBackgroundServices.h"
#include "HBPreferencesOpener.h"
#include "HBShortcutRecorder.h"
#include "HBUserDefaults.h"
#include "NVHotKeyHelper.h"
#include "TestSupport.h"
#include "x11/X11HotKeyService.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

using M = HBHotKeyService;
const HBKeyCombo controlAltK{HBKeyCombo::ControlFlag | HBKeyCombo::OptionFlag, 107};
const HBKeyCombo controlAltJ{HBKeyCombo::ControlFlag | HBKeyCombo::OptionFlag, 106};

bool press(const QStringList &keys)
{
    return TestSupport::playXdotool(QStringList{QStringLiteral("key")} + keys);
}

class HotKeyDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::onDisplay())
            GTEST_SKIP() << "needs the X display of the display test group";
        auto service = std::make_unique<X11HotKeyService>();
        ASSERT_TRUE(service->isConnected());
        helper = std::make_unique<NVHotKeyHelper>(std::move(service));
        helper->setPressedBlock([this](quint64 id) { pressed.push_back(id); });
        helper->setReleasedBlock([this](quint64 id) { released.push_back(id); });
    }

    std::unique_ptr<NVHotKeyHelper> helper;
    std::vector<quint64> pressed;
    std::vector<quint64> released;
};

TEST_F(HotKeyDisplayTest, TheRegisteredCombinationRunsThePressedBlockInEveryLockState)
{
    const quint64 id = helper->registerHotKey(controlAltK);
    ASSERT_EQ(id, 1u);
    struct Row
    {
        const char *name;
        QStringList locks; // toggled on before the press and off after it
    };
    const Row rows[] = {
        {"no lock", {}},
        {"Num Lock", {QStringLiteral("Num_Lock")}},
        {"Caps Lock", {QStringLiteral("Caps_Lock")}},
        {"both", {QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = pressed.size();
        if (!row.locks.isEmpty()) {
            ASSERT_TRUE(press(row.locks));
        }
        ASSERT_TRUE(press({QStringLiteral("ctrl+alt+k")}));
        if (!row.locks.isEmpty()) {
            ASSERT_TRUE(press(row.locks));
        }
        ASSERT_TRUE(TestSupport::waitUntil([&] { return released.size() == before + 1; }));
        EXPECT_EQ(pressed, std::vector<quint64>(before + 1, id));
    }
}

TEST_F(HotKeyDisplayTest, ACombinationAnotherClientHoldsIsInUse)
{
    X11HotKeyService otherClient;
    ASSERT_EQ(otherClient.grab(1, 107, M::Control | M::Alt), M::GrabResult::Grabbed);
    NVHotKeyHelper::RegistrationError error{};
    EXPECT_EQ(helper->registerHotKey(controlAltK, &error), NVHotKeyHelper::notRegistered);
    EXPECT_EQ(error, NVHotKeyHelper::RegistrationError::InUse);
    // Once it lets go, the combination is ours, and its number is the first.
    otherClient.ungrab(1);
    EXPECT_EQ(helper->registerHotKey(controlAltK, &error), 1u);
    EXPECT_EQ(error, NVHotKeyHelper::RegistrationError::None);
    // The refusal left nothing half-grabbed behind.
    EXPECT_EQ(otherClient.grab(2, 106, M::Control | M::Alt), M::GrabResult::Grabbed);
}

TEST_F(HotKeyDisplayTest, AfterUnregisteringTheKeyDoesNothing)
{
    const quint64 k = helper->registerHotKey(controlAltK);
    const quint64 j = helper->registerHotKey(controlAltJ);
    helper->unregisterHotkeyWithID(k);
    // J comes after K: once J's press is in, K's would have been too.
    ASSERT_TRUE(press({QStringLiteral("ctrl+alt+k"), QStringLiteral("ctrl+alt+j")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, std::vector<quint64>{j});
}

TEST_F(HotKeyDisplayTest, TheCombinationFollowsTheKeyboardLayout)
{
    if (TestSupport::runProgram(QStringLiteral("setxkbmap"), {QStringLiteral("-query")}).isEmpty())
        GTEST_SKIP() << "setxkbmap is not available";
    // Control+Alt+Y: on a German layout Y sits where Z is on an American one.
    const quint64 id = helper->registerHotKey({HBKeyCombo::ControlFlag | HBKeyCombo::OptionFlag, 'y'});
    ASSERT_NE(id, NVHotKeyHelper::notRegistered);
    struct RestoreLayout
    {
        ~RestoreLayout() { TestSupport::runProgram(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); }
    } restore;
    TestSupport::runProgram(QStringLiteral("setxkbmap"), {QStringLiteral("de")});
    // xdotool looks Y up in the new layout; the grab must have moved to that key. Pressed
    // until it arrives: the new mapping reaches this process on its own time.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return press({QStringLiteral("ctrl+alt+y")}) && !pressed.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(pressed.front(), id);
}

TEST_F(HotKeyDisplayTest, ChangingTheStoredCombinationWhileRunningMovesTheGrab)
{
    HBUserDefaults &settings = HBUserDefaults::standardUserDefaults();
    settings.setHotKeyCombo(controlAltK);
    int toggles = 0;
    AppBackgroundServices::Actions actions;
    actions.hotKeyPressed = [&] { ++toggles; };
    AppBackgroundServices services(std::move(actions));
    services.start();
    ASSERT_TRUE(press({QStringLiteral("ctrl+alt+k")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toggles == 1; }));

    settings.setHotKeyCombo(controlAltJ);
    // Another client may take K now, and can't take J.
    X11HotKeyService otherClient;
    EXPECT_EQ(otherClient.grab(1, 107, M::Control | M::Alt), M::GrabResult::Grabbed);
    EXPECT_EQ(otherClient.grab(2, 106, M::Control | M::Alt), M::GrabResult::InUse);
    otherClient.ungrab(1);

    const quint64 sentinel = helper->registerHotKey({HBKeyCombo::ControlFlag | HBKeyCombo::OptionFlag, 'm'});
    ASSERT_NE(sentinel, NVHotKeyHelper::notRegistered);
    ASSERT_TRUE(
        press({QStringLiteral("ctrl+alt+k"), QStringLiteral("ctrl+alt+j"), QStringLiteral("ctrl+alt+m")}));
    // M comes last: once it is in, so are the presses before it (each on its own connection).
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !pressed.empty() && toggles >= 2; }));
    EXPECT_EQ(toggles, 2);
}

// The general pane's recorder, typed into with real keys, moves the grab at once: the new
// combination runs the hot key and the old one is free for other programs.
TEST_F(HotKeyDisplayTest, ACombinationRecordedInThePreferencesIsGrabbedAtOnce)
{
    HBUserDefaults &settings = HBUserDefaults::standardUserDefaults();
    settings.setHotKeyCombo(controlAltK);
    int toggles = 0;
    AppBackgroundServices::Actions actions;
    actions.hotKeyPressed = [&] { ++toggles; };
    AppBackgroundServices services(std::move(actions));
    services.start();

    HBPreferencesOpener opener;
    opener.openPreferences();
    HBShortcutRecorder *recorder = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!recorder && window->isVisible())
            recorder = window->findChild<HBShortcutRecorder *>();
    }
    ASSERT_NE(recorder, nullptr);
    QWidget *window = recorder->window();
    ASSERT_TRUE(TestSupport::waitUntil(
        [window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    ASSERT_TRUE(TestSupport::playXdotool(
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())}));
    recorder->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(TestSupport::waitUntil([recorder] { return recorder->hasFocus(); }));

    ASSERT_TRUE(press({QStringLiteral("ctrl+alt+j")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settings.hotKeyCombo() == controlAltJ; }))
        << "the recorded combination is stored";
    // The shortcut field keeps the keyboard while it has the focus, so the combination
    // is tried once the user has left the window.
    window->hide();
    ASSERT_TRUE(TestSupport::waitUntil([window] { return !window->windowHandle()->isExposed(); }));
    ASSERT_TRUE(press({QStringLiteral("ctrl+alt+j")}));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return toggles == 1; }));

    X11HotKeyService otherClient;
    EXPECT_EQ(otherClient.grab(1, 107, M::Control | M::Alt), M::GrabResult::Grabbed);
    otherClient.ungrab(1);
}

} // namespace
