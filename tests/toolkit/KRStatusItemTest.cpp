// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's own rules, without a tray: which drawing it shows, what its clicks do
// with the delegate and the menu, and that removing the icon keeps the object and menu.
#include "KRStatusItem.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "KelvoraResources.h"
#include "OWHelpers.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public KRStatusItemDelegate
{
public:
    bool menuShouldShow() override { return allowMenu; }
    void menuIconWasClicked() override { ++clicks; }

    bool allowMenu = true;
    int clicks = 0;
};

class KRStatusItemTest : public ::testing::Test
{
protected:
    KRStatusItemTest()
    {
        menu.addAction(QStringLiteral("Preferences…"));
        item.setContextMenu(&menu);
        item.setDelegate(&delegate);
    }
    ~KRStatusItemTest() override
    {
        menu.close();
        OWHelpers::setDarkModeOverride(std::nullopt);
    }

    QMenu menu;
    RecordingDelegate delegate;
    KRStatusItem item;
};

} // namespace

TEST_F(KRStatusItemTest, TheDrawingFollowsThePanelAndTheActiveState)
{
    struct Case
    {
        bool darkPanel;
        bool active;
        const char *image;
    };
    const Case cases[] = {
        {true, false, "icon-menubar"},
        {true, true, "icon-menubar-active"},
        {false, false, "icon-menubar-dark"},
        {false, true, "icon-menubar-dark-active"},
    };
    for (const Case &c : cases) {
        OWHelpers::setDarkModeOverride(c.darkPanel);
        item.setActive(c.active);
        EXPECT_EQ(item.iconImageName(), QLatin1String(c.image)) << c.image;
        EXPECT_FALSE(KelvoraResources::imagePath(QLatin1String(c.image)).isEmpty()) << c.image;
        // Drawn at the tray's size and twice it, so that showing it loads no SVG renderer.
        const QIcon icon = item.iconImage();
        EXPECT_FALSE(icon.isNull()) << c.image;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(22, 22))) << c.image;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(44, 44))) << c.image;
    }
}

TEST_F(KRStatusItemTest, ThePanelBrightnessComesFromThePaletteUnlessForced)
{
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2a, 0x2f, 0x44));
    const QPalette original = QGuiApplication::palette();
    QGuiApplication::setPalette(light);
    EXPECT_FALSE(OWHelpers::isDarkMode());
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(OWHelpers::isDarkMode());
    OWHelpers::setDarkModeOverride(false);
    EXPECT_FALSE(OWHelpers::isDarkMode());
    QGuiApplication::setPalette(original);
}

TEST_F(KRStatusItemTest, TheLengthIsAnnouncedOnceWhenTheIconFirstShows)
{
    int announcements = 0;
    QObject *announced = nullptr;
    QObject::connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted, &item,
        [&](const QString &name, QObject *object) {
            if (name == HBNotifications::StatusItemLengthDidChange) {
                ++announcements;
                announced = object;
            }
        });
    EXPECT_EQ(item.length(), KRStatusItem::variableLength);
    item.makeStatusItem();
    EXPECT_EQ(item.length(), KRStatusItem::iconLength);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(announced, item.statusItem());
    item.makeStatusItem();
    EXPECT_EQ(announcements, 1);
}

TEST_F(KRStatusItemTest, RemovingTheIconKeepsTheItemAndShowingItAgainKeepsTheMenu)
{
    item.makeStatusItem();
    ASSERT_NE(item.statusItem(), nullptr);
    EXPECT_TRUE(item.statusItem()->isVisible());
    EXPECT_EQ(item.statusItem()->contextMenu(), &menu);

    item.destroy();
    EXPECT_EQ(item.statusItem(), nullptr);
    EXPECT_EQ(item.length(), 0);
    EXPECT_EQ(item.contextMenu(), &menu);
    item.destroy(); // nothing to remove

    item.makeStatusItem();
    ASSERT_NE(item.statusItem(), nullptr);
    EXPECT_TRUE(item.statusItem()->isVisible());
    EXPECT_EQ(item.statusItem()->contextMenu(), &menu);
}

TEST_F(KRStatusItemTest, ClicksOpenTheMenuAndMarkTheItemActiveUntilItCloses)
{
    item.makeStatusItem();
    // A secondary click marks the item active; closing the menu clears the mark.
    Q_EMIT item.statusItem()->activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(item.isActive());
    menu.close();
    EXPECT_FALSE(item.isActive());

    // A primary click tells the delegate first, then opens the menu.
    Q_EMIT item.statusItem()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(delegate.clicks, 1);
    EXPECT_TRUE(menu.isVisible());
    menu.close();

    // The delegate can keep the menu closed, also one the tray opened on its own; the
    // click still reaches it.
    delegate.allowMenu = false;
    Q_EMIT item.statusItem()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(delegate.clicks, 2);
    EXPECT_FALSE(menu.isVisible());
    menu.popup(QPoint(10, 10));
    Q_EMIT item.statusItem()->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(item.isActive());

    // Other reports (double and middle clicks) do nothing.
    delegate.allowMenu = true;
    Q_EMIT item.statusItem()->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(delegate.clicks, 2);
}
