// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;

/// The shelf's settings menu (its settings button's, also the tray icon's): showing or
/// hiding the shelf, the window position submenu, which shows the stored position checked, the preferences,
/// the web pages of the project (support, feedback, other applications, updates) and quit. Main thread only.
class HBShelfMenus : public QObject
{
    Q_OBJECT

public:
    /// `changePosition` runs with the stored number of a position chosen in the menu.
    explicit HBShelfMenus(std::function<void(qint64)> changePosition, QObject *parent = nullptr);
    ~HBShelfMenus() override;

    /// The first entry shows or hides the shelf ("Show Shelf" or "Hide Shelf", by what
    /// `isShown` answers when the menu opens) by running `toggle`.
    void setShelfToggle(std::function<bool()> isShown, std::function<void()> toggle);
    QAction *shelfToggleItem() const { return m_shelfToggleItem; }
    /// Retitles the first entry for the shelf's present state.
    void updateShelfToggleTitle();

    QMenu *settingsMenu() const { return m_settingsMenu.get(); }
    QMenu *windowPositionMenu() const { return m_windowPositionMenu; }

    /// Checks the stored position (the first entry for a position outside the six).
    void updatePositionMenuUI();
    /// Pops the settings menu up at the pointer.
    void openSettingsMenu();
    /// Posts "KR.openPreferences".
    static void openPreferences();
    /// Ends the program.
    static void quitApp();
    /// Open the web pages of HBProductLinks in the default browser; a page that can't be
    /// opened beeps.
    static void openCustomerSupport();
    static void rateApp();
    static void openWelcomeWindow();
    /// There is no updater: the project's page ("Kelvora Website") tells what the newest
    /// version is.
    static void checkForUpdates();

    /// The entries for the feedback form and for the maker's other programs.
    QAction *rateItem() const { return m_rateItem; }
    QAction *joinMailingListItem() const { return m_joinMailingListItem; }

private:
    std::unique_ptr<QMenu> m_settingsMenu;
    QMenu *m_windowPositionMenu = nullptr;
    QAction *m_shelfToggleItem = nullptr;
    std::function<bool()> m_isShelfShown;
    std::function<void()> m_toggleShelf;
    QAction *m_rateItem = nullptr;
    QAction *m_joinMailingListItem = nullptr;
};
