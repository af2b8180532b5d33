// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KRStatusItem.h"

#include <QClipboard>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class AppBackgroundServices;
class HBDBusService;
class HBDockWindowController;
class HBPreferencesOpener;
class QMenu;

/// The program's first object: it runs the launch sequence, wires the subsystems
/// together and turns files handed over from outside into items. Main thread only.
class AppDelegate final : public QObject, public KRStatusItemDelegate
{
    Q_OBJECT

public:
    /// Shows a message the user must see (title, text). Tests replace it so that no modal
    /// window ever waits for an answer.
    using MessagePresenter = std::function<void(const QString &title, const QString &text)>;
    /// Opens a web page in the user's browser; tests replace it.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    /// The pages the help actions open. Kelvora has no update service of its own (the
    /// distribution updates it), so the update action opens the project page too.
    static QUrl supportPage();
    static QUrl projectPage();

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
    /// Beeps and adds nothing for an empty list, nor while the store keeps nothing (it runs
    /// in memory or is damaged; refusalReason() says so). False when nothing was added; true when
    /// the item was added or waits for a locked store (`outcome` says which in the end:
    /// true only once the item's file records are saved as well).
    bool openFiles(const QStringList &paths, const Outcome &outcome = {});
    /// Makes one item of the paths, saves it and announces it; beeps when none results or
    /// its save finally fails.
    bool addItemsWithArray(const QStringList &paths, const Outcome &outcome = {});

    /// Adds the clipboard or the primary selection (the text or files just selected
    /// anywhere) as an item; false, with a beep, when nothing could be added. Answers as
    /// openFiles() does.
    bool addFromPasteboard(QClipboard::Mode mode, const Outcome &outcome = {});

    /// Whether an add handed over from outside (D-Bus, the command line) still waits for
    /// its answer: its save waits for a locked store, or its files are being recorded.
    bool hasUnansweredAdds() const { return *m_unansweredAdds > 0; }
    /// At quit, after the event loop ended: runs events until every add still waiting
    /// (for a locked store, for its file records) has its answer and that answer has left
    /// on the bus, or `limit` has passed. A waiting save gives up on its own after its
    /// deadline, so the caller hears "not added" rather than nothing.
    void waitForUnansweredAdds(std::chrono::milliseconds limit);

    /// Why adds are refused before any item is made: the store keeps nothing. Empty while
    /// adds are kept.
    static QString refusalReason();

    /// The shelf; created by the launch sequence.
    HBDockWindowController *dockWindowController() const { return m_dockWindowController.get(); }
    /// The hot key and the screenshot monitor; null until they start, a turn after the
    /// first frame.
    AppBackgroundServices *backgroundServices() const { return m_backgroundServices.get(); }
    /// Shows or hides the shelf as the global hot key does.
    void toggleShelf();

    /// The user started Kelvora again while it runs (a second plain `kelvora`, the
    /// launcher): the welcome pane opens unless the user chose to start hidden.
    void applicationShouldHandleReopen();

    /// The tray icon; it lives for the whole process, also while the tray shows none.
    KRStatusItem *statusItem() const { return m_statusItem.get(); }
    /// Creates the tray icon with the shelf's settings menu once; later calls bring the
    /// shown icon up to date.
    void makeStatusItemIfNeeded();
    /// Shows the tray icon while showMenuIcon is on, removes it while it is off; before the
    /// first frame it leaves that to the first frame's follow-up.
    void showHideMenubarIcon();
    /// The global hot key and the screenshot monitor follow their settings by themselves
    /// once they run (see AppBackgroundServices); these apply the settings now.
    void updateHotkeys();
    void configureScreenshotMonitor();

    // KRStatusItemDelegate
    bool menuShouldShow() override;
    void menuIconWasClicked() override;

    /// Whether the launch presentation has run: at launch, or right after the shelf's first
    /// frame when the shelf shows at launch.
    bool didShow() const { return m_didShow; }

    void setMessagePresenter(MessagePresenter presenter) { m_presentMessage = std::move(presenter); }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    /// The open actions of the menus: the welcome, General and About panes of the
    /// preferences window. Each beeps instead while the main window may not be shown.
    void openWelcome();
    void openPreferences();
    void openAbout();
    /// The support page, in the default browser.
    void openHelp();
    /// The project's page, in the default browser.
    void followNorvale();
    /// Where an update check would start: the project's page, which says how to update.
    void rateApp();
    /// Ends the program through the event loop.
    void quitApp();
    /// Opens and owns the preferences window.
    HBPreferencesOpener *preferencesOpener() const { return m_preferencesOpener.get(); }

private:
    void setupCoreData();
    /// Runs a call from the session bus now, or, while the store is being set up (a long
    /// upgrade repaints its window through the event loop), once the launch is done.
    void whenStoreIsOpen(std::function<void()> call);
    void showHideDockIcon();
    void addNVCNotificationObservers();
    void addNotificationObservers();
    void updateNVCRunAtLogin();
    void finishLaunchPresentation();
    void showMainWindowIfNeeded();
    void welcomeWindowDidOpen();
    void welcomeWindowDidClose();
    void didToggleRunAtLogin(bool enabled);
    /// Answers `outcome` false, with a beep, when the store keeps nothing; true then.
    static bool refuseWhileNothingIsKept(const Outcome &outcome);

    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Start-up work the first frame does not need, run once after it.
    void applicationDidShowFirstFrame();
    /// The global hot key and the screenshot monitor, as the settings say.
    void startBackgroundServices();

    MessagePresenter m_presentMessage;
    UrlOpener m_openUrl;
    std::unique_ptr<HBDBusService> m_dbusService;
    std::unique_ptr<HBDockWindowController> m_dockWindowController;
    std::unique_ptr<AppBackgroundServices> m_backgroundServices;
    std::unique_ptr<HBPreferencesOpener> m_preferencesOpener;
    std::unique_ptr<KRStatusItem> m_statusItem;
    bool m_didShow = false;
    bool m_recoveryDue = false;
    bool m_storeSettingUp = false;
    QList<std::function<void()>> m_heldCalls;
    bool m_presentationDue = false;
    bool m_quitting = false;
    bool m_firstFrameShown = false;
    bool m_toldOfDamage = false;
    std::shared_ptr<int> m_unansweredAdds = std::make_shared<int>(0);
    /// `outcome`, counted in hasUnansweredAdds() until it has run.
    Outcome counted(const Outcome &outcome);
};
