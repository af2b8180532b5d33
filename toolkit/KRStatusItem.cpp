// SPDX-License-Identifier: GPL-3.0-or-later
#include "KRStatusItem.h"

#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "NVImages.h"
#include "OWHelpers.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcStatusItem, "kelvora.statusitem")

KRStatusItem::KRStatusItem(QObject *parent)
    : QObject(parent)
    , m_iconName(QStringLiteral("icon-menubar"))
{
    // A theme switch changes the panel the icon is drawn for.
    qApp->installEventFilter(this);
}

KRStatusItem::~KRStatusItem()
{
    QObject::disconnect(m_menuClosed);
}

void KRStatusItem::makeStatusItem()
{
    if (!m_statusItem) {
        m_statusItem = std::make_unique<QSystemTrayIcon>();
        m_length = variableLength;
        connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Hosts report what they can: XEmbed trays pass every press on, most
                // StatusNotifierItem hosts open the exported menu themselves on a secondary
                // click and report primary clicks only.
                if (reason == QSystemTrayIcon::Trigger)
                    mouseDown();
                else if (reason == QSystemTrayIcon::Context)
                    rightMouseDown();
            });
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            qCInfo(lcStatusItem) << "No system tray on this desktop now; the icon shows when one starts";
    }
    configureButton();
    m_statusItem->show();
    recalculateLength();
}

void KRStatusItem::destroy()
{
    if (!m_statusItem)
        return;
    m_statusItem->hide();
    m_length = 0;
    m_statusItem.reset();
}

void KRStatusItem::configureButton()
{
    if (!m_statusItem)
        return;
    m_statusItem->setIcon(iconImage());
    m_statusItem->setToolTip(QCoreApplication::applicationName());
    if (m_statusItem->contextMenu() != m_contextMenu)
        m_statusItem->setContextMenu(m_contextMenu);
}

void KRStatusItem::setContextMenu(QMenu *menu)
{
    QObject::disconnect(m_menuClosed);
    m_contextMenu = menu;
    if (menu)
        m_menuClosed = connect(menu, &QMenu::aboutToHide, this, &KRStatusItem::menuDidClose);
    if (m_statusItem)
        m_statusItem->setContextMenu(menu);
}

void KRStatusItem::setIconState(int state)
{
    if (state == m_iconState)
        return;
    m_iconState = state;
    if (m_statusItem)
        m_statusItem->setIcon(iconImage());
}

void KRStatusItem::setActive(bool active)
{
    setIconState(active ? (m_iconState | ActiveState) : (m_iconState & ~ActiveState));
}

QString KRStatusItem::iconImageName() const
{
    QString name = m_iconName;
    if (!OWHelpers::isDarkMode())
        name += QStringLiteral("-dark");
    if (isActive())
        name += QStringLiteral("-active");
    return name;
}

QIcon KRStatusItem::iconImage()
{
    const QString name = iconImageName();
    const auto cached = m_iconCache.constFind(name);
    if (cached != m_iconCache.constEnd())
        return *cached;
    // Drawn at build time: the tray icon loads no SVG renderer or image plugin.
    const QIcon icon = NVImages::iconNamed(name);
    m_iconCache.insert(name, icon);
    return icon;
}

void KRStatusItem::recalculateLength()
{
    if (!m_statusItem)
        return;
    const int previous = m_length;
    m_length = iconLength;
    if (m_length != previous)
        HBNotificationCenter::defaultCenter()->post(
            HBNotifications::StatusItemLengthDidChange, m_statusItem.get());
}

void KRStatusItem::mouseDown()
{
    if (m_delegate)
        m_delegate->menuIconWasClicked();
    showMenu();
}

void KRStatusItem::rightMouseDown()
{
    setActive(true);
    // A menu that stays closed sends no close to clear the mark.
    if (!showMenu())
        setActive(false);
}

bool KRStatusItem::showMenu()
{
    if (!m_contextMenu)
        return false;
    const bool allowed = !m_delegate || m_delegate->menuShouldShow();
    // The delegate may have let the menu go.
    QMenu *menu = m_contextMenu.data();
    if (!menu)
        return false;
    if (!allowed) {
        // An XEmbed tray's secondary click has opened the menu before it is reported.
        menu->close();
        return false;
    }
    if (!menu->isVisible())
        menu->popup(QCursor::pos());
    return true;
}

void KRStatusItem::menuDidClose()
{
    setActive(false);
}

bool KRStatusItem::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp && m_statusItem)
        m_statusItem->setIcon(iconImage());
    return QObject::eventFilter(watched, event);
}
