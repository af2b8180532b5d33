// SPDX-License-Identifier: GPL-3.0-or-later
// The application's background services following their settings: the hot key replaced
// (never doubled) and the screenshot monitor rebuilt as the settings change.
#include "AppBackgroundServices.h"
#include "HBFakeHotKeyService.h"
#include "HBScreenshotMonitor.h"
#include "HBUserDefaults.h"
#include "NVHotKeyHelper.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using M = HBHotKeyService;
// The two flags are OR-ed into one modifier mask. The key codes below are the ones press() is
// called with in the test.
constexpr quint64 control = HBKeyCombo::ControlFlag;
constexpr quint64 alt = HBKeyCombo::OptionFlag;
const HBKeyCombo controlAltK{control | alt, 107};
const HBKeyCombo controlAltJ{control | alt, 106};

class AppBackgroundServicesTest : public ::testing::Test
{
protected:
    AppBackgroundServicesTest()
    {
        // Made up front, so the monitor built later finds its folder at the path the test expects
        // it to watch.
        QDir().mkpath(desktop);
        AppBackgroundServices::Actions actions;
        // Both actions only record what happened. The tests read toggles and added to see which
        // callbacks fired and with what.
        actions.hotKeyPressed = [this] { ++toggles; };
        actions.addScreenshots = [this](const QStringList &paths) { added.push_back(paths); };
        // The factory hands ownership of a fresh fake to the services and keeps a raw pointer to
        // it for pressing and inspecting. The first test shows it is not called while no
        // combination is stored.
        services = std::make_unique<AppBackgroundServices>(std::move(actions), [this] {
            auto owned = std::make_unique<HBFakeHotKeyService>();
            service = owned.get();
            return owned;
        });
    }

    // The shared settings object. Each setter call below reaches the running services, which react
    // to the change.
    HBUserDefaults &settings = HBUserDefaults::standardUserDefaults();
    const QString desktop = TestSupport::home() + QStringLiteral("/Desktop");
    HBFakeHotKeyService *service = nullptr;
    std::unique_ptr<AppBackgroundServices> services;
    int toggles = 0;
    std::vector<QStringList> added;
};

TEST_F(AppBackgroundServicesTest, ChangingTheCombinationReplacesTheHotKeyNeverDoublingIt)
{
    // Nothing stored: nothing grabbed, and no service opened for it.
    services->start();
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(services->hotKeyID(), NVHotKeyHelper::notRegistered);

    settings.setHotKeyCombo(controlAltK);
    // Storing a combination opens a service and grabs it, so the factory has run by now.
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->press(107, M::Control | M::Alt));
    EXPECT_EQ(toggles, 1);

    settings.setHotKeyCombo(controlAltJ);
    // The log shows the old grab released before the new one is made, so one combination is held
    // at a time. The fake numbers its grabs from 1.
    EXPECT_EQ(*service->calls,
        (QStringList{QStringLiteral("grab 1"), QStringLiteral("ungrab 1"), QStringLiteral("grab 2")}));
    EXPECT_FALSE(service->press(107, M::Control | M::Alt));
    EXPECT_TRUE(service->press(106, M::Control | M::Alt));
    EXPECT_EQ(toggles, 2);
    EXPECT_EQ(services->hotKeyID(), 2u);

    // A combination held elsewhere leaves no hot key; the next change is harmless.
    service->heldElsewhere.append({107, M::Control | M::Alt});
    // heldElsewhere makes the fake refuse this combination. The services end with no registered
    // hot key and no grab, and do not keep the old one.
    settings.setHotKeyCombo(controlAltK);
    EXPECT_EQ(services->hotKeyID(), NVHotKeyHelper::notRegistered);
    EXPECT_TRUE(service->grabs.isEmpty());
    // An empty combination clears the setting. With nothing grabbed there is nothing to release,
    // and no new grab is made.
    settings.setHotKeyCombo({});
    EXPECT_TRUE(service->grabs.isEmpty());
    EXPECT_EQ(services->hotKeyID(), NVHotKeyHelper::notRegistered);
}

TEST_F(AppBackgroundServicesTest, TheMonitorRunsWhileTheSettingIsOnAndIsRebuiltOnEachChange)
{
    services->start();
    EXPECT_EQ(services->screenshotMonitor(), nullptr);

    // Turning the setting on builds a monitor for the desktop folder and starts it.
    settings.setAutomaticallyAddScreenshots(true);
    HBScreenshotMonitor *monitor = services->screenshotMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isStarted());
    EXPECT_EQ(monitor->monitoredPath(), desktop);
    // On twice in a row: the old monitor stopped and gone, one fresh one running.
    const QPointer<HBScreenshotMonitor> first = monitor;
    // A QPointer to the old monitor turns null once that object is destroyed. That shows it was
    // deleted and replaced, not left running beside the new one.
    settings.setAutomaticallyAddScreenshots(true);
    monitor = services->screenshotMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(monitor->isStarted());

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    const QString shot = desktop + QStringLiteral("/Screenshot_20240131_102030.png");
    ASSERT_TRUE(TestSupport::writeFile(shot, png.data()));
    // Each new file is passed to addScreenshots by itself, as a one-path list, in the order the
    // files appeared.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !added.empty(); }));
    const QString next = desktop + QStringLiteral("/Screenshot_20240131_102031.png");
    ASSERT_TRUE(TestSupport::writeFile(next, png.data()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return added.size() >= 2; }));
    EXPECT_EQ(added, (std::vector<QStringList>{{shot}, {next}}));

    // Turning the setting off leaves no monitor.
    settings.setAutomaticallyAddScreenshots(false);
    EXPECT_EQ(services->screenshotMonitor(), nullptr);
}

} // namespace
