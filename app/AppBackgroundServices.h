// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class HBHotKeyService;
class HBScreenshotMonitor;
class NVHotKeyHelper;

/// What the application keeps running in the background of the session, as the settings
/// say: the global hot key (hotKeyCombo) and the screenshot monitor
/// (automaticallyAddScreenshots); and the watch on the items' files (HBFileCoordinator).
/// It follows changes of both settings from start() on.
/// Main thread only.
class AppBackgroundServices final : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        /// The hot key was pressed.
        std::function<void()> hotKeyPressed;
        /// A new screenshot, to become an item.
        std::function<void(const QStringList &paths)> addScreenshots;
    };
    using HotKeyServiceMaker = std::function<std::unique_ptr<HBHotKeyService>()>;

    /// `makeHotKeyService` gives the hot-key service when a combination is first
    /// registered; by default the session's (X11, else none).
    explicit AppBackgroundServices(
        Actions actions, HotKeyServiceMaker makeHotKeyService = {}, QObject *parent = nullptr);
    ~AppBackgroundServices() override;

    /// Registers the stored hot key, runs the monitor if the setting is on, and from now on
    /// follows both settings.
    void start();

    /// Replaces the registered hot key by the stored combination: the old one is
    /// unregistered before the new one is registered, never both held at once.
    void updateHotkeys();
    /// Stops and drops the monitor; when automaticallyAddScreenshots is on, starts a fresh
    /// one, which takes the screenshots already there as known.
    void configureScreenshotMonitor();

    /// The running monitor, or null.
    HBScreenshotMonitor *screenshotMonitor() const { return m_screenshotMonitor.get(); }
    /// The registered hot key's identifier: 0 before the first updateHotkeys(),
    /// NVHotKeyHelper::notRegistered when the combination is empty or was refused.
    quint64 hotKeyID() const { return m_hotKeyID; }

private:
    Actions m_actions;
    HotKeyServiceMaker m_makeHotKeyService;
    std::unique_ptr<NVHotKeyHelper> m_hotKeyHelper;
    std::unique_ptr<HBScreenshotMonitor> m_screenshotMonitor;
    quint64 m_hotKeyID = 0;
    bool m_started = false;
};
