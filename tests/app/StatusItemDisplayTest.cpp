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

// The tray host's reports, read as they arrive.
class TrayHost
{
public:
    bool start()
    {
        m_process.start(QStringLiteral(KELVORA_XEMBED_TRAY_HOST), {});
        return m_process.waitForStarted(5000) && waitFor(QStringLiteral("ready"));
    }
    ~TrayHost()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    /// Waits for the next report starting with `word`; its fields after the word.
    bool waitFor(const QString &word, QStringList *fields = nullptr)
    {
        return TestSupport::waitUntil([&] {
            while (m_process.canReadLine()) {
                const QStringList line
                    = QString::fromUtf8(m_process.readLine()).trimmed().split(u' ', Qt::SkipEmptyParts);
                if (!line.isEmpty() && line.first() == word) {
                    if (fields)
                        *fields = line.mid(1);
                    return true;
                }
            }
            m_process.waitForReadyRead(10);
            return false;
        });
    }

private:
    QProcess m_process;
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

    QStringList docked;
    ASSERT_TRUE(tray.waitFor(QStringLiteral("dock"), &docked));
    ASSERT_EQ(docked.size(), 3);
    KRStatusItem *item = delegate.statusItem();
    ASSERT_NE(item, nullptr);
    QMenu *settingsMenu = delegate.dockWindowController()->settingsMenu();
    ASSERT_NE(settingsMenu, nullptr);
    EXPECT_EQ(item->contextMenu(), settingsMenu);
    ASSERT_NE(item->statusItem(), nullptr);
    EXPECT_EQ(item->statusItem()->contextMenu(), settingsMenu);

    // A primary click on the icon in the tray opens the settings menu, the icon active.
    // The icon takes clicks once Qt has its window mapped where the tray put it.
    const QPoint point(docked.at(1).toInt(), docked.at(2).toInt());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return item->statusItem()->geometry().contains(point); }));
    const QStringList centre = {docked.at(1), docked.at(2)};
    ASSERT_TRUE(TestSupport::playXdotool(QStringList{QStringLiteral("mousemove")} + centre
        + QStringList{QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settingsMenu->isVisible(); }));
    EXPECT_TRUE(item->isActive());
    saveScreenShot(QStringLiteral("tray-menu.png"));
    settingsMenu->close();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !settingsMenu->isVisible(); }));
    EXPECT_FALSE(item->isActive());

    // So does a secondary click.
    ASSERT_TRUE(TestSupport::playXdotool(QStringList{QStringLiteral("mousemove")} + centre
        + QStringList{QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settingsMenu->isVisible(); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return item->isActive(); }));
    settingsMenu->close();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !item->isActive(); }));
    saveScreenShot(QStringLiteral("tray-icon.png"));

    // Switched off, the icon leaves the tray; the item and its menu stay.
    HBUserDefaults::standardUserDefaults().setShowMenuIcon(false);
    EXPECT_TRUE(tray.waitFor(QStringLiteral("undock")));
    EXPECT_EQ(delegate.statusItem(), item);
    EXPECT_EQ(item->statusItem(), nullptr);

    // Switched on again, it comes back with the same menu.
    HBUserDefaults::standardUserDefaults().setShowMenuIcon(true);
    EXPECT_TRUE(tray.waitFor(QStringLiteral("dock")));
    ASSERT_NE(item->statusItem(), nullptr);
    EXPECT_EQ(item->statusItem()->contextMenu(), settingsMenu);
}
