// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QClipboard>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class AppBackgroundServices;
class HBDBusService;
class HBDockWindowController;
class HBPreferencesOpener;

/// The program's first object: it runs the launch sequence, wires the subsystems
/// together and turns files handed over from outside into items. Main thread only.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    /// Shows a message the user must see (title, text). Tests replace it so that no modal
    /// window ever waits for an answer.
    using MessagePresenter = std::function<void(const QString &title, const QString &text)>;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    /// Claims the session-bus name; false when another Kelvora holds it.
    bool claimSingleInstance();

    /// The launch sequence; call once, from the event loop's first turn or before it.
    void applicationDidFinishLaunching();

    /// The final answer of an add (see HBPasteboardHelper::Outcome): true once the item is
    /// saved, false when it was not kept. It may come after the call returned, when the
    /// store was locked by another program.
    using Outcome = std::function<void(bool added)>;

    /// Files handed over from outside (command line, file manager, a second launch).
    /// Beeps and adds nothing for an empty list. False when nothing was added; true when
    /// the item was added or waits for a locked store (`outcome` says which in the end).
    bool openFiles(const QStringList &paths, const Outcome &outcome = {});
    /// Makes one item of the paths, saves it and announces it; beeps when none results or
    /// its save finally fails.
    bool addItemsWithArray(const QStringList &paths, const Outcome &outcome = {});

    /// Adds the clipboard or the primary selection (the text or files just selected
    /// anywhere) as an item; false, with a beep, when nothing could be added. Answers as
    /// openFiles() does.
    bool addFromPasteboard(QClipboard::Mode mode, const Outcome &outcome = {});

    /// The shelf; created by the launch sequence.
    HBDockWindowController *dockWindowController() const { return m_dockWindowController.get(); }
    /// The hot key and the screenshot monitor; null until they start, a turn after the
    /// first frame.
    AppBackgroundServices *backgroundServices() const { return m_backgroundServices.get(); }
    /// Shows or hides the shelf as the global hot key does.
    void toggleShelf();

    /// Whether the launch presentation has run.
    bool didShow() const { return m_didShow; }

    void setMessagePresenter(MessagePresenter presenter) { m_presentMessage = std::move(presenter); }

    /// The open actions of the menus: the welcome, General and About panes of the
    /// preferences window. Each beeps instead while the main window may not be shown.
    void openWelcome();
    void openPreferences();
    void openAbout();
    /// Opens and owns the preferences window.
    HBPreferencesOpener *preferencesOpener() const { return m_preferencesOpener.get(); }

private:
    void setupCoreData();
    void showHideDockIcon();
    void addNVCNotificationObservers();
    void addNotificationObservers();
    void updateNVCRunAtLogin();
    void finishLaunchPresentation();
    void showMainWindowIfNeeded();
    void welcomeWindowDidOpen();
    void welcomeWindowDidClose();
    void didToggleRunAtLogin(bool enabled);

    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Start-up work the first frame does not need, run once after it.
    void applicationDidShowFirstFrame();
    /// The global hot key and the screenshot monitor, as the settings say.
    void startBackgroundServices();

    std::unique_ptr<HBDBusService> m_dbusService;
    std::unique_ptr<HBDockWindowController> m_dockWindowController;
    std::unique_ptr<AppBackgroundServices> m_backgroundServices;
    std::unique_ptr<HBPreferencesOpener> m_preferencesOpener;
    MessagePresenter m_presentMessage;
    bool m_didShow = false;
    bool m_recoveryDue = false;
    bool m_firstFrameShown = false;
};
