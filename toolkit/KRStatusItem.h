// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QSystemTrayIcon;

/// What the status item asks of its owner. Both calls have answers that let the item go on
/// as if there were no delegate.
class KRStatusItemDelegate
{
public:
    virtual ~KRStatusItemDelegate() = default;
    /// False keeps the menu closed.
    virtual bool menuShouldShow() { return true; }
    /// The icon was clicked with the primary button, before the menu opens.
    virtual void menuIconWasClicked() { }
};

/// The program's tray icon: a QSystemTrayIcon (a StatusNotifierItem where the desktop runs
/// a watcher for them, else an XEmbed icon in the tray that owns _NET_SYSTEM_TRAY_S<n>).
/// It shows and removes the icon, draws it for the panel's brightness and its active
/// state, and turns the clicks the tray host reports into its delegate's calls and its
/// menu. The object lives on while the icon is removed and can show it again with the same
/// menu. Main thread only.
class KRStatusItem : public QObject
{
    Q_OBJECT

public:
    /// iconState bits.
    static constexpr int ActiveState = 1 << 0;
    /// The length of a status item whose size the tray decides, and the one this icon
    /// takes: trays size their icons themselves, so it is the badge-less length.
    static constexpr int variableLength = -1;
    static constexpr int iconLength = 24;

    explicit KRStatusItem(QObject *parent = nullptr);
    ~KRStatusItem() override;

    /// Shows the icon, creating the tray icon when there is none; called again, it only
    /// brings the icon and its menu up to date.
    void makeStatusItem();
    /// Removes the icon from the tray; this object keeps its menu and delegate.
    void destroy();

    /// The tray icon while it is shown, else null.
    QSystemTrayIcon *statusItem() const { return m_statusItem.get(); }

    KRStatusItemDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRStatusItemDelegate *delegate) { m_delegate = delegate; }

    /// The menu the icon opens; not owned.
    QMenu *contextMenu() const { return m_contextMenu; }
    void setContextMenu(QMenu *menu);

    QString iconName() const { return m_iconName; }
    int iconState() const { return m_iconState; }
    void setIconState(int state);
    bool isActive() const { return (m_iconState & ActiveState) != 0; }
    void setActive(bool active);

    /// The resource name of the image for the current state: iconName, "-dark" for a light
    /// panel (the dark drawing), "-active" while the item is active.
    QString iconImageName() const;
    /// That image, from the cache or the resources; a null icon when it is missing.
    QIcon iconImage();

    /// The length last applied to the tray icon (variableLength before, 0 once removed).
    int length() const { return m_length; }
    /// Applies iconLength and posts "KRStatusItemLengthDidChange" when it differs from
    /// the length applied before.
    void recalculateLength();

    /// A primary click: tells the delegate, then opens the menu.
    void mouseDown();
    /// A secondary click: marks the item active, then opens the menu.
    void rightMouseDown();
    /// Opens the menu at the pointer unless the delegate says no (closing it again when the
    /// tray host opened it on its own); whether the menu is open.
    bool showMenu();
    /// The menu closed: the item is no longer active.
    void menuDidClose();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void configureButton();

    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    KRStatusItemDelegate *m_delegate = nullptr;
    QPointer<QMenu> m_contextMenu;
    QMetaObject::Connection m_menuClosed;
    QString m_iconName;
    int m_iconState = 0;
    int m_length = variableLength;
    QHash<QString, QIcon> m_iconCache;
};
