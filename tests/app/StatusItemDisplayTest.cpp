// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon in a real tray: a small XEmbed tray host of ours owns the tray selection,
// the application shows its icon there while showMenuIcon is on, and clicks on the icon
// open the shelf's settings menu.
#include "AppDelegate.h"
#include "HBDockWindowController.h"
#include "HBUserDefaults.h"
#include "KRStatusItem.h"
#include "TestSupport.h"
#include "x11/HBWindowHintsFactory.h"

#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tray host's reports, read as they arrive. Qt may give up an icon window and dock a
// new one (when it sees the tray appear after it looked), so the latest dock counts.
class TrayHost
{
public:
    bool start()
    {
        m_process.start(QStringLiteral(KELVORA_XEMBED_TRAY_HOST), {});
        return m_process.waitForStarted(5000) && TestSupport::waitUntil([&] {
            read();
            return m_ready;
        });
    }
    ~TrayHost()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    /// Whether an icon is docked now, after reading the reports that came.
    bool hasIcon()
    {
        read();
        return !m_icon.isEmpty();
    }
    /// The docked icon: window, centre x, centre y.
    QStringList icon() const { return m_icon; }

private:
    void read()
    {
        m_process.waitForReadyRead(10);
        while (m_process.canReadLine()) {
            const QStringList line
                = QString::fromUtf8(m_process.readLine()).trimmed().split(u' ', Qt::SkipEmptyParts);
            if (line.isEmpty())
                continue;
            if (line.first() == QLatin1String("ready"))
                m_ready = true;
            else if (line.first() == QLatin1String("dock") && line.size() == 4)
                m_icon = line.mid(1);
            else if (line.first() == QLatin1String("undock") && !m_icon.isEmpty()
                && line.value(1) == m_icon.first())
                m_icon.clear();
        }
    }

    QProcess m_process;
    bool m_ready = false;
    QStringList m_icon;
};

void saveScreenShot(const QString &fileName)
{
    const QString dir = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    TestSupport::runProgram(
        QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), dir + u'/' + fileName});
}

} // namespace

TEST(StatusItemDisplay, TheIconFollowsTheSettingAndOpensTheShelfsSettingsMenu)
{
    ASSERT_TRUE(TestSupport::onDisplay());
    // The tray runs before the application looks for one, as on a desktop.
    TrayHost tray;
    ASSERT_TRUE(tray.start());

    const std::unique_ptr<HBWindowHints> hints = HBWindowHintsFactory::create();
    HBWindowHints::setSharedHints(hints.get());
    AppDelegate delegate;
    delegate.setMessagePresenter([](const QString &, const QString &) {});
    delegate.applicationDidFinishLaunching();

    ASSERT_TRUE(TestSupport::waitUntil([&] { return tray.hasIcon(); }));
    KRStatusItem *item = delegate.statusItem();
    ASSERT_NE(item, nullptr);
    QMenu *settingsMenu = delegate.dockWindowController()->settingsMenu();
    ASSERT_NE(settingsMenu, nullptr);
    EXPECT_EQ(item->contextMenu(), settingsMenu);
    ASSERT_NE(item->statusItem(), nullptr);
    EXPECT_EQ(item->statusItem()->contextMenu(), settingsMenu);

    // A primary click on the icon in the tray opens the settings menu, the icon active.
    // The icon takes clicks once the X server shows its window where the tray put it.
    const auto iconShown = [&] {
        return tray.hasIcon()
            && TestSupport::runProgram(QStringLiteral("xwininfo"), {QStringLiteral("-id"), tray.icon().at(0)})
                   .contains(QLatin1String("IsViewable"));
    };
    const auto clickIcon = [&](const QString &button) {
        for (int attempt = 0; attempt < 3 && !settingsMenu->isVisible(); ++attempt) {
            if (!TestSupport::waitUntil(iconShown))
                return false;
            TestSupport::playXdotool(QStringList{QStringLiteral("mousemove")} + tray.icon().mid(1)
                + QStringList{QStringLiteral("click"), button});
            TestSupport::waitUntil([&] { return settingsMenu->isVisible(); }, std::chrono::seconds(2));
        }
        return settingsMenu->isVisible();
    };
    ASSERT_TRUE(clickIcon(QStringLiteral("1")));
    EXPECT_TRUE(item->isActive());
    saveScreenShot(QStringLiteral("tray-menu.png"));
    settingsMenu->close();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !settingsMenu->isVisible(); }));
    EXPECT_FALSE(item->isActive());

    // So does a secondary click.
    ASSERT_TRUE(clickIcon(QStringLiteral("3")));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return item->isActive(); }));
    settingsMenu->close();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !item->isActive(); }));
    saveScreenShot(QStringLiteral("tray-icon.png"));

    // Switched off, the icon leaves the tray; the item and its menu stay.
    HBUserDefaults::standardUserDefaults().setShowMenuIcon(false);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !tray.hasIcon(); }));
    EXPECT_EQ(delegate.statusItem(), item);
    EXPECT_EQ(item->statusItem(), nullptr);

    // Switched on again, it comes back with the same menu.
    HBUserDefaults::standardUserDefaults().setShowMenuIcon(true);
    EXPECT_TRUE(TestSupport::waitUntil(iconShown));
    ASSERT_NE(item->statusItem(), nullptr);
    EXPECT_EQ(item->statusItem()->contextMenu(), settingsMenu);
}
