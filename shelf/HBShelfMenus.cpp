// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfMenus.h"

#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBProductLinks.h"
#include "HBSettingsModes.h"
#include "HBUserDefaults.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>

#include <algorithm>

namespace {

void openPage(const QUrl &page)
{
    // A page that cannot be opened gets a beep, so a click on the entry is not lost without a
    // sign.
    if (!QDesktopServices::openUrl(page))
        QApplication::beep();
}

} // namespace

HBShelfMenus::HBShelfMenus(std::function<void(qint64)> changePosition, QObject *parent)
    : QObject(parent)
{
    // The menu has no parent: the unique_ptr alone owns it and deletes it with this object.
    m_settingsMenu = std::make_unique<QMenu>();
    // A hidden shelf comes back from here: the tray icon's menu is this menu.
    m_shelfToggleItem = m_settingsMenu->addAction(tr("Show Shelf"));
    // Until setShelfToggle() supplies m_toggleShelf, choosing the entry does nothing.
    connect(m_shelfToggleItem, &QAction::triggered, this, [this] {
        if (m_toggleShelf)
            m_toggleShelf();
    });
    // The shelf can be shown or hidden between openings, so the entry's title is worked out again
    // each time the menu is about to show.
    connect(m_settingsMenu.get(), &QMenu::aboutToShow, this, &HBShelfMenus::updateShelfToggleTitle);
    m_settingsMenu->addSeparator();
    m_windowPositionMenu = m_settingsMenu->addMenu(tr("Window Position"));
    // The group is parented to the submenu and goes with it. Being exclusive, it keeps one
    // position checked at a time.
    auto *positions = new QActionGroup(m_windowPositionMenu);
    positions->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const HBWindowPositionEntry &entry : HBWindowPositionEntries) {
        QAction *action
            = m_windowPositionMenu->addAction(QCoreApplication::translate("HBWindowPosition", entry.title));
        action->setCheckable(true);
        const auto position = qint64(entry.position);
        // Each action carries its position as data, which updatePositionMenuUI() matches against
        // the saved setting.
        action->setData(position);
        positions->addAction(action);
        // The lambda holds its own copy of changePosition, so the callback stays valid after the
        // constructor returns.
        connect(action, &QAction::triggered, this, [changePosition, position] { changePosition(position); });
    }
    m_settingsMenu->addSeparator();
    connect(m_settingsMenu->addAction(tr("Preferences…")), &QAction::triggered, this,
        &HBShelfMenus::openPreferences);
    m_settingsMenu->addSeparator();
    // Each web page's entry is named for the page it opens; none ends in "…", since none
    // asks anything more before it acts.
    connect(m_settingsMenu->addAction(tr("Help and FAQ")), &QAction::triggered, this,
        &HBShelfMenus::openCustomerSupport);
    m_rateItem = m_settingsMenu->addAction(tr("Feedback Form"));
    connect(m_rateItem, &QAction::triggered, this, &HBShelfMenus::rateApp);
    m_joinMailingListItem = m_settingsMenu->addAction(tr("Other Programs by Norvale"));
    connect(m_joinMailingListItem, &QAction::triggered, this, &HBShelfMenus::openWelcomeWindow);
    connect(m_settingsMenu->addAction(tr("Kelvora Website")), &QAction::triggered, this,
        &HBShelfMenus::checkForUpdates);
    m_settingsMenu->addSeparator();
    connect(m_settingsMenu->addAction(tr("Quit")), &QAction::triggered, this, &HBShelfMenus::quitApp);
    // The check mark starts on the saved position.
    updatePositionMenuUI();
}

HBShelfMenus::~HBShelfMenus() = default;

void HBShelfMenus::setShelfToggle(std::function<bool()> isShown, std::function<void()> toggle)
{
    m_isShelfShown = std::move(isShown);
    m_toggleShelf = std::move(toggle);
    // The title follows the new callbacks at once, without waiting for the next opening.
    updateShelfToggleTitle();
}

void HBShelfMenus::updateShelfToggleTitle()
{
    // Without an isShown callback, the shelf counts as hidden and the entry reads "Show Shelf".
    const bool shown = m_isShelfShown && m_isShelfShown();
    m_shelfToggleItem->setText(shown ? tr("Hide Shelf") : tr("Show Shelf"));
}

void HBShelfMenus::updatePositionMenuUI()
{
    if (!m_windowPositionMenu)
        return;
    const QList<QAction *> actions = m_windowPositionMenu->actions();
    // All marks are cleared first so that a stale mark cannot stay when the setting matches no
    // entry.
    for (QAction *action : actions)
        action->setChecked(false);
    const qint64 position = HBUserDefaults::standardUserDefaults().windowPosition();
    const auto current = std::find_if(actions.cbegin(), actions.cend(),
        [position](const QAction *action) { return action->data().toLongLong() == position; });
    // A saved position that matches no entry leaves the first entry checked.
    if (current != actions.cend())
        (*current)->setChecked(true);
    else if (!actions.isEmpty())
        actions.first()->setChecked(true);
}

void HBShelfMenus::openSettingsMenu()
{
    // popup() shows the menu at the pointer without waiting for a choice.
    if (m_settingsMenu)
        m_settingsMenu->popup(QCursor::pos());
}

void HBShelfMenus::openPreferences()
{
    // Preferences open only through whoever observes this notification.
    HBNotificationCenter::defaultCenter()->post(HBNotifications::OpenPreferences);
}

void HBShelfMenus::quitApp()
{
    // Ending the event loop makes the application's exec() return.
    QCoreApplication::quit();
}

void HBShelfMenus::openCustomerSupport()
{
    openPage(HBProductLinks::customerSupport());
}

void HBShelfMenus::rateApp()
{
    openPage(HBProductLinks::feedback());
}

void HBShelfMenus::openWelcomeWindow()
{
    openPage(HBProductLinks::moreApps());
}

void HBShelfMenus::checkForUpdates()
{
    // Handler of the website entry: it opens the project page and checks nothing itself.
    openPage(HBProductLinks::projectPage());
}
